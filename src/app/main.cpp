#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>

#include "db/DbError.h"
#include "platform/TerminationSignals.h"
#include "ui/CloseRule.h"
#include "ui/MessageDialogs.h"

#include "access/ControlloAggiornamenti.h"
#include "access/ServerAggiornamenti.h"
#include "access/UInfo.h"
#include "access/UPassword.h"
#include "app/Applicazione.h"
#include "app/Cartelle.h"
#include "app/Connessione.h"
#include "app/FormaBase.h"
#include "app/LineaComando.h"
#include "app/UDM.h"
#include "mainwindow/UMain.h"
#include "settings/UOpzioni.h"

namespace {

//! Prints the command line's answer: help and version on standard output, a refusal on standard error.
int stampa(const LineaComando::Esito& esito)
{
    std::fputs(esito.testo.toLocal8Bit().constData(), esito.codice == 0 ? stdout : stderr);
    return esito.codice;
}

//! An installed program's first start in a new data folder: a database in the base form, written by the
//! same code as brevora-db create. The first-start settings follow, as for any empty archive.
void creaDatabaseUtente(const TDM& dm)
{
    const QString percorso = dm.percorsoDatabase();
    if (QFileInfo::exists(percorso))
        return;
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    FormaBase::creaDatabase(percorso);
}

//! Points the data module at the archive of this start: another file, or a server's database with the
//! password asked now (or taken from the environment). An exit status when the program must end here.
std::optional<int> impostaArchivio(TDM& dm, const Connessione::Destinazione& destinazione)
{
    if (destinazione.percorso.isEmpty())
        return std::nullopt;
    dm.setPercorsoDatabase(destinazione.percorso);
    if (!dm.suServer()) {
        const QString errore = LineaComando::erroreDatabase(dm.percorsoDatabase());
        if (errore.isEmpty())
            return std::nullopt;
        std::fprintf(stderr, "%s\n", errore.toLocal8Bit().constData());
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), errore);
        return 1;
    }
    // The server's password is never stored.
    QString password = Connessione::passwordDaAmbiente();
    if (password.isEmpty()) {
        bool confermata = false;
        password = QInputDialog::getText(
            nullptr, QStringLiteral("Archivio sul server"),
            QStringLiteral("Password dell'utente %1 per %2:").arg(destinazione.utente, destinazione.percorso),
            QLineEdit::Password, QString(), &confermata);
        if (!confermata)
            return 0;
    }
    dm.setCredenzialiServer(destinazione.utente, password);
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    // Help and version are answered without opening a window, so they work without a screen too.
    if (LineaComando::soloTesto(argomenti)) {
        QCoreApplication testo(argc, argv);
        impostaNomeETraduzioni(testo);
        return stampa(LineaComando::leggi(argomenti));
    }

    QApplication app(argc, argv);
    impostaApplicazione(app);
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt has taken its own options (-style, -platform ...) out of the arguments by now.
    const LineaComando::Esito opzioni = LineaComando::leggi(QApplication::arguments());
    if (!opzioni.avvia)
        return stampa(opzioni);

    ui::MessageDialogs dialogs;
    const QString cartellaProgramma = QApplication::applicationDirPath();
    TDM dm(Cartelle::cartellaDati(cartellaProgramma));
    const Connessione::Destinazione destinazione = Connessione::leggi(dm.cartellaProgramma(), opzioni.database);
    if (const std::optional<int> uscita = impostaArchivio(dm, destinazione))
        return *uscita;
    std::unique_ptr<platform::TerminationSignals> segnali;
    std::unique_ptr<TFMain> finestra;

    ControlloAggiornamenti aggiornamenti(dm, dialogs, QStringLiteral(BREVORA_UPDATE_SERVER));
    // "Aggiorna" in the update window ends the program before the login.
    bool aggiornaSubito = false;

    TDM::PassiFinestre passi;
    // 9. The main window, not shown yet.
    passi.creaFinestraPrincipale = [&] {
        // Firebird took SIGTERM and SIGINT when the database was attached, to shut its connection down
        // under a program that then lives on; from here on those signals and SIGHUP end the program in order.
        segnali = std::make_unique<platform::TerminationSignals>();
        QObject::connect(segnali.get(), &platform::TerminationSignals::received, segnali.get(),
                         [&] { ui::endProgram(finestra.get()); });
        finestra = std::make_unique<TFMain>(dm, dialogs);
        finestra->apriImpostazioni = [&](bool primoAvvio) {
            return TFOpzioni::Apri(dm, dialogs, finestra.get(), primoAvvio);
        };
        finestra->verificaAggiornamenti = [&] {
            if (aggiornamenti.suRichiesta(finestra.get()))
                ui::endProgram(finestra.get());
        };
        finestra->apriInformazioni = [&] { TFInfo::Apri(dialogs, finestra.get()); };
    };
    // 10. The splash while the update server is asked, then the pause.
    passi.splashEControllo = [&] { aggiornamenti.allAvvio(); };
    // 11. A newer version is offered. A signal that ended the program during the start stops the steps
    // still to come, here and in the login.
    passi.offriAggiornamento = [&] {
        if (!ui::isEnding())
            aggiornaSubito = aggiornamenti.offriAggiornamento();
    };
    // 12. The login; the right password shows the main window.
    passi.login = [&] {
        if (aggiornaSubito || ui::isEnding())
            return;
        // The main window shows once the login window is gone: at a first start it opens the settings
        // window at once, which must not sit under a login window still on screen.
        if (!TFPassword::Apri(dm, dialogs, [] {})) {
            finestra.reset();
            return;
        }
        if (ui::isEnding())
            return;
        if (const QStringList doppi = dm.Aggiornamenti.numeriDoppi(); !doppi.isEmpty())
            dialogs.info(QStringLiteral("Attenzione, questi numeri sono stati assegnati a più documenti della "
                                        "stessa serie:\n\n%1\n\nFinché non vengono corretti, due postazioni "
                                        "che salvano insieme potrebbero assegnare lo stesso numero.")
                             .arg(doppi.join(QLatin1Char('\n'))));
        // Without a window manager "maximized" means nothing, so the window also takes the whole screen.
        if (QScreen* schermo = QGuiApplication::primaryScreen())
            finestra->setGeometry(schermo->availableGeometry());
        finestra->showMaximized();
    };

    try {
        if (destinazione.percorso.isEmpty() && !Cartelle::datiNellaCartellaProgramma(cartellaProgramma))
            creaDatabaseUtente(dm);
        dm.DataModuleCreate(passi);
    } catch (const db::DbError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), e.message());
        return 1;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), QString::fromUtf8(e.what()));
        return 1;
    }

    if (!finestra || !finestra->isVisible())
        return 0;
    return QApplication::exec();
}
