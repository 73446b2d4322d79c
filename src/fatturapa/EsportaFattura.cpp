/*
 * Exports one stored document as a FatturaPA file inside one guarded transaction. esporta() reads
 * the document, takes the settings' progressive plus one, builds the XML and checks it against the
 * schema and the arithmetic, then checks the folder and that the file name is free. Only then does
 * it raise the counter, write the file whole with QSaveFile and commit. Every refusal returns
 * before the commit, with a message and no file. After the commit the shared settings dataset is
 * reread, and the overload with dialogs only adds showing the message.
 */
#include "fatturapa/EsportaFattura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/Dialogs.h"

#include "app/Colonne.h"
#include "app/UDM.h"

#include "fatturapa/DocumentoFattura.h"
#include "fatturapa/FatturaXml.h"
#include "fatturapa/Validazione.h"

namespace fatturapa {

namespace {

// A refused outcome: not successful, no path, the message to show.
EsitoEsportazione rifiuto(const QString& messaggio)
{
    return {false, {}, messaggio};
}

//! The shared settings dataset names its row by the old values of every column, the counter included:
//! it reads the row again so that the next save of the settings still finds it.
void rileggiImpostazioni(TDM& dm)
{
    // Only a dataset in Browse state is reread; in any other state it is left as it is.
    if (dm.TOpzioni.state() != db::Dataset::State::Browse)
        return;
    dm.TOpzioni.close();
    if (dm.TSTOpzioni.isActive())
        dm.TSTOpzioni.commit();
    // The dataset is opened again inside a transaction started after the export's commit, so it
    // reads the raised counter.
    dm.TSTOpzioni.start();
    dm.TOpzioni.open();
}

} // namespace

EsitoEsportazione esporta(TDM& dm, const QString& rnd, const QString& cartella)
{
    namespace I = Colonne::TIMPOSTAZIONI;

    db::Transaction transazione(dm.Database);
    db::TransactionGuard guardia(transazione);
    const auto documento = leggiDocumento(transazione, rnd);
    if (!documento)
        return rifiuto(QStringLiteral("Il documento non è nell'archivio: salvarlo prima di esportarlo."));

    const QVariant ultimo = documento->impostazioni.value(I::PROGRESSIVO_INVIO);
    // A null counter counts as zero, so the first export gets 1; a stored 41 gives 42.
    const int progressivo = (ultimo.isNull() ? 0 : ultimo.toInt()) + 1;
    if (progressivo > kProgressivoMassimo)
        return rifiuto(QStringLiteral("Il numero progressivo di invio ha raggiunto %1: azzerarlo nelle "
                                      "impostazioni.")
                           .arg(kProgressivoMassimo));

    // Checks run in order: the builder's own data checks, then the schema, then the arithmetic;
    // the first failure becomes the message.
    const FileFattura file = costruisciFattura(*documento, progressivo);
    if (!file.errore.isEmpty())
        return rifiuto(file.errore);
    if (const auto errore = erroreSchema(file.xml))
        return rifiuto(*errore);
    if (const auto errore = erroreAritmetico(file.xml))
        return rifiuto(*errore);

    // The folder is checked only once the XML is valid, so a data error is reported before a
    // folder error.
    if (!QFileInfo(cartella).isDir())
        return rifiuto(QStringLiteral("La cartella %1 non esiste.").arg(QDir::toNativeSeparators(cartella)));
    const QString percorso = QDir(cartella).filePath(file.nomeFile);
    // A file of that name was sent before with this progressive: it is never overwritten.
    if (QFileInfo::exists(percorso))
        return rifiuto(
            QStringLiteral("Il file %1 esiste già: controllare il numero progressivo di invio nelle "
                           "impostazioni.")
                .arg(QDir::toNativeSeparators(percorso)));

    // The counter goes up before the file is written but inside the transaction, so a failed write
    // returns before the commit and consumes no progressive.
    db::Query contatore(
        transazione,
        QStringLiteral("UPDATE TIMPOSTAZIONI SET %1 = :NUOVO WHERE ID = 1").arg(I::PROGRESSIVO_INVIO));
    contatore.setParam(QStringLiteral("NUOVO"), progressivo);
    contatore.exec();
    // Exactly one row must change; without the settings row with ID 1 the export throws rather
    // than write a file whose progressive is never recorded.
    if (contatore.rowsAffected() != 1)
        throw db::DbError(
            QStringLiteral("Il numero progressivo di invio non si aggiorna: manca la riga delle "
                           "impostazioni."));

    // QSaveFile writes to a temporary file and only commit() puts it in place, so a failed write
    // leaves nothing at percorso.
    QSaveFile scrittura(percorso);
    if (!scrittura.open(QIODevice::WriteOnly) || scrittura.write(file.xml) != file.xml.size() ||
        !scrittura.commit())
        return rifiuto(QStringLiteral("Il file %1 non si può scrivere: %2")
                           .arg(QDir::toNativeSeparators(percorso), scrittura.errorString()));
    try {
        // The commit comes after the file is in place, so a stored progressive always has its
        // file.
        guardia.commit();
    } catch (const db::DbError&) {
        // The progressive was not consumed, so the file must not stay behind with it.
        QFile::remove(percorso);
        throw;
    }
    rileggiImpostazioni(dm);
    return {true, percorso,
            QStringLiteral("Fattura elettronica salvata in %1").arg(QDir::toNativeSeparators(percorso))};
}

// Same outcome as the plain esporta(), with its message shown whether it succeeded or not;
// database errors still throw before anything is shown.
EsitoEsportazione esporta(TDM& dm, ui::Dialogs& dialogs, const QString& rnd, const QString& cartella)
{
    EsitoEsportazione esito = esporta(dm, rnd, cartella);
    dialogs.info(esito.messaggio);
    return esito;
}

} // namespace fatturapa
