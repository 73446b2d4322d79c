/*
 * Turns the program's stored doubles into exact integer counts and back into schema text.
 * decimillesimi rounds to ten-thousandths and centesimi builds on it to reach cents. testoDecimale
 * and testoImporto print such counts. leggiDecimale and leggiAliquota parse schema or typed text
 * into fixed units.
 */
#include "fatturapa/Importi.h"

#include <cmath>

#include <QRegularExpression>

namespace fatturapa {

qint64 decimillesimi(double value)
{
    const double p = value * 10000.0;
    // The product's rounding error, so that a double a hair above or below a half is judged by its true
    // value.
    const double errore = std::fma(value, 10000.0, -p);
    // An exact half is decided by errore's sign, or by parity when the product is exact: 0.03125
    // gives 312.5, kept at 312, while 0.09375 gives 937.5, raised to 938.
    double intero = std::floor(p);
    const double resto = p - intero;
    if (resto > 0.5 || (resto == 0.5 && errore > 0))
        intero += 1;
    else if (resto == 0.5 && errore == 0 && std::fmod(intero, 2.0) != 0)
        intero += 1;
    return qint64(intero);
}

qint64 centesimi(double value)
{
    const qint64 d = decimillesimi(value);
    // Division truncates toward zero and resto keeps d's sign, so -0.125 gives d -1250, c -12,
    // resto -50, then -13.
    qint64 c = d / 100;
    const qint64 resto = d % 100;
    if (resto >= 50)
        ++c;
    else if (resto <= -50)
        --c;
    return c;
}

QString testoDecimale(qint64 valore, int decimali, int minimi)
{
    const bool negativo = valore < 0;
    // Negates one less than the value, so the lowest qint64 does not overflow.
    const quint64 assoluto = negativo ? quint64(-(valore + 1)) + 1 : quint64(valore);
    quint64 scala = 1;
    for (int i = 0; i < decimali; ++i)
        scala *= 10;
    QString frazione = QString::number(assoluto % scala).rightJustified(decimali, QLatin1Char('0'));
    while (frazione.size() > minimi && frazione.endsWith(QLatin1Char('0')))
        frazione.chop(1);
    QString testo = QString::number(assoluto / scala);
    if (!frazione.isEmpty())
        testo += QLatin1Char('.') + frazione;
    return negativo && assoluto != 0 ? QLatin1Char('-') + testo : testo;
}

QString testoImporto(qint64 centesimi)
{
    return testoDecimale(centesimi, 2);
}

std::optional<qint64> leggiDecimale(const QString& testo)
{
    static const QRegularExpression forma(QStringLiteral("^(-?)([0-9]{1,11})(?:\\.([0-9]{0,8}))?$"));
    const auto m = forma.match(testo.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 intero = m.captured(2).toLongLong();
    // The decimals are padded to eight digits, so "12.5" gives 1250000000.
    const qint64 frazione = m.captured(3).leftJustified(8, QLatin1Char('0')).toLongLong();
    const qint64 valore = intero * 100000000LL + frazione;
    return m.captured(1).isEmpty() ? valore : -valore;
}

std::optional<qint64> leggiAliquota(const QString& testo)
{
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,3})(?:[.,]([0-9]{1,2}))?$"));
    const auto m = forma.match(testo.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // "10,5" gives 1000 plus "50", which is 1050; "100.01" makes 10001 and is refused below.
    const qint64 valore =
        m.captured(1).toLongLong() * 100 + m.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    if (valore > 10000)
        return std::nullopt;
    return valore;
}

} // namespace fatturapa
