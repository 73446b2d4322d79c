#include "settings/Archivio.h"

#include <algorithm>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

#include "db/DbError.h"
#include "platform/BusyCursor.h"
#include "ui/Dialogs.h"

#include "app/UDM.h"

namespace Archivio {

namespace {

const QString kTitoloEsporta = QStringLiteral("Selezionare la cartella dove salvare il backup");
const QString kTitoloImporta = QStringLiteral("Selezionare la cartella dove caricare il backup");
const QString kFiltro = QStringLiteral("BackupBrevora (*.FDB)");
const QString kEsportato = QStringLiteral("Esportazione eseguita correttamente!");
const QString kEsportazioneFallita = QStringLiteral("Esportazione non riuscita: ");
const QString kRipristinato = QStringLiteral("Ripristino eseguito correttamente!");
const QString kNonRipristinato = QStringLiteral("Non è stato possibile ripristinare l'archivio!");
const QString kSuServer = QStringLiteral(
    "L'archivio si trova su un server condiviso da più postazioni: il backup e il ripristino si eseguono "
    "sul server, con gbak.");

//! While the archive is copied: the busy cursor, and once the copy lasts a window saying what runs and how
//! far it is, so the program never looks stuck on a large archive. It cannot be cancelled: a restore
//! stopped half-way would leave no usable database. The windows repaint between blocks, but the user's
//! input and the end signals wait: nothing may touch the database while it is detached.
class Avanzamento
{
public:
    explicit Avanzamento(const QString& testo)
    {
        m_finestra.setWindowTitle(QStringLiteral("Attendere"));
        m_finestra.setLabelText(testo);
        m_finestra.setCancelButton(nullptr);
        m_finestra.setMinimumDuration(500);
        m_finestra.setAutoClose(false);
        m_finestra.setRange(0, 1000);
        m_finestra.setValue(0);
    }

    //! \a fatto bytes of \a totale are copied.
    void operator()(qint64 fatto, qint64 totale)
    {
        if (totale > 0)
            m_finestra.setValue(int(std::min<qint64>(1000, fatto * 1000 / totale)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    }

private:
    platform::BusyCursor m_cursore;
    QProgressDialog m_finestra;
};

using Progresso = std::function<void(qint64 fatto, qint64 totale)>;

//! Copies \a da over \a a as a whole: the target changes only once the copy is complete, so a failed
//! copy leaves it as it was. Returns why it failed, empty when it succeeded.
QString copiaFile(const QString& da, const QString& a, const Progresso& progresso = {})
{
    QFile sorgente(da);
    if (!sorgente.open(QIODevice::ReadOnly))
        return sorgente.errorString();
    QSaveFile destinazione(a);
    if (!destinazione.open(QIODevice::WriteOnly))
        return destinazione.errorString();
    while (!sorgente.atEnd()) {
        const QByteArray blocco = sorgente.read(1 << 20);
        if (blocco.isEmpty())
            return sorgente.errorString();
        if (destinazione.write(blocco) != blocco.size())
            return destinazione.errorString();
        if (progresso)
            progresso(sorgente.pos(), sorgente.size());
    }
    if (!destinazione.commit())
        return destinazione.errorString();
    return QString();
}

//! Puts \a scelto in place of the database and opens it; on failure the previous database is back in
//! place (not yet attached) and \a messaggio says why.
bool ripristina(TDM& dm, const QString& scelto, QString& messaggio, const Progresso& progresso)
{
    const QString database = dm.percorsoDatabase();
    // The kept copy is what brings the program back when the chosen file proves unusable, so without
    // it the database is not replaced.
    if (const QString errore = copiaFile(database, copiaPrecedente(dm)); !errore.isEmpty()) {
        messaggio = kNonRipristinato + QLatin1Char('\n') + errore;
        return false;
    }
    if (const QString errore = copiaFile(scelto, database, progresso); !errore.isEmpty()) {
        messaggio = kNonRipristinato;
        return false;
    }
    try {
        dm.RicollegaDatabase();
        return true;
    } catch (const db::DbError& e) {
        messaggio = kNonRipristinato + QLatin1Char('\n') + e.message();
    }
    dm.Database.disconnect();
    if (const QString errore = copiaFile(copiaPrecedente(dm), database); !errore.isEmpty())
        messaggio += QLatin1Char('\n') + errore;
    return false;
}

} // namespace

QString nomeBackupProposto(const QDateTime& quando)
{
    return quando.date().toString(QStringLiteral("d-M-yyyy")) + QLatin1Char(' ') +
           quando.time().toString(QStringLiteral("HH.mm.ss")) + QStringLiteral(" Brevora.FDB");
}

QString cartellaBackup(const TDM& dm)
{
    return dm.cartellaProgramma() + QStringLiteral("/Backup");
}

QString copiaPrecedente(const TDM& dm)
{
    return QFileInfo(dm.percorsoDatabase()).absolutePath() + QStringLiteral("/Database.fdb.old");
}

void esportaDatabase(TDM& dm, ui::Dialogs& dialogs, const QDateTime& adesso)
{
    // A server's file cannot be copied from here, and the other workstations keep writing it.
    if (dm.suServer()) {
        dialogs.info(kSuServer);
        return;
    }
    const QString cartella = cartellaBackup(dm);
    // Without the folder the dialog only starts somewhere else.
    QDir().mkpath(cartella);
    QString scelto =
        dialogs.saveFile(kTitoloEsporta, kFiltro, cartella + QLatin1Char('/') + nomeBackupProposto(adesso));
    if (scelto.isEmpty())
        return;
    if (QFileInfo(scelto).suffix().isEmpty())
        scelto += QStringLiteral(".FDB");
    QString errore;
    {
        Avanzamento avanzamento(QStringLiteral("Esportazione dell'archivio in corso..."));
        // Detached, the engine writes nothing into the file, so the copy is a whole database.
        dm.Database.disconnect();
        errore = copiaFile(dm.percorsoDatabase(), scelto, std::ref(avanzamento));
        dm.Database.reconnect();
    }
    if (errore.isEmpty())
        dialogs.info(kEsportato);
    else
        dialogs.info(kEsportazioneFallita + errore);
}

bool importaDatabase(TDM& dm, ui::Dialogs& dialogs)
{
    if (dm.suServer()) {
        dialogs.info(kSuServer);
        return false;
    }
    const QString scelto = dialogs.openFile(kTitoloImporta, kFiltro, QString());
    bool ripristinato = false;
    QString messaggio;
    {
        Avanzamento avanzamento(QStringLiteral("Ripristino dell'archivio in corso..."));
        dm.Database.disconnect();
        if (!scelto.isEmpty())
            ripristinato = ripristina(dm, scelto, messaggio, std::ref(avanzamento));
        if (!ripristinato)
            dm.RicollegaDatabase();
    }
    if (ripristinato)
        dialogs.info(kRipristinato);
    else if (!scelto.isEmpty())
        dialogs.info(messaggio);
    return ripristinato;
}

} // namespace Archivio
