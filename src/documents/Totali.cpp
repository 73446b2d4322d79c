/*
 * Turns a document's line amounts and tax settings into its totals, and converts a unit price
 * between taxable and net. Ricalcola fills TotaliDocumento in column order, keeping some products
 * as unrounded doubles and adding the rest as Currency. CalcolaNetto applies the same Rivalsa, VAT
 * and withholding rules to one price, using Currency arithmetic throughout. ScorporaNetto divides
 * by the combined factor of those rules to undo it. All three take their VAT rate from
 * AliquotaIva.
 */
#include "documents/Totali.h"

#include "platform/Money.h"

#include "documents/DatiTotali.h"
#include "documents/TotaliDocumento.h"
#include "documents/WideArithmetic.h"

// Whole-number settings such as RIVALSAPERC or RITENUTAACCSUL become Currency through this before
// they enter a percentage.
static Currency intero(qint64 valore)
{
    return Currency::fromInteger(valore);
}

Currency SommaRighe(const QList<double>& righe)
{
    // The sum is built in raw units by the platform helper, so rounding happens after each
    // addition and not once at the end.
    return Currency::fromRaw(platform::sumRoundedToTenThousandths(righe));
}

Currency AliquotaIva(const QString& IMPOSTAPERC)
{
    if (IMPOSTAPERC == QLatin1String("Esente"))
        return Currency();
    return parseCurrency(IMPOSTAPERC);
}

void Ricalcola(const DatiTotali& dati, TotaliDocumento& totali)
{
    // Example: lines of 100 and 50 give S = 150. With a 4% Rivalsa, 22% VAT and a 20% withholding
    // on 100% of S, the steps give Rivalsa 6, taxable 156, VAT 34.32, total 190.32, withholding 30
    // and net 160.32.
    const Currency S = SommaRighe(dati.righe);

    // Zeroed first so that an unchecked Rivalsa stores 0 and not a value from an earlier
    // calculation.
    totali.RIVALSAVATOT = 0.0;
    totali.IMPONIBILE = 0.0;
    // The Rivalsa, the VAT and both withholdings are stored as the floating products, unrounded.
    if (dati.RIVALSACK)
        totali.RIVALSAVATOT = S.toDouble() * (dati.RIVALSAPERC / 100.0);
    // IMPONIBILE adds the Currency form of the Rivalsa, while RIVALSAVATOT keeps the raw double
    // product.
    const Currency rivalsa = Currency::fromDouble(totali.RIVALSAVATOT);
    totali.IMPONIBILE = (dati.RIVALSAESENTEIVA ? S : S + rivalsa).toDouble();

    // The rate is read only after RIVALSAVATOT and IMPONIBILE are written, so a rate that does not
    // convert leaves those two set.
    const Currency p = AliquotaIva(dati.IMPOSTAPERC);
    totali.IMPOSTA = totali.IMPONIBILE * (p.toDouble() / 100.0);

    totali.SPESEANTICIPATE = dati.SPESEANTICIPATECK ? dati.SPESEANTICIPATE : 0.0;

    totali.RITENUTATOTALE = 0.0;
    if (dati.RITENUTAACCCK) {
        // With RIVALSARITENUTAACCONTO the Rivalsa is part of the withholding base; otherwise the
        // base is S alone.
        const Currency B = dati.RIVALSARITENUTAACCONTO ? S + rivalsa : S;
        // RITENUTAACCSUL is the share of B, in percent, that the withholding rate then applies to.
        const Currency base = Currency::percentage(B, intero(dati.RITENUTAACCSUL));
        totali.RITENUTATOTALE = (dati.RITENUTAACCPERC / 100.0) * base.toDouble();
    }

    totali.TRATTENUTATOTALE = 0.0;
    if (dati.TRATTENUTACK) {
        const Currency base = Currency::percentage(S, Currency::fromDouble(dati.TRATTENUTASUL));
        totali.TRATTENUTATOTALE = (dati.TRATTENUTPERC / 100.0) * base.toDouble();
    }

    // The total adds the Currency forms of the three stored doubles, and the net below takes the
    // same route, so both are sums of Currency values.
    const Currency totale = Currency::fromDouble(totali.IMPONIBILE) + Currency::fromDouble(totali.IMPOSTA) +
                            Currency::fromDouble(totali.SPESEANTICIPATE);
    totali.IMPORTOTOTALE = totale.toDouble();
    totali.IMPORTO =
        (Currency::fromDouble(totali.IMPORTOTOTALE) - Currency::fromDouble(totali.RITENUTATOTALE) -
         Currency::fromDouble(totali.TRATTENUTATOTALE))
            .toDouble();
}

Currency CalcolaNetto(const DatiTotali& dati, Currency importo)
{
    // Every step here is a Currency percentage, so no raw double product enters the result as it
    // does in Ricalcola.
    const Currency riv =
        dati.RIVALSACK ? Currency::percentage(importo, intero(dati.RIVALSAPERC)) : Currency();
    const Currency base = dati.RIVALSAESENTEIVA ? importo : importo + riv;
    const Currency vat = Currency::percentage(base, AliquotaIva(dati.IMPOSTAPERC));
    const Currency tot = base + vat;

    Currency rit;
    if (dati.RITENUTAACCCK) {
        const Currency w = dati.RIVALSARITENUTAACCONTO ? importo + riv : importo;
        rit = Currency::percentage(Currency::percentage(w, intero(dati.RITENUTAACCSUL)),
                                   intero(dati.RITENUTAACCPERC));
    }
    Currency enas;
    if (dati.TRATTENUTACK) {
        enas = Currency::percentage(Currency::percentage(importo, Currency::fromDouble(dati.TRATTENUTASUL)),
                                    Currency::fromDouble(dati.TRATTENUTPERC));
    }
    // Example: importo 100 with 22% VAT and a 20% withholding on 100% gives tot 122 and rit 20, so
    // the result is 102.
    return tot - rit - enas;
}

Currency ScorporaNetto(const DatiTotali& dati, Currency netto)
{
    // Each rate becomes a fraction: a 4% Rivalsa gives rv raw 400, and 22% VAT gives iv raw 2200.
    // A flag that is off leaves its fraction zero, so its term drops out of the divisor.
    const Currency cento = intero(100);
    const Currency rv = dati.RIVALSACK ? intero(dati.RIVALSAPERC) / cento : Currency();
    const Currency rr = dati.RIVALSARITENUTAACCONTO ? rv : Currency();
    const Currency ri = dati.RIVALSAESENTEIVA ? Currency() : rv;
    const Currency iv = AliquotaIva(dati.IMPOSTAPERC) / cento;
    const Currency ra = dati.RITENUTAACCCK ? intero(dati.RITENUTAACCPERC) / cento : Currency();
    const Currency rs = dati.RITENUTAACCCK ? intero(dati.RITENUTAACCSUL) / cento : Currency();
    const Currency tp = dati.TRATTENUTACK ? Currency::fromDouble(dati.TRATTENUTPERC) / cento : Currency();
    const Currency ts = dati.TRATTENUTACK ? Currency::fromDouble(dati.TRATTENUTASUL) / cento : Currency();

    // The divisor is rounded once, after every product has been taken exactly; a product of three
    // four-decimal factors has twelve decimals, so the sum is kept in units of 10^-12.
    const Int128 uno = 10000;
    const Int128 e4 = 10000;
    const Int128 e8 = e4 * e4;
    const Int128 somma = (uno + rv.raw()) * e8 + (uno + ri.raw()) * iv.raw() * e4 -
                         Int128(ra.raw()) * rs.raw() * (uno + rr.raw()) - Int128(tp.raw()) * ts.raw() * e4;
    // D = (1+rv) + (1+ri)·iv − ra·rs·(1+rr) − tp·ts. With 22% VAT and a 20% withholding on 100%
    // only, D is 1 + 0.22 − 0.20 = 1.02, so a net of 102 gives 100, the inverse of the
    // CalcolaNetto example.
    const Currency D = Currency::fromRaw(narrowToInt64(divideHalfEven(somma, e8)));
    return netto / D;
}
