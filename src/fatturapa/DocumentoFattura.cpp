/*
 * Gathers through the caller's transaction what an electronic invoice is made of: the TFATTURE row
 * as a map by column name, its lines, the first settings row and the delivery data of the customer
 * the row points to. riga() turns the row a query stands on into a map, so the document and
 * settings rows keep every column without naming them. Lines, settings and customer are read only
 * once the document row is found.
 */
#include "fatturapa/DocumentoFattura.h"

#include "db/Query.h"

#include "app/Colonne.h"

namespace fatturapa {

namespace {

// Maps each column name of the query's current row to its value; call only after next() returned
// true.
QVariantMap riga(const db::Query& q)
{
    QVariantMap valori;
    const QStringList nomi = q.columnNames();
    for (int i = 0; i < nomi.size(); ++i)
        valori.insert(nomi[i], q.value(i));
    return valori;
}

} // namespace

std::optional<DocumentoFattura> leggiDocumento(db::Transaction& transazione, const QString& rnd)
{
    namespace F = Colonne::TFATTURE;
    namespace D = Colonne::TDETTFATTURE;
    namespace C = Colonne::TCLIENTI;

    DocumentoFattura d;
    db::Query documento(transazione, QStringLiteral("SELECT * FROM TFATTURE WHERE RND = :RND"));
    documento.setParam(QStringLiteral("RND"), rnd);
    documento.exec();
    // An unknown key ends the read here, before lines, settings or customer are queried.
    if (!documento.next())
        return std::nullopt;
    d.fattura = riga(documento);

    // Lines come back in ID order, so the file numbers them in a stable order.
    db::Query righe(transazione,
                    QStringLiteral("SELECT %1, %2, %3, %4 FROM TDETTFATTURE WHERE %5 = :RND ORDER BY %6")
                        .arg(D::CODICE, D::DESCRIZIONE, D::QTA, D::IMPORTO, D::RND_FATTURA, D::ID));
    righe.setParam(QStringLiteral("RND"), rnd);
    righe.exec();
    while (righe.next()) {
        RigaFattura r;
        r.codice = righe.value(0).toString();
        r.descrizione = righe.value(1).toString();
        // A quantity left empty counts as one, as the column's default does.
        r.qta = righe.value(2).isNull() ? 1.0 : righe.value(2).toDouble();
        r.importo = righe.value(3).toDouble();
        d.righe << r;
    }

    db::Query impostazioni(transazione, QStringLiteral("SELECT * FROM TIMPOSTAZIONI"));
    impostazioni.exec();
    // Only the first settings row is kept; with none the map stays empty and the builder's checks
    // then report the missing company data.
    if (impostazioni.next())
        d.impostazioni = riga(impostazioni);

    // Stays IT when the document has no customer, the customer is no longer found, or its country
    // is blank.
    d.nazione = QStringLiteral("IT");
    const QVariant cliente = d.fattura.value(F::ID_CLIENTE);
    if (!cliente.isNull()) {
        // Delivery data and country come from the customer's current record, not from the
        // document.
        db::Query consegna(transazione, QStringLiteral("SELECT %1, %2, %3 FROM TCLIENTI WHERE %4 = :ID")
                                            .arg(C::CODICE_DESTINATARIO, C::PEC, C::NAZIONE, C::ID));
        consegna.setParam(QStringLiteral("ID"), cliente);
        consegna.exec();
        if (consegna.next()) {
            d.codiceDestinatario = consegna.value(0).toString().trimmed();
            d.pec = consegna.value(1).toString().trimmed();
            const QString nazione = consegna.value(2).toString().trimmed().toUpper();
            if (!nazione.isEmpty())
                d.nazione = nazione;
        }
    }
    return d;
}

} // namespace fatturapa
