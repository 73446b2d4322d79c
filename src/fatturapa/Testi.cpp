/*
 * Brings free text into the schema's character sets. testoLatino blanks control characters, keeps
 * Latin-1 and replaces the rest through sostituto, then taglia collapses blanks and cuts.
 * testoAscii and pezziLatini start from testoLatino's result and apply their own cut.
 */
#include "fatturapa/Testi.h"

namespace fatturapa {

namespace {

//! The Windows-1252 characters that Latin-1 lacks, spelt with characters it has.
QString sostituto(QChar c)
{
    switch (c.unicode()) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032:
        return QStringLiteral("'");
    case 0x201C:
    case 0x201D:
    case 0x201E:
        return QStringLiteral("\"");
    case 0x2013:
    case 0x2014:
    case 0x2022:
        return QStringLiteral("-");
    case 0x2026:
        return QStringLiteral("...");
    case 0x20AC:
        return QStringLiteral("EUR");
    case 0x2122:
        return QStringLiteral("TM");
    default:
        return QStringLiteral("?");
    }
}

QString taglia(const QString& testo, int lunghezza)
{
    // Blanks are collapsed before the cut so that runs of them use no length, and trimmed after it
    // so that a cut just past a word leaves no trailing blank.
    return testo.simplified().left(lunghezza).trimmed();
}

} // namespace

QString testoLatino(const QString& testo, int lunghezza)
{
    QString pulito;
    pulito.reserve(testo.size());
    for (const QChar c : testo) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            pulito += QLatin1Char(' ');
        else if (u <= 0xFF)
            pulito += c;
        else
            pulito += sostituto(c);
    }
    return taglia(pulito, lunghezza);
}

QString testoAscii(const QString& testo, int lunghezza)
{
    // A limit three times the input never cuts, since sostituto spells one character with at most
    // three. The KD form splits "à" into "a" and a combining mark, which the loop drops.
    const QString scomposto = testoLatino(testo, testo.size() * 3).normalized(QString::NormalizationForm_KD);
    QString pulito;
    for (const QChar c : scomposto) {
        if (c.unicode() < 0x80)
            pulito += c;
        else if (c.category() != QChar::Mark_NonSpacing)
            pulito += QLatin1Char('?');
    }
    return taglia(pulito, lunghezza);
}

QStringList pezziLatini(const QString& testo, int lunghezza)
{
    QString resto = testoLatino(testo, testo.size() * 3);
    QStringList pezzi;
    while (!resto.isEmpty()) {
        pezzi << resto.left(lunghezza).trimmed();
        resto = resto.mid(lunghezza).trimmed();
    }
    pezzi.removeAll(QString());
    return pezzi;
}

} // namespace fatturapa
