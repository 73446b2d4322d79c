#include "mainwindow/FatturatoMensile.h"

#include <QDate>

#include "db/Query.h"
#include "db/Transaction.h"

#include "app/TipiDocumento.h"

namespace {

// The date range keeps the condition open to an index on DATA; only the grouping extracts the month.
// Credit notes are stored with negative amounts, so their plain sum subtracts them. Each amount is
// rounded to the money's four decimals before the sum, as the document list's totals add them.
const QString kSelectFatturato =
    QStringLiteral("SELECT EXTRACT(YEAR FROM DATA) AS ANNO, EXTRACT(MONTH FROM DATA) AS MESE, "
                   "SUM(CAST(IMPONIBILE AS NUMERIC(18, 4))) AS IMPONIBILE "
                   "FROM TFATTURE WHERE DATA >= :DAL AND DATA < :AL AND TIPODOC IN (%1, %2, %3) "
                   "GROUP BY EXTRACT(YEAR FROM DATA), EXTRACT(MONTH FROM DATA)")
        .arg(TipiDocumento::Fattura)
        .arg(TipiDocumento::Ricevuta)
        .arg(TipiDocumento::NotaCredito);

} // namespace

FatturatoMensile::FatturatoMensile(int anno) : m_anno(anno)
{
}

FatturatoMensile FatturatoMensile::leggi(db::Transaction& transazione, const QDate& oggi)
{
    FatturatoMensile fatturato(oggi.year());
    db::Query q(transazione, kSelectFatturato);
    q.setParam(QStringLiteral("DAL"), QDate(oggi.year() - 1, 1, 1));
    q.setParam(QStringLiteral("AL"), QDate(oggi.year() + 1, 1, 1));
    q.exec();
    while (q.next()) {
        const int serie = q.value(0).toInt() - (oggi.year() - 1);
        const int mese = q.value(1).toInt();
        const QVariant somma = q.value(2);
        if (serie < 0 || serie > 1 || mese < 1 || mese > 12 || !somma.isValid())
            continue;
        fatturato.m_importi[serie][mese - 1] = Currency::fromDouble(somma.toDouble());
    }
    return fatturato;
}

Currency FatturatoMensile::importo(int anno, int mese) const
{
    const int serie = anno - (m_anno - 1);
    if (serie < 0 || serie > 1 || mese < 1 || mese > 12)
        return Currency();
    return m_importi[serie][mese - 1];
}
