// The electronic invoice on real database files: documents of every kind the export takes, each written,
// validated again and read back for its figures; refusals that write nothing and use no progressive; and the
// program's own validation against xmllint's on the same files.
#include <memory>

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include "db/Transaction.h"

#include "app/UDM.h"

#include "fatturapa/DocumentoFattura.h"
#include "fatturapa/EsportaFattura.h"
#include "fatturapa/FatturaXml.h"
#include "fatturapa/Importi.h"
#include "fatturapa/ModalitaPagamento.h"
#include "fatturapa/Testi.h"
#include "fatturapa/Validazione.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/StampaQt.h"
#include "support/TempProgramFolder.h"

namespace {

// The sender's partita IVA, the same as PIVA in kImpostazioniBase. The expected file names are
// built from it as IT<partita IVA>_<five-digit progressive>.xml.
const QString kPivaAzienda = QStringLiteral("01234567890");

//! The settings of a sender in Milan; each case adds its own.
const QString kImpostazioniBase = QStringLiteral(
    "RAGIONE_SOCIALE = 'Studio Bianchi & C.', INDIRIZZO = 'Via Roma 1', CAP = '20121', CITTA = 'Milano', "
    "PROVINCIA = 'MI', PIVA = '01234567890', CFISCALE = '01234567890', TEL1 = '02 1234567', "
    "EMAIL = 'studio@example.it', REGIME_FISCALE = 'RF01', TIPO_RITENUTA = 'RT01', CAUSALE_PAGAMENTO = 'A', "
    "IBAN = 'IT60 X054 2811 1010 0000 0123 456', RIVALSAESENTEIVA = 0, RIVALSARITENUTAACCONTO = 0, TIPODOC = "
    "0");

// One stored document line: description, quantity and unit amount, written to TDETTFATTURE by
// documento.
struct Riga
{
    const char* descrizione;
    double qta;
    double importo;
};

// A customer's fields. documento stores an empty string as NULL through NULLIF, so "" means the
// field is absent. cap goes into the document row, not the customer row.
struct Cliente
{
    const char* piva;
    const char* cf;
    const char* nazione;
    const char* codice;
    const char* pec;
    const char* cap;
};

// A business customer with partita IVA and recipient code, no codice fiscale and no PEC. The
// exports expect its code in CodiceDestinatario.
const Cliente kAzienda{"09876543210", "", "IT", "ABC1234", "", "00184"};

//! The XPath texts of a written file, read back with libxml2.
class Lettura
{
public:
    // Reads the whole file and parses it. A file that cannot be opened or parsed leaves m_doc
    // null, and every query then answers "(not XML)". XML_PARSE_NONET keeps the parser off the
    // network.
    explicit Lettura(const QString& percorso)
    {
        QFile file(percorso);
        if (file.open(QIODevice::ReadOnly))
            m_xml = file.readAll();
        m_doc = xmlReadMemory(m_xml.constData(), int(m_xml.size()), "f.xml", nullptr, XML_PARSE_NONET);
    }
    // The object owns m_doc and frees it here.
    ~Lettura() { xmlFreeDoc(m_doc); }
    const QByteArray& xml() const { return m_xml; }

    //! Every text \a percorso finds, joined by "|".
    QString operator()(const QString& percorso) const
    {
        if (!m_doc)
            return QStringLiteral("(not XML)");
        xmlXPathContextPtr contesto = xmlXPathNewContext(m_doc);
        xmlXPathObjectPtr trovati =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(percorso.toUtf8().constData()), contesto);
        QStringList testi;
        // An expression that fails, or whose result is not a node-set, leaves testi empty, so the
        // answer is "" as for no match.
        if (trovati && trovati->nodesetval)
            for (int i = 0; i < trovati->nodesetval->nodeNr; ++i) {
                xmlChar* t = xmlNodeGetContent(trovati->nodesetval->nodeTab[i]);
                testi << QString::fromUtf8(reinterpret_cast<const char*>(t));
                xmlFree(t);
            }
        // Freed only after every text has been copied into a QString.
        xmlXPathFreeObject(trovati);
        xmlXPathFreeContext(contesto);
        return testi.join(QLatin1Char('|'));
    }

private:
    QByteArray m_xml;
    xmlDocPtr m_doc = nullptr;
};

// m_cartella is declared before m_dm, so members are initialized in that order and the folder
// exists when startDataModule is called. Each test gets its own folder and database.
class FatturaPA : public testing::Test
{
protected:
    TDM& dm() { return *m_dm; }

    // A fatal failure here makes gtest skip the test body.
    void SetUp() override { ASSERT_TRUE(SqlDiretto::impostazioni(dm(), kImpostazioniBase)); }

    //! A customer and a stored document with its lines; returns the document's key.
    QString documento(const Cliente& cliente, QVariantMap campi, const QList<Riga>& righe)
    {
        // The counter gives both the RND key and NUMERO. The first document of a test is 101, and
        // with SUFFISSO "/A" its Numero reads "101/A".
        const QString rnd = QString::number(++m_ultimoRnd);
        QVariantMap c{{"RS", "Cliente di prova S.r.l."},
                      {"PIVA", QString::fromLatin1(cliente.piva)},
                      {"CF", QString::fromLatin1(cliente.cf)},
                      {"NAZIONE", QString::fromLatin1(cliente.nazione)},
                      {"CODICE", QString::fromLatin1(cliente.codice)},
                      {"PEC", QString::fromLatin1(cliente.pec)}};
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function
        // returning a value.
        EXPECT_TRUE(SqlDiretto::esegui(
            dm().Database,
            QStringLiteral("INSERT INTO TCLIENTI (ID, RAGIONE_SOCIALE, PIVA, CFISCALE, NAZIONE, "
                           "CODICE_DESTINATARIO, PEC) VALUES (NULL, :RS, NULLIF(:PIVA, ''), NULLIF(:CF, ''), "
                           ":NAZIONE, NULLIF(:CODICE, ''), NULLIF(:PEC, ''))"),
            c));
        // The largest ID is taken as the customer just inserted.
        const QVariant idCliente =
            SqlDiretto::leggi(dm().Database, QStringLiteral("SELECT MAX(ID) FROM TCLIENTI"));
        // Defaults for the document row. Only keys the case did not give are added, so a case's
        // own campi always win.
        const QVariantMap base{{"RND", rnd},
                               {"ID_CLIENTE", idCliente},
                               {"NUMERO", m_ultimoRnd},
                               {"SUFFISSO", "/A"},
                               {"DATA", QDate(2024, 3, 15)},
                               {"RAGIONE_SOCIALE", c["RS"]},
                               {"INDIRIZZO", "Via Nazionale 10"},
                               {"CITTA", "Roma"},
                               {"PROVINCIA", "RM"},
                               {"CAP", QString::fromLatin1(cliente.cap)},
                               {"PIVA", c["PIVA"]},
                               {"CFISCALE", c["CF"]},
                               {"NOTE", ""},
                               {"TIPODOC", 0},
                               {"IMPOSTAPERC", "22"},
                               {"MOD_PAGAMENTO", ""}};
        for (auto it = base.cbegin(); it != base.cend(); ++it)
            if (!campi.contains(it.key()))
                campi.insert(it.key(), it.value());
        // QVariantMap keys come out sorted, and the parameters are built from the same list as
        // ":KEY", so columns and parameters stay aligned. Every key in campi must therefore be a
        // TFATTURE column.
        QStringList colonne = campi.keys();
        QStringList parametri;
        for (const QString& colonna : colonne)
            parametri << QLatin1Char(':') + colonna;
        EXPECT_TRUE(SqlDiretto::esegui(
            dm().Database,
            QStringLiteral("INSERT INTO TFATTURE (ID, %1) VALUES (NULL, %2)")
                .arg(colonne.join(QStringLiteral(", ")), parametri.join(QStringLiteral(", "))),
            campi));
        // Each line points to its document through RND_FATTURA, with a fixed article code.
        for (const Riga& r : righe)
            EXPECT_TRUE(SqlDiretto::esegui(
                dm().Database,
                QStringLiteral(
                    "INSERT INTO TDETTFATTURE (ID, RND_FATTURA, CODICE, DESCRIZIONE, QTA, IMPORTO) "
                    "VALUES (NULL, :RND, 'ART1', :D, :Q, :I)"),
                {{"RND", rnd}, {"D", QString::fromUtf8(r.descrizione)}, {"Q", r.qta}, {"I", r.importo}}));
        return rnd;
    }

    // Reads the sending progressive straight from the table, not through the data module's
    // dataset, so it sees what the export committed.
    int progressivo()
    {
        return SqlDiretto::leggi(dm().Database, QStringLiteral("SELECT PROGRESSIVO_INVIO FROM TIMPOSTAZIONI"))
            .toInt();
    }

    TempProgramFolder m_cartella;
    // Built from m_cartella, which must already exist; see the declaration order above.
    std::unique_ptr<TDM> m_dm = m_cartella.startDataModule();
    // Incremented before use, so the first key is 101.
    int m_ultimoRnd = 100;
};

//! xmllint on \a file, offline, with the schema and catalog shipped in the project; its exit code.
int xmllint(const QString& file, QString* uscita = nullptr)
{
    // The schema directory comes from a compile-time macro joined to a string literal.
    const QString schemi = QStringLiteral(BREVORA_SOURCE_DIR "/schemas/fatturapa/");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points libxml2's catalog variable at the project's catalog, so imported schemas resolve
    // locally. With --nonet, nothing is fetched.
    env.insert(QStringLiteral("XML_CATALOG_FILES"), schemi + QStringLiteral("catalog.xml"));
    p.setProcessEnvironment(env);
    // Merges stderr into stdout so xmllint's error messages reach uscita.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
             schemi + QStringLiteral("Schema_VFPR12_v1.2.3.xsd"), file});
    // A process that times out after 60 s or never starts gives −1, never the 0 of a valid file.
    if (!p.waitForFinished(60000))
        return -1;
    if (uscita)
        *uscita = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
}

const QString B = QStringLiteral("/*/FatturaElettronicaBody/");
const QString G = B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/");
const QString R = B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/");

} // namespace

TEST_F(FatturaPA, EachKindOfDocumentIsWrittenValidAndReadsBackItsFigures)
{
    // Each case stores a customer and a document, exports it, validates the written file in three
    // ways and compares chosen XPath texts with the expected ones. The cases share one database,
    // so the progressive climbs by one per case.
    const struct
    {
        // Used by SCOPED_TRACE, so a failing expectation names the case it belongs to.
        const char* nome;
        // Settings applied on top of kImpostazioniBase for this case only. An empty string means
        // the base settings alone.
        QString impostazioni;
        Cliente cliente;
        // Stored totals the export reads and checks. In the professional case IMPORTOTOTALE 1268.8
        // is 1040 + 228.8, and IMPORTO 1068.8 is that total less the 200 ritenuta, which is 20 %
        // of 100 % of the 1000 of services.
        QVariantMap campi;
        // Quantity times amount gives PrezzoTotale: 2 × 250 = 500.00 in the first case. In the
        // last case PrezzoUnitario keeps 12.345 while ImponibileImporto is brought to 12.35.
        QList<Riga> righe;
        // Pairs of XPath and expected text, with several matches joined by "|" and no match as "".
        // In the agent case 23 % on 50 % of 1000 is 115.00 and 6.75 % on 50 % is 33.75, so
        // ImportoPagamento is 1220 − 115 − 33.75 = 1071.25. In the rounding case 12.35 + 2.72 =
        // 15.07 against a total of 15.06, hence Arrotondamento −0.01.
        QList<std::pair<QString, QString>> attesi;
    } casi[] = {
        {"ordinary 22 %, bank transfer with the IBAN",
         {},
         kAzienda,
         {{"IMPONIBILE", 510.01},
          {"IMPOSTA", 112.2022},
          {"IMPORTOTOTALE", 622.2122},
          {"IMPORTO", 622.2122},
          {"MOD_PAGAMENTO", "Bonifico bancario 30 gg"}},
         {{"Consulenza", 2, 250}, {"Diritti di segreteria", 1, 10.01}},
         {{G + "TipoDocumento", "TD01"},
          {G + "Numero", "101/A"},
          {G + "Data", "2024-03-15"},
          {"/*/FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario", "ABC1234"},
          {"/*/FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdCodice",
           "09876543210"},
          {B + "DatiBeniServizi/DettaglioLinee/PrezzoTotale", "500.00|10.01"},
          {R + "AliquotaIVA", "22.00"},
          {R + "ImponibileImporto", "510.01"},
          {R + "Imposta", "112.20"},
          {G + "ImportoTotaleDocumento", "622.21"},
          {G + "Arrotondamento", ""},
          {B + "DatiPagamento/DettaglioPagamento/ModalitaPagamento", "MP05"},
          {B + "DatiPagamento/DettaglioPagamento/ImportoPagamento", "622.21"},
          {B + "DatiPagamento/DettaglioPagamento/IBAN", "IT60X0542811101000000123456"}}},
        {"flat rate: N2.2 with its reference, exempt Rivalsa TC22, stamp duty, a consumer",
         QStringLiteral("REGIME_FISCALE = 'RF19', RIVALSAESENTEIVA = 1"),
         {"", "RSSMRA80A01H501U", "IT", "", "", "00184"},
         {{"IMPOSTAPERC", "Esente"},
          {"NATURA", "N2.2"},
          {"LEGGEESENZIONE", "Operazione in franchigia art. 1 c. 54-89 L. 190/2014"},
          {"RIVALSACK", 1},
          {"RIVALSAPERC", 4},
          {"RIVALSAVATOT", 40.0},
          {"IMPONIBILE", 1000.0},
          {"IMPOSTA", 0.0},
          {"IMPORTOTOTALE", 1000.0},
          {"IMPORTO", 1000.0},
          {"BOLLOCK", 1},
          {"MOD_PAGAMENTO", "Contanti"}},
         {{"Sviluppo sito web", 1, 1000}},
         {{"/*/FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/RegimeFiscale", "RF19"},
          {"/*/FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario", "0000000"},
          {"/*/FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/CodiceFiscale",
           "RSSMRA80A01H501U"},
          {G + "DatiBollo/BolloVirtuale", "SI"},
          {G + "DatiBollo/ImportoBollo", "2.00"},
          {G + "DatiCassaPrevidenziale/TipoCassa", "TC22"},
          {G + "DatiCassaPrevidenziale/AlCassa", "4.00"},
          {G + "DatiCassaPrevidenziale/ImportoContributoCassa", "40.00"},
          {G + "DatiCassaPrevidenziale/AliquotaIVA", "0.00"},
          {G + "DatiCassaPrevidenziale/Natura", "N2.2"},
          {B + "DatiBeniServizi/DettaglioLinee/Natura", "N2.2"},
          {R + "Natura", "N2.2"},
          {R + "ImponibileImporto", "1040.00"},
          {R + "Imposta", "0.00"},
          {R + "RiferimentoNormativo", "Operazione in franchigia art. 1 c. 54-89 L. 190/2014"},
          {G + "ImportoTotaleDocumento", "1040.00"},
          {B + "DatiPagamento/DettaglioPagamento/ModalitaPagamento", "MP01"},
          {B + "DatiPagamento/DettaglioPagamento/ImportoPagamento", "1040.00"},
          {B + "DatiPagamento/DettaglioPagamento/IBAN", ""}}},
        {"professional: Rivalsa 4 % subject to VAT, ritenuta 20 % RT01, delivery by PEC",
         {},
         {"09876543210", "", "IT", "", "cliente@pec.example.it", "00184"},
         {{"RIVALSACK", 1},
          {"RIVALSAPERC", 4},
          {"RIVALSAVATOT", 40.0},
          {"IMPONIBILE", 1040.0},
          {"IMPOSTA", 228.8},
          {"RITENUTAACCCK", 1},
          {"RITENUTAACCPERC", 20},
          {"RITENUTAACCSUL", 100},
          {"RITENUTATOTALE", 200.0},
          {"IMPORTOTOTALE", 1268.8},
          {"IMPORTO", 1068.8},
          {"MOD_PAGAMENTO", "Ri.Ba. 30/60gg"}},
         {{"Parere legale", 1, 1000}},
         {{"/*/FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario", "0000000"},
          {"/*/FatturaElettronicaHeader/DatiTrasmissione/PECDestinatario", "cliente@pec.example.it"},
          {G + "DatiRitenuta/TipoRitenuta", "RT01"},
          {G + "DatiRitenuta/ImportoRitenuta", "200.00"},
          {G + "DatiRitenuta/AliquotaRitenuta", "20.00"},
          {G + "DatiRitenuta/CausalePagamento", "A"},
          {G + "DatiCassaPrevidenziale/ImportoContributoCassa", "40.00"},
          {G + "DatiCassaPrevidenziale/ImponibileCassa", "1000.00"},
          {G + "DatiCassaPrevidenziale/AliquotaIVA", "22.00"},
          {G + "DatiCassaPrevidenziale/Natura", ""},
          {B + "DatiBeniServizi/DettaglioLinee/Ritenuta", "SI"},
          {R + "ImponibileImporto", "1040.00"},
          {R + "Imposta", "228.80"},
          {G + "ImportoTotaleDocumento", "1268.80"},
          {B + "DatiPagamento/DettaglioPagamento/ModalitaPagamento", "MP12"},
          {B + "DatiPagamento/DettaglioPagamento/ImportoPagamento", "1068.80"}}},
        {"agent: ritenuta 23 % on 50 % RT02 and Enasarco RT04",
         QStringLiteral("TIPO_RITENUTA = 'RT02'"),
         kAzienda,
         {{"IMPONIBILE", 1000.0},
          {"IMPOSTA", 220.0},
          {"RITENUTAACCCK", 1},
          {"RITENUTAACCPERC", 23},
          {"RITENUTAACCSUL", 50},
          {"RITENUTATOTALE", 115.0},
          {"TRATTENUTACK", 1},
          {"TRATTENUTPERC", 6.75},
          {"TRATTENUTASUL", 50.0},
          {"TRATTENUTATOTALE", 33.75},
          {"IMPORTOTOTALE", 1220.0},
          {"IMPORTO", 1071.25},
          {"MOD_PAGAMENTO", "Rimessa Diretta"}},
         {{"Provvigioni", 2, 500}},
         {{G + "DatiRitenuta/TipoRitenuta", "RT02|RT04"},
          {G + "DatiRitenuta/ImportoRitenuta", "115.00|33.75"},
          {G + "DatiRitenuta/AliquotaRitenuta", "23.00|6.75"},
          {R + "ImponibileImporto", "1000.00"},
          {G + "ImportoTotaleDocumento", "1220.00"},
          {B + "DatiPagamento/DettaglioPagamento/ImportoPagamento", "1071.25"}}},
        {"credit note TD04 with positive amounts",
         {},
         kAzienda,
         {{"TIPODOC", 4},
          {"IMPONIBILE", -100.0},
          {"IMPOSTA", -22.0},
          {"IMPORTOTOTALE", -122.0},
          {"IMPORTO", -122.0}},
         {{"Storno consulenza", 1, 100}},
         {{G + "TipoDocumento", "TD04"},
          {B + "DatiBeniServizi/DettaglioLinee/PrezzoTotale", "100.00"},
          {R + "ImponibileImporto", "100.00"},
          {R + "Imposta", "22.00"},
          {G + "ImportoTotaleDocumento", "122.00"}}},
        {"profession mode: the Parcella is TD06",
         QStringLiteral("TIPODOC = 1"),
         kAzienda,
         {{"IMPONIBILE", 500.0}, {"IMPOSTA", 110.0}, {"IMPORTOTOTALE", 610.0}, {"IMPORTO", 610.0}},
         {{"Prestazione professionale", 1, 500}},
         {{G + "TipoDocumento", "TD06"}, {G + "ImportoTotaleDocumento", "610.00"}}},
        {"customer abroad: XXXXXXX, its country, no Italian postcode or province",
         {},
         {"12345678901", "", "NL", "", "", "1012A"},
         {{"IMPOSTAPERC", "Esente"},
          {"NATURA", "N2.1"},
          {"LEGGEESENZIONE", "Art. 7-ter D.P.R. 633/72"},
          {"IMPONIBILE", 800.0},
          {"IMPOSTA", 0.0},
          {"IMPORTOTOTALE", 800.0},
          {"IMPORTO", 800.0}},
         {{"Traduzione tecnica – “manuale” d’uso", 1, 800}},
         {{"/*/FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario", "XXXXXXX"},
          {"/*/FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdPaese", "NL"},
          {"/*/FatturaElettronicaHeader/CessionarioCommittente/Sede/CAP", "00000"},
          {"/*/FatturaElettronicaHeader/CessionarioCommittente/Sede/Provincia", ""},
          {"/*/FatturaElettronicaHeader/CessionarioCommittente/Sede/Nazione", "NL"},
          {B + "DatiBeniServizi/DettaglioLinee/Descrizione", "Traduzione tecnica - \"manuale\" d'uso"},
          {R + "Natura", "N2.1"},
          {G + "ImportoTotaleDocumento", "800.00"}}},
        {"the fourth decimal decides: 12.345 is 12.35, and the printed total a cent below its parts",
         {},
         kAzienda,
         {{"IMPONIBILE", 12.345}, {"IMPOSTA", 2.7159}, {"IMPORTOTOTALE", 15.0609}, {"IMPORTO", 15.0609}},
         {{"Fotocopie", 1, 12.345}},
         {{B + "DatiBeniServizi/DettaglioLinee/PrezzoUnitario", "12.345"},
          {B + "DatiBeniServizi/DettaglioLinee/PrezzoTotale", "12.345"},
          {R + "ImponibileImporto", "12.35"},
          {R + "Imposta", "2.72"},
          {G + "ImportoTotaleDocumento", "15.06"},
          {G + "Arrotondamento", "-0.01"}}},
    };
    // Counts the successful exports. Each takes the next progressive from 1, which also gives the
    // expected file name and ProgressivoInvio.
    int atteso = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // The base settings are rewritten before each case; without this, an earlier case's
        // overrides such as RF19 or TIPODOC = 1 would carry over.
        ASSERT_TRUE(SqlDiretto::impostazioni(dm(), kImpostazioniBase));
        if (!c.impostazioni.isEmpty()) {
            ASSERT_TRUE(SqlDiretto::impostazioni(dm(), c.impostazioni));
        }
        const QString rnd = documento(c.cliente, c.campi, c.righe);
        // A fresh folder per case, so the file listing must hold exactly this case's file.
        QTemporaryDir cartella;
        const fatturapa::EsitoEsportazione esito = fatturapa::esporta(dm(), rnd, cartella.path());
        ASSERT_TRUE(esito.riuscito) << esito.messaggio.toStdString();
        ++atteso;
        const QString nome =
            QStringLiteral("IT%1_%2.xml").arg(kPivaAzienda).arg(atteso, 5, 10, QLatin1Char('0'));
        EXPECT_EQ(esito.percorso, QDir(cartella.path()).filePath(nome));
        EXPECT_EQ(QDir(cartella.path()).entryList(QDir::Files), QStringList{nome});
        EXPECT_EQ(progressivo(), atteso);

        const Lettura lettura(esito.percorso);
        // Both in-process checks must find nothing, and xmllint must exit 0 on the same file.
        EXPECT_EQ(fatturapa::erroreSchema(lettura.xml()), std::nullopt);
        EXPECT_EQ(fatturapa::erroreAritmetico(lettura.xml()), std::nullopt);
        QString uscita;
        EXPECT_EQ(xmllint(esito.percorso, &uscita), 0) << uscita.toStdString();
        // Five digits padded with zeros: the third case expects "00003".
        EXPECT_EQ(lettura("/*/FatturaElettronicaHeader/DatiTrasmissione/ProgressivoInvio"),
                  QString::number(atteso).rightJustified(5, QLatin1Char('0')));
        for (const auto& [percorso, valore] : c.attesi)
            EXPECT_EQ(lettura(percorso), valore) << percorso.toStdString();
    }
}

// The progressive starts at 41. Every refusal must leave it there and write nothing, so the one
// good export at the end gets 42.
TEST_F(FatturaPA, RefusedDocumentWritesNoFileAndKeepsTheProgressive)
{
    ASSERT_TRUE(
        SqlDiretto::impostazioni(dm(), kImpostazioniBase + QStringLiteral(", PROGRESSIVO_INVIO = 41")));
    // Consistent totals: 22 % of 100 is 22, and 100 + 22 = 122.
    const QVariantMap totali{
        {"IMPONIBILE", 100.0}, {"IMPOSTA", 22.0}, {"IMPORTOTOTALE", 122.0}, {"IMPORTO", 122.0}};
    // Adds the consistent totals to a case's fields, without replacing the ones the case sets on
    // purpose.
    auto con = [&](QVariantMap campi) {
        for (auto it = totali.cbegin(); it != totali.cend(); ++it)
            if (!campi.contains(it.key()))
                campi.insert(it.key(), it.value());
        return campi;
    };
    const QList<Riga> righe{{"Consulenza", 1, 100}};
    const struct
    {
        const char* nome;
        Cliente cliente;
        // In the two arithmetic cases one figure disagrees: IMPORTOTOTALE 150 against 122, or
        // IMPOSTA 20 against 22 % of 100.
        QVariantMap campi;
        // A fragment the refusal message must contain. It is read as UTF-8 because of characters
        // such as "né" and «».
        const char* messaggio;
    } casi[] = {
        {"customer without partita IVA and codice fiscale",
         {"", "", "IT", "ABC1234", "", "00184"},
         con({}),
         "Il cliente non ha né partita IVA né codice fiscale"},
        {"business customer without recipient code or PEC",
         {"09876543210", "", "IT", "", "", "00184"},
         con({}),
         "né il codice destinatario né la PEC"},
        {"a PEC the schema refuses",
         {"09876543210", "", "IT", "", "non è una pec", "00184"},
         con({}),
         "PEC del cliente"},
        {"exempt without its nature", kAzienda,
         con({{"IMPOSTAPERC", "Esente"}, {"IMPOSTA", 0.0}, {"IMPORTOTOTALE", 100.0}, {"IMPORTO", 100.0}}),
         "natura dell'esenzione"},
        {"totals not recalculated after a change", kAzienda, con({{"IMPORTOTOTALE", 150.0}}),
         "ImportoTotaleDocumento"},
        {"a tax that is not the taxable amount times the rate", kAzienda,
         con({{"IMPOSTA", 20.0}, {"IMPORTOTOTALE", 120.0}}), "Imposta"},
        {"a quotation", kAzienda, con({{"TIPODOC", 3}}), "Solo le fatture e le note di credito"},
        {"a payment method without a code", kAzienda, con({{"MOD_PAGAMENTO", "Baratto"}}), "«Baratto»"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each refused document stays in the database under its own key, but none of them reaches
        // a file.
        const QString rnd = documento(c.cliente, c.campi, righe);
        QTemporaryDir cartella;
        // Records the messages shown. This overload of esporta receives it, and the refusal must
        // be shown exactly once, word for word.
        ScriptedDialogs dialogs;
        const fatturapa::EsitoEsportazione esito = fatturapa::esporta(dm(), dialogs, rnd, cartella.path());
        EXPECT_FALSE(esito.riuscito);
        EXPECT_TRUE(esito.messaggio.contains(QString::fromUtf8(c.messaggio)))
            << esito.messaggio.toStdString();
        EXPECT_EQ(dialogs.shown(), QStringList{esito.messaggio});
        // Hidden and system entries are listed too, so no partial or temporary file may remain.
        EXPECT_TRUE(QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
        EXPECT_EQ(progressivo(), 41);
    }
    // The next good export takes the next number.
    const QString rnd = documento(kAzienda, totali, righe);
    QTemporaryDir cartella;
    const auto esito = fatturapa::esporta(dm(), rnd, cartella.path());
    ASSERT_TRUE(esito.riuscito) << esito.messaggio.toStdString();
    // 41 plus the one successful export.
    EXPECT_TRUE(esito.percorso.endsWith(QStringLiteral("IT01234567890_00042.xml")));
    EXPECT_EQ(progressivo(), 42);
}

// The settings row changes under the shared dataset; the next save of the settings must still find it.
TEST_F(FatturaPA, SettingsDatasetSeesTheNewProgressive)
{
    const QString rnd =
        documento(kAzienda, {{"IMPONIBILE", 100.0}, {"IMPOSTA", 22.0}, {"IMPORTOTOTALE", 122.0}},
                  {{"Consulenza", 1, 100}});
    QTemporaryDir cartella;
    ASSERT_TRUE(fatturapa::esporta(dm(), rnd, cartella.path()).riuscito);
    // Positions the shared settings dataset on its row after the export changed that row.
    ASSERT_TRUE(dm().TOpzioni.first());
    // The dataset already reads the progressive the export stored.
    EXPECT_EQ(dm().TOpzioni.value(QStringLiteral("PROGRESSIVO_INVIO")).toInt(), 1);
    dm().TOpzioni.setValue(QStringLiteral("IBAN"), QStringLiteral("IT60X0542811101000000123456"));
    // Posting an edit to another field must not fail because the row changed underneath.
    EXPECT_NO_THROW(dm().TOpzioni.post());
}

TEST_F(FatturaPA, ExistingFileOfTheSameNameIsNeitherOverwrittenNorCounted)
{
    const QString rnd =
        documento(kAzienda, {{"IMPONIBILE", 100.0}, {"IMPOSTA", 22.0}, {"IMPORTOTOTALE", 122.0}},
                  {{"Consulenza", 1, 100}});
    QTemporaryDir cartella;
    // The name the first export would take with the progressive at 0.
    const QString esistente = QDir(cartella.path()).filePath(QStringLiteral("IT01234567890_00001.xml"));
    {
        QFile f(esistente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("inviata");
    }
    const auto esito = fatturapa::esporta(dm(), rnd, cartella.path());
    EXPECT_FALSE(esito.riuscito);
    // The refusal leaves the existing content untouched and does not advance the progressive.
    EXPECT_TRUE(esito.messaggio.contains(QStringLiteral("esiste già")));
    QFile f(esistente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("inviata"));
    EXPECT_EQ(progressivo(), 0);
}

// Our validation and xmllint's judge the same files the same way: a good one both pass, a bad one both
// refuse.
TEST_F(FatturaPA, InProcessValidationAgreesWithXmllint)
{
    // The comparison needs the executable; without it the test stops here.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        << "xmllint (libxml2-utils) is needed";
    QTemporaryDir cartella;
    // The valid case and two faults the schema refuses: a PEC without "@" and a country code
    // containing a digit.
    const struct
    {
        const char* nome;
        Cliente cliente;
        bool valido;
    } casi[] = {
        {"valid", kAzienda, true},
        {"bad PEC", {"09876543210", "", "IT", "", "pec senza chiocciola", "00184"}, false},
        {"bad country", {"12345678901", "", "I1", "", "", "00184"}, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString rnd =
            documento(c.cliente, {{"IMPONIBILE", 100.0}, {"IMPOSTA", 22.0}, {"IMPORTOTOTALE", 122.0}},
                      {{"Consulenza", 1, 100}});
        // leggiDocumento reads through a started transaction.
        db::Transaction t(dm().Database);
        t.start();
        const auto letto = fatturapa::leggiDocumento(t, rnd);
        ASSERT_TRUE(letto.has_value());
        // The XML is built directly rather than exported. The bad PEC and country therefore reach
        // the file with no error from the builder, and both validators get to judge them.
        const fatturapa::FileFattura file = fatturapa::costruisciFattura(*letto, 7);
        ASSERT_TRUE(file.errore.isEmpty()) << file.errore.toStdString();
        const QString percorso = cartella.filePath(QString::fromLatin1(c.nome) + QStringLiteral(".xml"));
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.xml);
        f.close();
        // nullopt means valid. Our verdict and xmllint's exit code must each match valido.
        const auto nostro = fatturapa::erroreSchema(file.xml);
        QString uscita;
        const int codice = xmllint(percorso, &uscita);
        EXPECT_EQ(!nostro.has_value(), c.valido) << nostro.value_or(QString()).toStdString();
        EXPECT_EQ(codice == 0, c.valido) << uscita.toStdString();
    }
}

// Amounts are brought to the cent half away from zero: 12.345 gives 1235, −12.345 gives −1235, and
// 1.005 gives 101 although the double nearest 1.005 lies just below it.
TEST(Importi, StoredAmountsReachTheCentHalfAwayFromZeroAfterTheFourDecimals)
{
    const struct
    {
        double valore;
        qint64 centesimi;
    } casi[] = {{12.345, 1235}, {-12.345, -1235}, {1.005, 101},    {2.2022, 220},
                {0.125, 13},    {-0.125, -13},    {15.0649, 1506}, {0.00005, 0},
                {0.00015, 0},   {122.0, 12200},   {9.1899995, 919}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore);
        EXPECT_EQ(fatturapa::centesimi(c.valore), c.centesimi);
    }
    // Cents printed with two decimals and the sign: −5 is "−0.05".
    EXPECT_EQ(fatturapa::testoImporto(-5), QStringLiteral("-0.05"));
    // Values with six implied decimals, with trailing zeros dropped down to two places: 123450000
    // is "123.45" and 12345600 is "12.3456".
    EXPECT_EQ(fatturapa::testoDecimale(123450000, 6), QStringLiteral("123.45"));
    EXPECT_EQ(fatturapa::testoDecimale(12345600, 6), QStringLiteral("12.3456"));
    // A comma is accepted as the decimal point and the rate comes back in hundredths: "10,5" is
    // 1050. "Esente" and a rate above 100 give nullopt.
    EXPECT_EQ(fatturapa::leggiAliquota(QStringLiteral("10,5")), 1050);
    EXPECT_EQ(fatturapa::leggiAliquota(QStringLiteral("Esente")), std::nullopt);
    EXPECT_EQ(fatturapa::leggiAliquota(QStringLiteral("101")), std::nullopt);
}

// Free payment texts map to codes: "Contrassegno" is MP01 although it contains "assegno", "Assegno
// circolare" is MP03 against plain "Assegno" MP02, and "Ridotto" gets no code although it begins
// with "Rid".
TEST(ModalitaPagamento, SeededMethodsAndCommonWordsHaveTheirCode)
{
    const struct
    {
        const char* testo;
        const char* codice;
    } casi[] = {{"Carta di Credito", "MP08"},
                {"Contanti", "MP01"},
                {"Contrassegno", "MP01"},
                {"Ri.Ba. 30/60gg", "MP12"},
                {"Ri.Ba. 60/90gg", "MP12"},
                {"Rimessa Diretta", "MP05"},
                {"Bonifico bancario", "MP05"},
                {"Assegno circolare", "MP03"},
                {"Assegno", "MP02"},
                {"RID", "MP09"},
                {"Bollettino postale", "MP07"},
                {"PagoPA", "MP23"},
                {"Baratto", ""},
                {"Ridotto", ""}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(fatturapa::codiceModalitaPagamento(QString::fromUtf8(c.testo)),
                  QString::fromLatin1(c.codice));
    }
}

// testoLatino turns € into "EUR", newline and tab into spaces, curly quotes into straight ones and
// the dash into "-", while keeping "à". testoAscii also drops accents. Lengths are cut to the
// limit, and 450 characters split at 200 give three pieces.
TEST(Testi, SchemaCharactersAndLengths)
{
    EXPECT_EQ(fatturapa::testoLatino(QStringLiteral("Prezzo 10 €\n“netto”\t– città"), 100),
              QStringLiteral("Prezzo 10 EUR \"netto\" - città"));
    EXPECT_EQ(fatturapa::testoAscii(QStringLiteral("Città Perù"), 100), QStringLiteral("Citta Peru"));
    EXPECT_EQ(fatturapa::testoLatino(QString(300, QLatin1Char('x')), 80).size(), 80);
    EXPECT_EQ(fatturapa::pezziLatini(QString(450, QLatin1Char('y')), 200).size(), 3);
}
