/*
 * Builds and runs the numbering SQL for TFATTURE. A series is one year of DATA together with one
 * SUFFISSO and TIPODOC. The lookups find the highest number, whether a number is taken, and a
 * number's nearest neighbours. ProssimoNumero, NumeroDisponibile and VerificaProgressione run
 * these on the caller's transaction and read only the first row.
 */
#include "documents/Numerazione.h"

#include <QDateTime>
#include <QVariant>

#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "db/Transaction.h"

// These statements are plain text built from quoted literals; every value passes through the quoting
// helper, so an apostrophe in a suffix cannot end its literal.

static QString finestraAnno(const QDate& data)
{
    // For any day of year Y the window runs from Y/01/01 to Y/12/31, both included.
    const int anno = data.year();
    return QStringLiteral(" WHERE DATA >= ") + db::SqlLiteral::date(QDate(anno, 1, 1)) +
           QStringLiteral(" AND DATA <= ") + db::SqlLiteral::date(QDate(anno, 12, 31));
}

static QString serie(const QString& suffisso, int tipoDoc)
{
    return QStringLiteral(" AND SUFFISSO = ") + db::SqlLiteral::quote(suffisso) +
           QStringLiteral(" AND TIPODOC = ") + QString::number(tipoDoc);
}

static QString numeroQuotato(int numero)
{
    // The number goes in as a quoted literal: 12 becomes '12'.
    return db::SqlLiteral::quote(QString::number(numero));
}

static QString sqlVicino(const QString& confronto, const QString& ordine, int numero, const QDate& data,
                         const QString& suffisso, int tipoDoc)
{
    // FIRST 1 with the ordering picks the closest neighbour. With "<" and descending order it is
    // the largest smaller number; with ">" and ascending order, the smallest larger one.
    return QStringLiteral("SELECT FIRST 1 NUMERO,DATA,SUFFISSO FROM TFATTURE") + finestraAnno(data) +
           QStringLiteral(" AND NUMERO ") + confronto + QLatin1Char(' ') + numeroQuotato(numero) +
           serie(suffisso, tipoDoc) + QStringLiteral(" ORDER BY NUMERO ") + ordine;
}

QString sqlProssimoNumero(const QDate& data, const QString& suffisso, int tipoDoc)
{
    return QStringLiteral("SELECT MAX(NUMERO) AS NDOC FROM TFATTURE") + finestraAnno(data) +
           serie(suffisso, tipoDoc);
}

QString sqlNumeroDisponibile(int numero, const QDate& data, const QString& suffisso, int tipoDoc)
{
    return QStringLiteral("SELECT NUMERO AS NDOC FROM TFATTURE") + finestraAnno(data) +
           QStringLiteral(" AND NUMERO = ") + numeroQuotato(numero) + serie(suffisso, tipoDoc);
}

QString sqlNumeroPrecedente(int numero, const QDate& data, const QString& suffisso, int tipoDoc)
{
    return sqlVicino(QStringLiteral("<"), QStringLiteral("DESC"), numero, data, suffisso, tipoDoc);
}

QString sqlNumeroSuccessivo(int numero, const QDate& data, const QString& suffisso, int tipoDoc)
{
    return sqlVicino(QStringLiteral(">"), QStringLiteral("ASC"), numero, data, suffisso, tipoDoc);
}

int ProssimoNumero(db::Transaction& tr, const QDate& data, const QString& suffisso, int tipoDoc)
{
    const QVariant massimo = db::Query::scalar(tr, sqlProssimoNumero(data, suffisso, tipoDoc));
    // Covers both no row and a NULL maximum over an empty series, so a year's first number is 1. A
    // maximum of 41 gives 42.
    if (massimo.isNull())
        return 1;
    return massimo.toInt() + 1;
}

bool NumeroDisponibile(db::Transaction& tr, int numero, const QDate& data, const QString& suffisso,
                       int tipoDoc)
{
    // The number is available only when no row of the series holds it.
    return db::Query::scalar(tr, sqlNumeroDisponibile(numero, data, suffisso, tipoDoc)).isNull();
}

// DATA is a DATE in the full schema but a timestamp in older files; only the day counts.
static QDate giornoDi(const QVariant& valore)
{
    if (valore.typeId() == QMetaType::QDateTime)
        return valore.toDateTime().date();
    return valore.toDate();
}

// The DATA of the first row of \a sql, or \a mancante when the series has no such neighbour.
static QDate dataVicino(db::Transaction& tr, const QString& sql, const QDate& mancante)
{
    db::Query query(tr, sql);
    query.exec();
    // No neighbour in the series: the caller's fallback day is used.
    if (!query.next())
        return mancante;
    return giornoDi(query.value(QStringLiteral("DATA")));
}

bool VerificaProgressione(db::Transaction& tr, int numero, const QDate& data, const QString& suffisso,
                          int tipoDoc)
{
    // A missing neighbour falls back to the year's bounds. Example: for number 5, with number 4
    // dated 10 March and number 6 dated 20 March, only days from 10 to 20 March pass, the ends
    // included.
    const QDate minima =
        dataVicino(tr, sqlNumeroPrecedente(numero, data, suffisso, tipoDoc), QDate(data.year(), 1, 1));
    const QDate massima =
        dataVicino(tr, sqlNumeroSuccessivo(numero, data, suffisso, tipoDoc), QDate(data.year(), 12, 31));
    return minima <= data && data <= massima;
}
