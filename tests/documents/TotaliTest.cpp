/*
 * Checks the arithmetic of a document's totals: ImportoRiga turns quantity and price into a signed
 * line amount, SommaRighe adds lines in Currency, AliquotaIva reads the VAT rate text, Ricalcola
 * fills a TotaliDocumento from a DatiTotali, and CalcolaNetto and ScorporaNetto go from a price to
 * a net price and back. The static helpers build a DatiTotali with VAT 22 and switch on Rivalsa,
 * withholding and Enasarco, so each table case states only its options and the amounts it expects.
 * Currency compares exactly in ten-thousandths, while the stored double amounts are compared
 * within a few ulps. A rate text that cannot be read throws ErroreConversione, and a zero net
 * divisor throws std::domain_error.
 */
#include <ostream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "documents/Currency.h"
#include "documents/DatiTotali.h"
#include "documents/ErroreConversione.h"
#include "documents/Totali.h"
#include "documents/TotaliDocumento.h"

// Failure messages show the amount, not the object's bytes.
static void PrintTo(const Currency& amount, std::ostream* out)
{
    *out << amount.raw() << " ten-thousandths";
}

// One line as the test feeds it: quantity and unit price.
struct Riga
{
    double QTA;
    double IMPORTO;
};

// Line amounts go through ImportoRiga with the document's own kind, so a credit note (kind 4) is
// built with negated lines.
static DatiTotali documento(std::initializer_list<Riga> righe, int tipoDoc = 0)
{
    DatiTotali dati;
    dati.IMPOSTAPERC = QStringLiteral("22");
    for (const Riga& riga : righe)
        dati.righe.append(ImportoRiga(riga.QTA, riga.IMPORTO, tipoDoc));
    return dati;
}

static void conRivalsa(DatiTotali& dati, int perc)
{
    dati.RIVALSACK = true;
    dati.RIVALSAPERC = perc;
}

// sul is the share of the base, in percent, that the withholding applies to: 20 on 100 withholds
// 20% of all of it, 23 on 50 withholds 23% of half.
static void conRitenuta(DatiTotali& dati, int perc, int sul)
{
    dati.RITENUTAACCCK = true;
    dati.RITENUTAACCPERC = perc;
    dati.RITENUTAACCSUL = sul;
}

static void conEnasarco(DatiTotali& dati, double perc, double sul)
{
    dati.TRATTENUTACK = true;
    dati.TRATTENUTPERC = perc;
    dati.TRATTENUTASUL = sul;
}

static void expectTotali(const TotaliDocumento& t, const TotaliDocumento& atteso)
{
    // Amounts stored as floating products may sit an ulp or two off the decimal written in the case.
    EXPECT_DOUBLE_EQ(t.RIVALSAVATOT, atteso.RIVALSAVATOT);
    EXPECT_DOUBLE_EQ(t.IMPONIBILE, atteso.IMPONIBILE);
    EXPECT_DOUBLE_EQ(t.IMPOSTA, atteso.IMPOSTA);
    EXPECT_DOUBLE_EQ(t.SPESEANTICIPATE, atteso.SPESEANTICIPATE);
    EXPECT_DOUBLE_EQ(t.RITENUTATOTALE, atteso.RITENUTATOTALE);
    EXPECT_DOUBLE_EQ(t.TRATTENUTATOTALE, atteso.TRATTENUTATOTALE);
    // The two totals are sums in currency: they are exactly the double nearest to four decimals.
    EXPECT_EQ(t.IMPORTOTOTALE, atteso.IMPORTOTOTALE);
    EXPECT_EQ(t.IMPORTO, atteso.IMPORTO);
}

TEST(Ricalcola, WritesEveryAmountOfTheDocument)
{
    // 1000 with Rivalsa 4% gives 40 and a taxable 1040; VAT 22% is 228.8 and the total 1268.8, and
    // the 20% withholding on the 1000 alone is 200, leaving 1068.8 to pay.
    DatiTotali professionista = documento({{1, 1000}});
    conRivalsa(professionista, 4);
    conRitenuta(professionista, 20, 100);

    // 2 × 500 = 1000, VAT 220, total 1220; the withholding of 23% on half is 115 and Enasarco at
    // 6.75% on half is 33.75, so 1071.25 is paid.
    DatiTotali agente = documento({{2, 500}});
    conRitenuta(agente, 23, 50);
    conEnasarco(agente, 6.75, 50);

    // The exempt Rivalsa of 40 stays out of the taxable 1000; the total is 1000 + 220 + 50
    // expenses = 1270, and with the Rivalsa in the withholding base the withholding is 20% of 1040
    // = 208, so 1062 is paid (200 and 1070 without it).
    DatiTotali rivalsaEsente = documento({{1, 1000}});
    conRivalsa(rivalsaEsente, 4);
    conRitenuta(rivalsaEsente, 20, 100);
    rivalsaEsente.RIVALSAESENTEIVA = true;
    rivalsaEsente.RIVALSARITENUTAACCONTO = true;
    rivalsaEsente.SPESEANTICIPATECK = true;
    rivalsaEsente.SPESEANTICIPATE = 50;

    DatiTotali rivalsaEsenteFuoriRitenuta = rivalsaEsente;
    rivalsaEsenteFuoriRitenuta.RIVALSARITENUTAACCONTO = false;

    DatiTotali notaProfessionista = documento({{1, 1000}}, 4);
    conRivalsa(notaProfessionista, 4);
    conRitenuta(notaProfessionista, 20, 100);

    DatiTotali speseNonSpuntate = documento({{1, 100}});
    speseNonSpuntate.SPESEANTICIPATE = 50;

    DatiTotali speseSpuntate = speseNonSpuntate;
    speseSpuntate.SPESEANTICIPATECK = true;

    DatiTotali esente = documento({{1, 100}});
    esente.IMPOSTAPERC = QStringLiteral("Esente");

    DatiTotali ivaConVirgola = documento({{1, 1000}});
    ivaConVirgola.IMPOSTAPERC = QStringLiteral("10,5");

    // With no lines every line-based amount is 0 even though Rivalsa and withholding are on; only
    // the checked 12.5 of expenses remains.
    DatiTotali senzaRighe = documento({});
    senzaRighe.SPESEANTICIPATECK = true;
    senzaRighe.SPESEANTICIPATE = 12.5;
    conRivalsa(senzaRighe, 4);
    conRitenuta(senzaRighe, 20, 100);

    // The Rivalsa and the VAT are stored unrounded; only the totals round them to four decimals.
    DatiTotali prodottiNonArrotondati = documento({{1, 10.0001}});
    // 10.0001 × 4% = 0.400004 is kept as is, while the taxable 10.400104 becomes 10.4001; VAT is
    // 10.4001 × 22% = 2.288022, and the total 12.688122 rounds to 12.6881. Likewise 1.2345 +
    // 0.27159 rounds to 1.5061.
    conRivalsa(prodottiNonArrotondati, 4);
    DatiTotali ivaNonArrotondata = documento({{1, 1.2345}});

    const struct
    {
        const char* name;
        DatiTotali dati;
        TotaliDocumento atteso;
    } cases[] = {
        // RIVALSAVATOT, IMPONIBILE, IMPOSTA, SPESEANTICIPATE, RITENUTATOTALE, TRATTENUTATOTALE,
        // IMPORTOTOTALE, IMPORTO
        {"Rivalsa subject to VAT and withholding",
         professionista,
         {40, 1040, 228.8, 0, 200, 0, 1268.8, 1068.8}},
        {"withholding and Enasarco on half", agente, {0, 1000, 220, 0, 115, 33.75, 1220, 1071.25}},
        {"four decimals kept", documento({{1, 10.01}}), {0, 10.01, 2.2022, 0, 0, 0, 12.2122, 12.2122}},
        {"credit note", documento({{1, 100}}, 4), {0, -100, -22, 0, 0, 0, -122, -122}},
        {"Rivalsa exempt from VAT, in the withholding base, with expenses",
         rivalsaEsente,
         {40, 1000, 220, 50, 208, 0, 1270, 1062}},
        {"Rivalsa exempt from VAT and outside the withholding base",
         rivalsaEsenteFuoriRitenuta,
         {40, 1000, 220, 50, 200, 0, 1270, 1070}},
        {"credit note keeps the percentages",
         notaProfessionista,
         {-40, -1040, -228.8, 0, -200, 0, -1268.8, -1068.8}},
        {"unchecked expenses are cleared and stay out", speseNonSpuntate, {0, 100, 22, 0, 0, 0, 122, 122}},
        {"checked expenses enter the total", speseSpuntate, {0, 100, 22, 50, 0, 0, 172, 172}},
        {"Esente has no VAT", esente, {0, 100, 0, 0, 0, 0, 100, 100}},
        {"rate with decimal comma", ivaConVirgola, {0, 1000, 105, 0, 0, 0, 1105, 1105}},
        {"no lines", senzaRighe, {0, 0, 0, 12.5, 0, 0, 12.5, 12.5}},
        {"Rivalsa stored unrounded",
         prodottiNonArrotondati,
         {10.0001 * 0.04, 10.4001, 10.4001 * 0.22, 0, 0, 0, 12.6881, 12.6881}},
        {"VAT stored unrounded", ivaNonArrotondata, {0, 1.2345, 1.2345 * 0.22, 0, 0, 0, 1.5061, 1.5061}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TotaliDocumento totali;
        Ricalcola(c.dati, totali);
        expectTotali(totali, c.atteso);
    }
}

TEST(Ricalcola, WithholdingBasesRoundExactHalvesToEven)
{
    const struct
    {
        const char* name;
        std::initializer_list<Riga> righe;
        double base;
    } cases[] = {
        {"2.4691 at 50 % goes up to 1.2346", {{1, 1.2345}, {1, 1.2346}}, 1.2346},
        {"2.4689 at 50 % goes down to 1.2344", {{1, 1.2344}, {1, 1.2345}}, 1.2344},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DatiTotali dati = documento(c.righe);
        conRitenuta(dati, 100, 50);
        conEnasarco(dati, 100, 50);
        TotaliDocumento totali;
        Ricalcola(dati, totali);
        EXPECT_DOUBLE_EQ(totali.RITENUTATOTALE, c.base);
        EXPECT_DOUBLE_EQ(totali.TRATTENUTATOTALE, c.base);
    }
}

TEST(Ricalcola, BadVatRateStopsAfterTheTaxableAmountNamingTheText)
{
    // The rejected texts are an empty one, letters, the lowercase spelling of Esente, and a
    // decimal point in place of the comma.
    for (const char* testo : {"", "abc", "esente", "22.5"}) {
        SCOPED_TRACE(testo);
        DatiTotali dati = documento({{1, 1000}});
        dati.IMPOSTAPERC = QString::fromUtf8(testo);
        conRivalsa(dati, 4);
        conRitenuta(dati, 20, 100);
        dati.SPESEANTICIPATE = 50;

        // What the document held before: the steps after the failure must leave it untouched.
        const TotaliDocumento prima{-1, -2, -3, -4, -5, -6, -7, -8};
        TotaliDocumento totali = prima;
        try {
            Ricalcola(dati, totali);
            ADD_FAILURE() << "no error";
        } catch (const ErroreConversione& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("'%1' non è un valore numerico valido.").arg(dati.IMPOSTAPERC));
        }
        // Rivalsa and the taxable amount are written before the rate is read; SPESEANTICIPATE
        // keeping -4 shows that the step which would clear the unchecked 50 never ran.
        EXPECT_DOUBLE_EQ(totali.RIVALSAVATOT, 40);
        EXPECT_DOUBLE_EQ(totali.IMPONIBILE, 1040);
        EXPECT_EQ(totali.IMPOSTA, prima.IMPOSTA);
        EXPECT_EQ(totali.SPESEANTICIPATE, prima.SPESEANTICIPATE);
        EXPECT_EQ(totali.RITENUTATOTALE, prima.RITENUTATOTALE);
        EXPECT_EQ(totali.TRATTENUTATOTALE, prima.TRATTENUTATOTALE);
        EXPECT_EQ(totali.IMPORTOTOTALE, prima.IMPORTOTOTALE);
        EXPECT_EQ(totali.IMPORTO, prima.IMPORTO);
    }
}

TEST(SommaRighe, RoundsTheRunningSumAfterEveryLine)
{
    // Each line is 0.03125: the running sum meets a tie three times (312.5, 624.5, 936.5 ten-thousandths),
    // whereas the plain sum 0.09375 would round once to 0.0938.
    EXPECT_EQ(SommaRighe({0.03125, 0.03125, 0.03125}), Currency::fromRaw(936));
    // The tie is judged on the whole sum: 1 + 312.5 goes to 314, not to 1 + 312.
    EXPECT_EQ(SommaRighe({0.0001, 0.03125}), Currency::fromRaw(314));
    // 0.1 + 0.2 as doubles lands just above 0.3, but summing in Currency gives exactly 3000
    // ten-thousandths; an empty list sums to the default Currency.
    EXPECT_EQ(SommaRighe({0.1, 0.2}), Currency::fromRaw(3000));
    EXPECT_EQ(SommaRighe({}), Currency());
}

TEST(ImportoRiga, QuantityTimesPriceNegatedOnlyForCreditNotes)
{
    for (int tipoDoc = 0; tipoDoc <= 3; ++tipoDoc)
        EXPECT_EQ(ImportoRiga(2.5, 10, tipoDoc), 25) << "kind " << tipoDoc;
    EXPECT_EQ(ImportoRiga(2.5, 10, 4), -25);
    // A negative price on a credit note comes out positive: 1 × -10, negated, is 10.
    EXPECT_EQ(ImportoRiga(1, -10, 4), 10);
}

TEST(AliquotaIva, EsenteIsZeroAndOnlyWithThatSpelling)
{
    EXPECT_EQ(AliquotaIva(QStringLiteral("Esente")), Currency());
    EXPECT_EQ(AliquotaIva(QStringLiteral("22")), Currency::fromInteger(22));
    // 105000 ten-thousandths is 10.5; only the exact spelling Esente is zero, while another case,
    // a trailing blank or an empty text throws.
    EXPECT_EQ(AliquotaIva(QStringLiteral("10,5")), Currency::fromRaw(105000));
    EXPECT_THROW(AliquotaIva(QStringLiteral("ESENTE")), ErroreConversione);
    EXPECT_THROW(AliquotaIva(QStringLiteral("Esente ")), ErroreConversione);
    EXPECT_THROW(AliquotaIva(QString()), ErroreConversione);
}

// Each case has a factor D that turns a price into a net price: for the professional, 1 + 4%
// Rivalsa, times 1.22 for VAT, less the 20% withholding on the price, gives 1.0688, so 100 becomes
// 106.88 and 106.88 splits back to 100.
TEST(PrezziNetti, CalcolaNettoAndScorporaNettoFollowTheDocumentOptions)
{
    DatiTotali professionista = documento({});
    conRivalsa(professionista, 4);
    conRitenuta(professionista, 20, 100);

    // VAT only: 99.99 × 1.22 = 121.9878, and 121.99 / 1.22 = 99.99180, which becomes 99.9918; 100
    // / 1.22 = 81.96721, which becomes 81.9672.
    const DatiTotali soloIva = documento({});

    DatiTotali agente = documento({});
    // D = 1.22 − 23% × 0.5 − 6.75% × 0.5 = 1.07125, so 250 gives 267.8125; going back, 267.8125 /
    // 1.0712 = 250.0117.
    conRitenuta(agente, 23, 50);
    conEnasarco(agente, 6.75, 50);

    // Exempt Rivalsa: left out of the net price, yet counted when the net price is split back.
    DatiTotali rivalsaEsente = documento({});
    // Forward, 100 × 1.22 = 122, but going back 122 / (1.22 + 0.04) = 96.8254.
    conRivalsa(rivalsaEsente, 4);
    rivalsaEsente.RIVALSAESENTEIVA = true;

    // The withholding takes 20% of 104: 104 + 22.88 − 20.8 = 106.08.
    DatiTotali rivalsaInRitenuta = documento({});
    conRivalsa(rivalsaInRitenuta, 4);
    conRitenuta(rivalsaInRitenuta, 20, 100);
    rivalsaInRitenuta.RIVALSARITENUTAACCONTO = true;

    DatiTotali esente = documento({});
    esente.IMPOSTAPERC = QStringLiteral("Esente");
    // Advance expenses never reach a line price.
    esente.SPESEANTICIPATECK = true;
    esente.SPESEANTICIPATE = 30;

    const struct
    {
        const char* name;
        DatiTotali dati;
        double importo;
        double netto;
        double nettoDato;
        double importoScorporato;
    } cases[] = {
        // importo -> CalcolaNetto, nettoDato -> ScorporaNetto
        {"Rivalsa, VAT and withholding (D = 1.0688)", professionista, 100, 106.88, 106.88, 100},
        {"VAT only", soloIva, 99.99, 121.9878, 121.99, 99.9918},
        // D is exactly 1.07125 and rounds to 1.0712; a floating-point D would round to 1.0713.
        {"withholding and Enasarco on half", agente, 250, 267.8125, 267.8125, 250.0117},
        {"article priced 100 with VAT 22", soloIva, 100, 122, 100, 81.9672},
        {"Rivalsa exempt from VAT", rivalsaEsente, 100, 122, 122, 96.8254},
        {"Rivalsa in the withholding base", rivalsaInRitenuta, 100, 106.08, 106.08, 100},
        {"exempt document", esente, 100, 100, 100, 100},
        {"negative price", soloIva, -10, -12.2, -12.2, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalcolaNetto(c.dati, Currency::fromDouble(c.importo)), Currency::fromDouble(c.netto));
        EXPECT_EQ(ScorporaNetto(c.dati, Currency::fromDouble(c.nettoDato)),
                  Currency::fromDouble(c.importoScorporato));
    }
}

TEST(PrezziNetti, BadVatRateAndZeroDivisorThrow)
{
    DatiTotali dati = documento({});
    dati.IMPOSTAPERC = QStringLiteral("abc");
    EXPECT_THROW(CalcolaNetto(dati, Currency::fromInteger(100)), ErroreConversione);
    EXPECT_THROW(ScorporaNetto(dati, Currency::fromInteger(100)), ErroreConversione);

    // A withholding of the whole price leaves nothing to split the net price by.
    dati.IMPOSTAPERC = QStringLiteral("Esente");
    conRitenuta(dati, 100, 100);
    // With VAT exempt, D = 1 − 100% = 0: the forward price is zero, while splitting back would
    // divide by zero and so throws.
    EXPECT_EQ(CalcolaNetto(dati, Currency::fromInteger(100)), Currency());
    EXPECT_THROW(ScorporaNetto(dati, Currency::fromInteger(100)), std::domain_error);
}
