/*
 * Checks the text variables that VariabiliDocumento computes for a printed document, and the
 * template choice made by ModelloDocumento. The helper variabili feeds VariabiliDocumento lookups
 * into two maps, one for the document row and one for the settings, then calls calcola. A field
 * missing from a map comes back as an invalid QVariant, and the code treats that as NULL. The
 * tests cover the title and proforma notice, customer and company codes, address and contact
 * lines, tax labels, and the complete set of variable names. They then check the template file
 * chosen for each report setting and compare the two shipped .ffr files band by band.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QVariantMap>

#include "report/ReportTemplate.h"
#include "report/TemplateXml.h"

#include "printing/ModelloDocumento.h"
#include "printing/VariabiliDocumento.h"

namespace {

QString templateFile(const char* name)
{
    // BREVORA_SOURCE_DIR must expand to a string literal, because it is joined to "/templates/" by
    // literal concatenation.
    return QStringLiteral(BREVORA_SOURCE_DIR "/templates/") + QString::fromLatin1(name);
}

//! Variables of a document whose rows hold only the fields given; every other field is NULL.
QHash<QString, QString> variabili(const QVariantMap& documento, const QVariantMap& opzioni = {}, int tipo = 0)
{
    VariabiliDocumento v;
    v.tipo = tipo;
    v.nomeFattura = QStringLiteral("Fattura");
    v.nomeProforma = QStringLiteral("Fattura Proforma");
    // The lambdas capture the maps by copy. Each lookup returns QVariant() for an absent key, so
    // leaving a field out is how the tests stand for a NULL column.
    v.documento = [documento](const QString& campo) { return documento.value(campo); };
    v.opzioni = [opzioni](const QString& campo) { return opzioni.value(campo); };
    return v.calcola();
}

TEST(DocumentoVariabili, TitleNamesTheKindAndTheProfessionModeNamesOfInvoiceAndProforma)
{
    // Kinds 0 and 1 take their title from the two configurable names. Kinds 2, 3 and 4 print a
    // fixed title whatever the names are. Every title ends with " N°".
    const struct
    {
        int tipo;
        const char* fattura;
        const char* proforma;
        const char* titolo;
    } casi[] = {
        {0, "Fattura", "Fattura Proforma", "Fattura N°"},
        {0, "Parcella", "Preannuncio di Parcella", "Parcella N°"},
        {1, "Fattura", "Fattura Proforma", "Fattura Proforma N°"},
        {1, "Parcella", "Preannuncio di Parcella", "Preannuncio di Parcella N°"},
        {2, "Parcella", "Preannuncio di Parcella", "Ricevuta Fiscale N°"},
        {3, "Parcella", "Preannuncio di Parcella", "Preventivo N°"},
        {4, "Fattura", "Fattura Proforma", "Nota di credito N°"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.titolo);
        // titolo() is called without calcola and without lookups, so it depends only on tipo and
        // the two names.
        VariabiliDocumento v;
        v.tipo = c.tipo;
        v.nomeFattura = QString::fromUtf8(c.fattura);
        v.nomeProforma = QString::fromUtf8(c.proforma);
        EXPECT_EQ(v.titolo(), QString::fromUtf8(c.titolo));
    }
}

TEST(DocumentoVariabili, ProformaNoticeQuotesTheKindNameAndOnlyAProformaCarriesIt)
{
    // The kind name is placed inside double quotes in the fixed legal sentence.
    EXPECT_EQ(VariabiliDocumento::dicituraProforma(QStringLiteral("Preannuncio di Parcella")),
              QStringLiteral("La presente \"Preannuncio di Parcella\" non costituisce fattura ai sensi dell'art. n. 21 "
                             "del d.p.r. 26/10/1972 nr. 633, la quale a norma di legge verrà emessa al momento del "
                             "pagamento."));
    // Only kind 1 carries the notice, built from nomeProforma ("Fattura Proforma" in variabili).
    // The other kinds still get the key, with an empty value.
    EXPECT_EQ(variabili({}, {}, 1).value(QStringLiteral("DICITURAPROFORMA")),
              VariabiliDocumento::dicituraProforma(QStringLiteral("Fattura Proforma")));
    for (const int tipo : {0, 2, 3, 4})
        EXPECT_EQ(variabili({}, {}, tipo).value(QStringLiteral("DICITURAPROFORMA")), QString()) << tipo;
}

TEST(DocumentoVariabili, CustomerCodes)
{
    // When both codes are equal they print once under a joint label. A lone VAT number has no
    // leading spaces, unlike the company variant below.
    const struct
    {
        const char* caso;
        const char* cf;
        const char* piva;
        const char* atteso;
    } casi[] = {
        {"both", "RSSMRA70A01H501U", "01234567890", "C.F.: RSSMRA70A01H501U  P.IVA: 01234567890"},
        {"equal", "01234567890", "01234567890", "P.IVA/C.F.: 01234567890"},
        {"only VAT number, no leading spaces", "", "01234567890", "P.IVA: 01234567890"},
        {"only fiscal code", "RSSMRA70A01H501U", "", "C.F.: RSSMRA70A01H501U"},
        {"neither", "", "", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const QString cf = QString::fromLatin1(c.cf);
        const QString piva = QString::fromLatin1(c.piva);
        // The static helper is checked directly, then again through calcola as IVACOD.
        EXPECT_EQ(VariabiliDocumento::codiciCliente(cf, piva), QString::fromLatin1(c.atteso));
        // The codes come from the document's own copy of the customer; a NULL column is an empty one.
        QVariantMap documento;
        // Empty codes are left out of the map, so the lookup yields NULL. This checks that NULL
        // gives the same text as an empty string.
        if (!cf.isEmpty())
            documento.insert(QStringLiteral("CFISCALE"), cf);
        if (!piva.isEmpty())
            documento.insert(QStringLiteral("PIVA"), piva);
        EXPECT_EQ(variabili(documento).value(QStringLiteral("IVACOD")), QString::fromLatin1(c.atteso));
    }
}

TEST(DocumentoVariabili, CompanyCodes)
{
    const struct
    {
        const char* caso;
        const char* cf;
        const char* piva;
        const char* atteso;
    } casi[] = {
        {"both", "RSSMRA70A01H501U", "01234567890", "C.F.: RSSMRA70A01H501U  P.IVA: 01234567890"},
        {"equal", "01234567890", "01234567890", "P.IVA/C.F.: 01234567890"},
        {"VAT number without fiscal code keeps the two spaces", "", "01234567890", "  P.IVA: 01234567890"},
        {"only fiscal code", "RSSMRA70A01H501U", "", "C.F.: RSSMRA70A01H501U"},
        {"neither counts as equal", "", "", "P.IVA/C.F.: "},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QVariantMap opzioni;
        // *c.cf is false only for an empty C string.
        if (*c.cf)
            opzioni.insert(QStringLiteral("CFISCALE"), QString::fromLatin1(c.cf));
        if (*c.piva)
            opzioni.insert(QStringLiteral("PIVA"), QString::fromLatin1(c.piva));
        EXPECT_EQ(variabili({}, opzioni).value(QStringLiteral("IVACODAZ")), QString::fromLatin1(c.atteso));
    }
}

TEST(DocumentoVariabili, PostcodeTownAndProvinceOfCustomerAndCompany)
{
    // The customer address comes from the document and the company address from the settings. The
    // province prints after two spaces in parentheses. With no PROVINCIA the company line simply
    // stops after the town.
    const QHash<QString, QString> v =
        variabili({{"CAP", "00100"}, {"CITTA", "Roma"}, {"PROVINCIA", "RM"}}, {{"CAP", "20121"}, {"CITTA", "Milano"}});
    EXPECT_EQ(v.value(QStringLiteral("CapCitProv")), QStringLiteral("00100 Roma  (RM)"));
    EXPECT_EQ(v.value(QStringLiteral("CapCitProv_int")), QStringLiteral("20121 Milano"));
}

TEST(DocumentoVariabili, ContactLinesHoldOnlyTheFilledPartsEachEndingWithTwoSpaces)
{
    const struct
    {
        QVariantMap opzioni;
        const char* tel;
        const char* web;
    } casi[] = {
        {{{"TEL1", "06 1234"}, {"TEL2", "06 5678"}, {"FAX", "06 9999"}, {"EMAIL", "info@rossi.it"}, {"WEB", "www.rossi.it"}},
         "Tel: 06 1234  /06 5678  Fax: 06 9999  ",
         "E-mail: info@rossi.it  Web: www.rossi.it  "},
        {{{"TEL2", "06 5678"}, {"WEB", "www.rossi.it"}}, "/06 5678  ", "Web: www.rossi.it  "},
        {{{"FAX", "06 9999"}, {"EMAIL", "info@rossi.it"}}, "Fax: 06 9999  ", "E-mail: info@rossi.it  "},
        {{}, "", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.tel);
        const QHash<QString, QString> v = variabili({}, c.opzioni);
        EXPECT_EQ(v.value(QStringLiteral("RecapitiTel")), QString::fromLatin1(c.tel));
        EXPECT_EQ(v.value(QStringLiteral("RecapitiWeb")), QString::fromLatin1(c.web));
    }
}

TEST(DocumentoVariabili, TaxLabelsFollowTheTickedBoxesAndTheSettingsWording)
{
    // Every box is ticked. IMPOSTAPERC is text, so it can hold a word such as "Esente", which is
    // printed as-is before " %".
    const QVariantMap tutto = {{"RIVALSACK", 1},        {"RIVALSAPERC", 4},       {"RITENUTAACCCK", 1},
                               {"RITENUTAACCPERC", 20}, {"RITENUTAACCSUL", 100},  {"TRATTENUTACK", 1},
                               {"TRATTENUTPERC", 6.75}, {"TRATTENUTASUL", 50.0},  {"IMPOSTAPERC", "22"}};
    // Returns a copy of tutto with some fields replaced, since QVariantMap::insert overwrites an
    // existing key.
    auto con = [&](const QVariantMap& modifiche) {
        QVariantMap m = tutto;
        for (auto it = modifiche.cbegin(); it != modifiche.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    const struct
    {
        const char* caso;
        QVariantMap documento;
        QVariantMap opzioni;
        const char* variabile;
        const char* atteso;
    } casi[] = {
        {.caso = "Rivalsa",
         .documento = tutto,
         .opzioni = {{"RIVALSA_DICITURA", 0}},
         .variabile = "Rivalsa",
         .atteso = "Rivalsa 4 % :"},
        {.caso = "Rivalsa with an empty wording setting",
         .documento = tutto,
         .opzioni = {},
         .variabile = "Rivalsa",
         .atteso = "Rivalsa 4 % :"},
        {.caso = "Rivalsa custom",
         .documento = tutto,
         .opzioni = {{"RIVALSA_DICITURA", 1}, {"RIVALSAPERSONALIZZATA", "Contributo INPS"}},
         .variabile = "Rivalsa",
         .atteso = "Contributo INPS 4 % :"},
        {.caso = "Rivalsa not ticked",
         .documento = con({{"RIVALSACK", 0}}),
         .opzioni = {},
         .variabile = "Rivalsa",
         .atteso = ""},
        {.caso = "Rivalsa with an unknown wording choice",
         .documento = tutto,
         .opzioni = {{"RIVALSA_DICITURA", 2}},
         .variabile = "Rivalsa",
         .atteso = ""},
        {.caso = "Ritenuta",
         .documento = tutto,
         .opzioni = {},
         .variabile = "Ritenuta",
         .atteso = "Ritenuta d'acconto 20 % sul 100% :"},
        {.caso = "Ritenuta not ticked",
         .documento = con({{"RITENUTAACCCK", QVariant()}}),
         .opzioni = {},
         .variabile = "Ritenuta",
         .atteso = ""},
        {.caso = "Enasarco",
         .documento = tutto,
         .opzioni = {{"TRATTENUTA_DICITURA", 0}},
         .variabile = "Trattenuta",
         .atteso = "Enasarco 6,75 % sul 50% :"},
        {.caso = "Enasarco from single-precision columns",
         .documento = con({{"TRATTENUTPERC", double(9.19f)}, {"TRATTENUTASUL", 75.0}}),
         .opzioni = {},
         .variabile = "Trattenuta",
         .atteso = "Enasarco 9,19 % sul 75% :"},
        {.caso = "Enasarco custom",
         .documento = con({{"TRATTENUTPERC", 13.5}}),
         .opzioni = {{"TRATTENUTA_DICITURA", 1}, {"TRATTENUTAPERSONALIZZATA", "Cassa agenti"}},
         .variabile = "Trattenuta",
         .atteso = "Cassa agenti 13,5 % sul 50% :"},
        {.caso = "Enasarco not ticked",
         .documento = con({{"TRATTENUTACK", 0}}),
         .opzioni = {},
         .variabile = "Trattenuta",
         .atteso = ""},
        {.caso = "Enasarco with an unknown wording choice",
         .documento = tutto,
         .opzioni = {{"TRATTENUTA_DICITURA", 2}},
         .variabile = "Trattenuta",
         .atteso = ""},
        {.caso = "VAT rate",
         .documento = tutto,
         .opzioni = {},
         .variabile = "Iva",
         .atteso = "Imposta (IVA 22 %) :"},
        {.caso = "VAT exempt",
         .documento = con({{"IMPOSTAPERC", "Esente"}}),
         .opzioni = {},
         .variabile = "Iva",
         .atteso = "Imposta (IVA Esente %) :"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(variabili(c.documento, c.opzioni).value(QString::fromLatin1(c.variabile)), QString::fromUtf8(c.atteso));
    }
}

TEST(DocumentoVariabili, EveryVariableTheTemplatesPrintIsSet)
{
    // Every variable is present even for an empty document, most with empty text.
    const QHash<QString, QString> v = variabili({});
    const QStringList nomi = {"TIPODOC", "DICITURAPROFORMA", "Rivalsa",    "Iva",         "Ritenuta",   "Trattenuta",
                              "IVACOD",  "CapCitProv",       "CapCitProv_int", "IVACODAZ", "RecapitiTel", "RecapitiWeb"};
    // The size check also rejects any variable beyond the twelve listed.
    EXPECT_EQ(v.size(), nomi.size());
    for (const QString& nome : nomi)
        EXPECT_TRUE(v.contains(nome)) << nome.toStdString();
}

TEST(ModelloDocumento, TemplateFileOfEachReportChoice)
{
    const struct
    {
        QVariant tipoReport;
        const char* file;
    } casi[] = {{QVariant(), "rep_1.ffr"}, {0, "rep_1.ffr"}, {1, "rep_2.ffr"}, {2, "rep_pers.ffr"}, {3, ""}, {-1, ""}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.tipoReport.toString().toStdString());
        EXPECT_EQ(ModelloDocumento::nomeFile(c.tipoReport), QString::fromLatin1(c.file));
    }
}

TEST(ModelloDocumento, BuiltInLayoutIsTheDetailedFile)
{
    const report::ReportTemplate predefinito = ModelloDocumento::predefinito();
    const report::ReportTemplate esteso = report::TemplateXml::readFile(templateFile("rep_2.ffr"));
    // The built-in layout must serialise to the same XML as rep_2.ffr.
    EXPECT_EQ(predefinito.toXml(), esteso.toXml());
}

//! The objects of a band as XML, one per name, so two templates can be compared band by band.
QMap<QString, QByteArray> oggetti(const report::ReportTemplate& modello, const QString& banda)
{
    // If the band is absent the map stays empty. Two absent bands therefore compare equal.
    QMap<QString, QByteArray> trovati;
    const report::ReportBand* b = modello.findBand(banda);
    if (!b)
        return trovati;
    for (const auto& o : b->objects) {
        report::ReportTemplate uno;
        // Each object goes into a fresh one-band template, so its XML also carries the band's
        // kind, name and height.
        report::ReportBand& copia = uno.addBand(b->kind, b->name, b->height);
        report::ReportObject& dentro = copia.addObject(o->kind, o->name, o->geometry);
        // addObject only creates a placeholder; this assignment copies every property of the
        // original over it.
        dentro = *o;
        // Keys are object names. QMap::insert replaces an earlier entry with the same name.
        trovati.insert(o->name, uno.toXml());
    }
    return trovati;
}

TEST(ModelloDocumento, StandardLayoutDiffersFromTheDetailedOneOnlyInTheLineColumns)
{
    const report::ReportTemplate standard = report::TemplateXml::readFile(templateFile("rep_1.ffr"));
    const report::ReportTemplate esteso = report::TemplateXml::readFile(templateFile("rep_2.ffr"));
    // Outside the heading and data bands, the two files must match object for object.
    for (const char* banda : {"PageHeader1", "PageFooter1", "Footer1"})
        EXPECT_EQ(oggetti(standard, QString::fromLatin1(banda)), oggetti(esteso, QString::fromLatin1(banda))) << banda;

    // The heading keeps the customer and title boxes; of the columns only the description and the amount stay.
    QMap<QString, QByteArray> testataStandard = oggetti(standard, QStringLiteral("Header1"));
    QMap<QString, QByteArray> testataEstesa = oggetti(esteso, QStringLiteral("Header1"));
    for (const char* colonna : {"HDescrizione", "HImporto"}) {
        // QMap::remove returns how many entries went, so the check proves the standard heading has
        // the column. The matching entry in the detailed heading is dropped unchecked, because the
        // two files place those columns differently.
        EXPECT_TRUE(testataStandard.remove(QString::fromLatin1(colonna))) << colonna;
        testataEstesa.remove(QString::fromLatin1(colonna));
    }
    // These columns exist only in the detailed layout and must be there.
    for (const char* colonna : {"HCodice", "HQuantita", "HPrezzo"})
        EXPECT_TRUE(testataEstesa.remove(QString::fromLatin1(colonna))) << colonna;
    EXPECT_EQ(testataStandard, testataEstesa);

    // QMap keys come out sorted, so the list is in alphabetical order.
    QStringList righe = oggetti(standard, QStringLiteral("MasterData1")).keys();
    EXPECT_EQ(righe, (QStringList{"Descrizione", "Importo"}));
    EXPECT_EQ(standard.masterBand()->dataSource, QStringLiteral("DSRepDettArticoli"));
}

TEST(ModelloDocumento, BothFilesHaveTheObjectsAndBandsTheProgramAddresses)
{
    for (const char* file : {"rep_1.ffr", "rep_2.ffr"}) {
        SCOPED_TRACE(file);
        const report::ReportTemplate modello = report::TemplateXml::readFile(templateFile(file));
        EXPECT_EQ(modello.page().name, QStringLiteral("Page1"));
        EXPECT_NE(modello.findBand(QStringLiteral("PageHeader1")), nullptr);
        // findObject ignores case: the object is stored as "DiCITURAPROFORMA".
        const report::ReportObject* dicitura = modello.findObject(QStringLiteral("DICITURAPROFORMA"));
        ASSERT_NE(dicitura, nullptr);
        EXPECT_EQ(dicitura->name, QStringLiteral("DiCITURAPROFORMA"));
        for (const char* nome : {"CapCitProv_int", "IVACODAZ", "RecapitiTel", "RecapitiWeb", "Logo", "CapCitProv",
                                 "IVACOD", "TIPODOC", "MNote", "LModPagamento", "MModPagamento", "Rivalsa",
                                 "ImpoNetto", "Iva", "Ritenuta", "Trattenuta"})
            EXPECT_NE(modello.findObject(QString::fromLatin1(nome)), nullptr) << nome;
    }
}

} // namespace
