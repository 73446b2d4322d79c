#include "access/ControlloAggiornamenti.h"

#include <exception>
#include <memory>

#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include "platform/BusyCursor.h"
#include "platform/FileVersion.h"
#include "platform/Zip.h"
#include "ui/Dialogs.h"

#include "access/UAggiornamento.h"
#include "access/USplashScreen.h"
#include "app/Colonne.h"
#include "app/UDM.h"

namespace {

const QString kIdSoftware = QStringLiteral("idsw=5");

void attendi(int ms)
{
    if (ms <= 0)
        return;
    // A local loop rather than a sleep: the splash goes on painting while the user waits.
    QEventLoop attesa;
    QTimer::singleShot(ms, &attesa, &QEventLoop::quit);
    attesa.exec();
}

} // namespace

ControlloAggiornamenti::ControlloAggiornamenti(TDM& dm, ui::Dialogs& dialogs, const QString& server)
    : versioneAttuale(platform::FileVersion::ownVersion()), m_dm(dm), m_dialogs(dialogs),
      m_server(server.trimmed())
{
    apriFinestraAggiornamento = [this](const QString& indirizzo, QWidget* parent) {
        return TFAggiornamento::Apri(indirizzo, m_dialogs, parent);
    };
}

std::optional<bool> ControlloAggiornamenti::versionePiuRecente(const QString& server, const QString& attuale)
{
    const auto numero = [](QString versione) -> std::optional<qulonglong> {
        versione.remove(QLatin1Char('.'));
        if (versione.isEmpty())
            return std::nullopt;
        for (const QChar c : versione)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        const qulonglong n = versione.toULongLong(&ok);
        return ok ? std::optional<qulonglong>(n) : std::nullopt;
    };
    const auto s = numero(server.trimmed());
    const auto a = numero(attuale.trimmed());
    if (!s || !a)
        return std::nullopt;
    return *s > *a;
}

QUrl ControlloAggiornamenti::indirizzo(const QString& percorso) const
{
    QString base = m_server;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + percorso);
}

std::optional<QString> ControlloAggiornamenti::chiedi(const QString& percorso) const
{
    if (m_server.isEmpty())
        return std::nullopt;
    return platform::Http::get(indirizzo(percorso), limiti);
}

bool ControlloAggiornamenti::chiediVersione()
{
    const auto versione = chiedi(QStringLiteral("swupdate/lastvers.php?actual=") + versioneAttuale +
                                 QLatin1Char('&') + kIdSoftware);
    if (!versione)
        return false;
    UltimaVersione = versione->trimmed();
    const auto pagina = chiedi(QStringLiteral("swupdate/urlupdate.php?") + kIdSoftware);
    if (!pagina)
        return false;
    // A line end after the address is no part of it.
    IndirizzoAggiornamento = pagina->trimmed();
    return true;
}

void ControlloAggiornamenti::allAvvio()
{
    {
        auto splash = std::make_unique<TFSplashScreen>();
        splash->mostra();
        try {
            passiInLinea();
        } catch (const std::exception&) {
            // Without the server, or with a database that refuses the address, the start goes on as usual.
        }
        attendi(pausaMs);
        splash->hide();
    }
}

void ControlloAggiornamenti::passiInLinea()
{
    UltimaVersione.clear();
    IndirizzoAggiornamento.clear();
    if (!chiediVersione())
        return;
    const auto notizie = chiedi(QStringLiteral("swupdate/checkspot.php?") + kIdSoftware);
    if (!notizie)
        return;
    const QString archivio = notizie->trimmed();
    db::Dataset& configurazione = m_dm.TConfigurazione;
    const QString installato =
        configurazione.isEmpty()
            ? QString()
            : configurazione.valueAt(0, configurazione.fieldIndex(Colonne::TCONFIGURAZIONE::PERCORSOWEB))
                  .toString();
    if (archivio == QLatin1String("0") || archivio == installato)
        return;
    // Only a web address is fetched: a file path or any other scheme from the server counts as a failure.
    if (!platform::Http::isWebAddress(QUrl(archivio)))
        return;
    installaNotizie(archivio);
}

void ControlloAggiornamenti::installaNotizie(const QString& archivio)
{
    const QString zip = m_dm.cartellaTemp() + QStringLiteral("/temp.zip");
    // A copy left by an earlier start must not be unpacked in place of this one.
    QFile::remove(zip);
    platform::Http::download(QUrl(archivio), zip, limiti);

    db::Dataset& configurazione = m_dm.TConfigurazione;
    if (configurazione.isEmpty()) {
        configurazione.append();
    } else {
        configurazione.first();
        configurazione.edit();
    }
    try {
        configurazione.setValue(Colonne::TCONFIGURAZIONE::PERCORSOWEB, archivio);
        configurazione.post();
    } catch (...) {
        // The row stays as stored, and the dataset usable for the next start's check.
        configurazione.cancel();
        throw;
    }

    // An archive that cannot be read, or that would write outside the web folder, leaves it as it was.
    platform::Zip::unpack(zip, m_dm.cartellaWeb());

    QStringList file;
    TDM::ElencoFile(m_dm.cartellaTemp() + QLatin1Char('/'), file);
    for (const QString& f : file)
        QFile::remove(f);
}

bool ControlloAggiornamenti::offri(QWidget* parent)
{
    // A window whose button could open nothing is not offered.
    if (!platform::Http::isWebAddress(QUrl(IndirizzoAggiornamento)))
        return false;
    return apriFinestraAggiornamento(IndirizzoAggiornamento, parent);
}

bool ControlloAggiornamenti::offriAggiornamento(QWidget* parent)
{
    const auto nuova = versionePiuRecente(UltimaVersione, versioneAttuale);
    if (!nuova || !*nuova)
        return false;
    return offri(parent);
}

bool ControlloAggiornamenti::suRichiesta(QWidget* parent)
{
    UltimaVersione.clear();
    IndirizzoAggiornamento.clear();
    {
        // The windows keep painting while the server is asked; the cursor says the answer is awaited.
        const platform::BusyCursor attesa;
        chiediVersione();
    }
    const auto nuova = versionePiuRecente(UltimaVersione, versioneAttuale);
    if (!nuova)
        return false;
    if (!*nuova) {
        m_dialogs.info(QStringLiteral("Nessuna aggiornamento disponibile, si utilizza l'ultima versione."));
        return false;
    }
    return offri(parent);
}
