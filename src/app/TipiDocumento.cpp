/*
 * Turns the document kind and profession mode values read from the database into display names.
 * Every entry point filters the mode through modoNoto. A NULL, non-numeric or out-of-range mode
 * therefore gives an empty name for kinds 0 and 1, while the other kinds ignore the mode.
 */
#include "app/TipiDocumento.h"

namespace TipiDocumento {

namespace {

// The mode as 0, 1 or -1 for anything else, NULL included.
int modoNoto(const QVariant& modo)
{
    if (modo.isNull())
        return -1;
    // toInt fails on text such as "x", giving -1; a number other than 0 or 1, such as 2, also
    // gives -1.
    bool ok = false;
    const int m = modo.toInt(&ok);
    return ok && (m == ModoFattura || m == ModoParcella) ? m : -1;
}

} // namespace

QString nomeLista(const QVariant& tipo, const QVariant& modo)
{
    // A NULL kind gives an empty name before the mode is even looked at.
    if (tipo.isNull())
        return QString();
    switch (tipo.toInt()) {
    case Fattura:
        switch (modoNoto(modo)) {
        case ModoFattura:
            return QStringLiteral("Fattura");
        case ModoParcella:
            return QStringLiteral("Parcella");
        default:
            return QString();
        }
    case Proforma:
        switch (modoNoto(modo)) {
        case ModoFattura:
            return QStringLiteral("Fattura proforma");
        case ModoParcella:
            return QStringLiteral("Preannuncio di Parcella");
        default:
            return QString();
        }
    case Ricevuta:
        return QStringLiteral("Ricevuta Fiscale");
    case Preventivo:
        return QStringLiteral("Preventivo");
    case NotaCredito:
        return QStringLiteral("Nota di credito");
    default:
        return QString();
    }
}

QString numeroConSuffisso(const QVariant& numero, const QVariant& suffisso)
{
    // A NULL number is left empty, but a suffix is still added: NULL and "B" give "B". A NULL
    // suffix turns into an empty string and adds nothing.
    QString testo = numero.isNull() ? QString() : numero.toString();
    const QString s = suffisso.toString();
    if (!s.isEmpty())
        testo += s;
    return testo;
}

QString nomeFattura(const QVariant& modo)
{
    switch (modoNoto(modo)) {
    case ModoFattura:
        return QStringLiteral("Fattura");
    case ModoParcella:
        return QStringLiteral("Parcella");
    default:
        return QString();
    }
}

QString nomeProforma(const QVariant& modo)
{
    switch (modoNoto(modo)) {
    case ModoFattura:
        return QStringLiteral("Fattura Proforma");
    case ModoParcella:
        return QStringLiteral("Preannuncio di Parcella");
    default:
        return QString();
    }
}

QString didascaliaScorciatoia(int tipo, const QVariant& modo)
{
    // Computed once for every kind, though only kinds 0 and 1 use it; tipo is a plain int here, so
    // there is no NULL case.
    const int m = modoNoto(modo);
    switch (tipo) {
    case Fattura:
        return m == ModoFattura ? QStringLiteral("Fattura (F2)")
                                : (m == ModoParcella ? QStringLiteral("Parcella (F2)") : QString());
    case Proforma:
        return m == ModoFattura ? QStringLiteral("Fattura Proforma (F3)")
                                : (m == ModoParcella ? QStringLiteral("Preannuncio di Parcella (F3)") : QString());
    case Ricevuta:
        return QStringLiteral("Ricevuta Fiscale (F4)");
    case Preventivo:
        return QStringLiteral("Preventivo (F5)");
    case NotaCredito:
        return QStringLiteral("Nota Credito (F6)");
    default:
        return QString();
    }
}

} // namespace TipiDocumento
