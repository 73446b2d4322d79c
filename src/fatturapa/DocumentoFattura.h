#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace db {
class Transaction;
}

namespace fatturapa {

//! One stored line of a document.
struct RigaFattura
{
    QString codice;
    QString descrizione;
    double qta = 1;
    double importo = 0; //!< taxable unit price, as stored
};

//! What an electronic invoice is made of: the stored document row with its own copy of the customer's
//! data, its lines in the order they were written, the settings row, and the delivery data of the customer
//! the document points to (which the document does not copy).
struct DocumentoFattura
{
    QVariantMap fattura;      //!< TFATTURE row, by column name
    QList<RigaFattura> righe; //!< TDETTFATTURE rows of the document
    QVariantMap impostazioni; //!< TIMPOSTAZIONI row
    QString codiceDestinatario;
    QString pec;
    QString nazione; //!< "IT" when the customer has none or is gone
};

//! Reads the stored document \a rnd through \a transazione; nothing when no document has that key.
std::optional<DocumentoFattura> leggiDocumento(db::Transaction& transazione, const QString& rnd);

} // namespace fatturapa
