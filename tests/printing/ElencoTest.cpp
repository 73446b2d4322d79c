// The three list reports on a real program folder, read back from their PDFs: the filter lines and the
// kinds line, the rows of the list as it is filtered and sorted, the positions of the templates, the cut
// of a long customer note, the title band on page 1 only with the page counter, and empty lists.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "db/Dataset.h"
#include "report/Fonts.h"
#include "report/PageItem.h"
#include "report/PreparedReport.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"

#include "app/UDM.h"
#include "printing/Anteprima.h"
#include "printing/ElencoReport.h"

#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"
#include "support/StampaQt.h"

namespace {

// Allowed horizontal gap, in mm, between a text's edge in the PDF and where it is expected.
constexpr double kTolleranza = 0.5; // mm
// Carlito's glyph boxes start up to 0.7 mm below the top of their line.
constexpr double kTolleranzaAlto = 0.8; // mm

// A dataset filter for the whole of 2013, with the dates written as dd/mm/yyyy strings.
const QString kPeriodo2013 = QStringLiteral("DATA >= '01/01/2013' AND DATA <= '31/12/2013'");

//! Answers the first modal window that opens by closing it, after noting what it was. It works from the
//! event loop of that window, so nothing happens when none opens.
class ChiudiModale
{
public:
    ChiudiModale()
    {
        // An interval of 0 fires on every pass of any event loop, including the nested loop of a
        // modal exec. That is how the lambda sees the dialog once it is active. Until then each
        // tick returns at once.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modale = QApplication::activeModalWidget();
            if (!modale)
                return;
            m_aperta = modale;
            // Only a PreviewDialog records a page count. Any other modal window leaves m_pagine at
            // -1, so apertaUna stays false for it.
            if (auto* anteprima = qobject_cast<report::PreviewDialog*>(modale))
                m_pagine = anteprima->pageCount();
            // Stopping before closing makes sure only the first modal window is handled.
            m_timer.stop();
            modale->close();
        });
        m_timer.start();
    }

    //! The window that opened (nullptr when none did, or when it has been deleted since).
    const QPointer<QWidget>& aperta() const { return m_aperta; }
    // True only when a preview was seen, not when any modal window was.
    bool apertaUna() const { return m_pagine >= 0; }
    int pagine() const { return m_pagine; }

private:
    QTimer m_timer;
    // QPointer turns null when the widget is deleted; the preview test relies on this to check the
    // dialog was freed.
    QPointer<QWidget> m_aperta;
    int m_pagine = -1;
};

class Elenchi : public testing::Test
{
protected:
    static void SetUpTestSuite() { report::installFontSubstitutions(); }

    // Each test gets a fresh data module over the temporary program folder. Members are destroyed
    // in reverse order, so m_dm goes before m_folder.
    void SetUp() override { m_dm = m_folder.startDataModule(); }

    void TearDown() override
    {
        // Any error box the code showed through the scripted dialogs fails the test.
        EXPECT_TRUE(m_dialogs.errors().isEmpty()) << m_dialogs.errors().join('\n').toStdString();
    }

    void documento(int numero, int tipo, const QString& ragioneSociale = QStringLiteral("Cliente"),
                   double importo = 0, int saldato = 0, const QString& suffisso = QString(),
                   const QDate& data = QDate(2013, 3, 5)) const
    {
        db::Dataset& f = m_dm->TFatture;
        f.append();
        // The key joins kind, number and suffix: kind 2, number 12, suffix "/B" gives "R2-12/B".
        // Rows that differ in any of the three get different keys.
        f.setValue(QStringLiteral("RND"), QStringLiteral("R%1-%2%3").arg(tipo).arg(numero).arg(suffisso));
        f.setValue(QStringLiteral("NUMERO"), numero);
        f.setValue(QStringLiteral("SUFFISSO"), suffisso);
        f.setValue(QStringLiteral("TIPODOC"), tipo);
        f.setValue(QStringLiteral("DATA"), data);
        f.setValue(QStringLiteral("RAGIONE_SOCIALE"), ragioneSociale);
        f.setValue(QStringLiteral("IMPORTO"), importo);
        f.setValue(QStringLiteral("SALDATO"), saldato);
        // The default date falls inside the 2013 period, so documents are shown unless a test
        // passes another date.
        f.setValue(QStringLiteral("IMPOSTAPERC"), QStringLiteral("22"));
        f.post();
    }

    void cliente(const QVariantMap& campi) const
    {
        db::Dataset& c = m_dm->TClienti;
        c.append();
        // Each map entry is written to the column of the same name.
        for (auto it = campi.cbegin(); it != campi.cend(); ++it)
            c.setValue(it.key(), it.value());
        c.post();
    }

    void articolo(const QString& codice, const QString& descrizione, double prezzo) const
    {
        db::Dataset& a = m_dm->TArticoli;
        a.append();
        a.setValue(QStringLiteral("CODICE"), codice);
        a.setValue(QStringLiteral("DESCRIZIONE"), descrizione);
        a.setValue(QStringLiteral("PREZZO"), prezzo);
        a.post();
    }

    //! The document list as the Documenti page leaves it: the filter of a period and kinds, sorted by
    //! number and suffix, descending in text order.
    void mostraDocumenti(const QString& filtro) const
    {
        m_dm->TFatture.refresh();
        m_dm->TFatture.setFilter(filtro);
        m_dm->TFatture.setFiltered(true);
        // NUMEROSUFF sorts as text, so in descending order "9" comes before "2/A", which comes
        // before "10".
        m_dm->TFatture.sort({{QStringLiteral("NUMEROSUFF"), Qt::DescendingOrder}});
    }

    PdfText pdf(const report::Report& elenco, const QString& nome = QStringLiteral("elenco.pdf")) const
    {
        const QString percorso = m_pdfs.filePath(nome);
        // Every call with the default name overwrites the same file in the temporary folder.
        elenco.exportPdf(percorso);
        return PdfText(percorso);
    }

    //! A filter of the search group with every kind ticked and the year 2013.
    static FiltroDocumenti filtro2013()
    {
        // The five kind flags keep their defaults, which the kind tests show to be ticked.
        FiltroDocumenti f;
        f.nomeFattura = QStringLiteral("Fattura");
        f.nomeProforma = QStringLiteral("Fattura proforma");
        f.dal = QDate(2013, 1, 1);
        f.al = QDate(2013, 12, 31);
        return f;
    }

    TempProgramFolder m_folder;
    std::unique_ptr<TDM> m_dm;
    ScriptedDialogs m_dialogs;
    QTemporaryDir m_pdfs;
};

//! A text expected at a place on page 1: its left edge, its centre or its right edge, and its top (mm). Of
//! several places showing the same text, the one nearest that top is taken.
struct Posto
{
    const char* testo;
    enum Lato { Sinistra, Centro, Destra } lato;
    double x;
    double top;
};

void controllaPosti(const PdfText& pdf, const QList<Posto>& posti)
{
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    for (const Posto& p : posti) {
        SCOPED_TRACE(p.testo);
        // Only page 1 is searched. A text found several times is resolved by the top nearest the
        // expected one, so a word repeated in a heading and a row can be told apart.
        const QList<QRectF> trovati = pdf.findMm(QString::fromUtf8(p.testo), 1);
        ASSERT_FALSE(trovati.isEmpty());
        const QRectF* box = &trovati.first();
        for (const QRectF& altro : trovati) {
            // The box whose top lies closest to p.top is chosen, and its left edge, centre or
            // right edge is compared according to lato.
            if (std::abs(altro.top() - p.top) < std::abs(box->top() - p.top))
                box = &altro;
        }
        const double x = p.lato == Posto::Sinistra ? box->left()
                         : p.lato == Posto::Centro ? box->center().x()
                                                   : box->right();
        EXPECT_NEAR(x, p.x, kTolleranza);
        EXPECT_NEAR(box->top(), p.top, kTolleranzaAlto);
    }
}

//! The words of a page whose text is one of \a testi, in reading order.
QStringList trovati(const PdfText& pdf, const QStringList& testi, int pagina = 0)
{
    // Each word is matched whole, so an entry with a space in it can never be found.
    QStringList r;
    for (const PdfText::Word& w : pdf.words(pagina)) {
        if (testi.contains(w.text))
            r << w.text;
    }
    return r;
}

//! The laid-out items of a page with \a nome as object name.
QList<report::PageItem> oggetti(const report::PreparedReport& pagine, int pagina, const QString& nome)
{
    QList<report::PageItem> r;
    // Callers count pages from 1; at takes a 0-based index. Names are compared regardless of case.
    for (const report::PageItem& item : pagine.pages.at(size_t(pagina - 1)).items) {
        if (item.objectName.compare(nome, Qt::CaseInsensitive) == 0)
            r << item;
    }
    return r;
}

//! The title of page 1: its text in the centre of the 190 × 9 mm box at the top margin.
void controllaTitolo(const report::PreparedReport& pagine, const QString& atteso)
{
    const auto titolo = oggetti(pagine, 1, QStringLiteral("Titolo"));
    // There must be exactly one Titolo item on page 1, placed at the 10 mm left and top margins.
    ASSERT_EQ(titolo.size(), 1);
    EXPECT_EQ(titolo[0].rect, QRectF(10.0, 10.0, 190.0, 9.0));
    EXPECT_TRUE(titolo[0].alignment & Qt::AlignHCenter);
    // text is only dereferenced after checking that it is set.
    ASSERT_TRUE(titolo[0].text);
    EXPECT_EQ(titolo[0].text->text(), atteso);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Variables

TEST(TipoDocFilter, TicksInTheOrderOfTheLineEachAfterTheFirstWithItsSeparator)
{
    // Kinds print in the order fattura, proforma, preventivo, ricevuta, nota di credito, which
    // differs from the field order. All five ticked gives "Tutti" and none gives "". Every kind
    // after the first carries ", " even when the first is unticked, hence the leading comma in
    // "solo il tipo 1".
    const struct
    {
        const char* caso;
        bool fattura, proforma, ricevuta, preventivo, notaCredito;
        const char* atteso;
    } casi[] = {
        {"tutti", true, true, true, true, true, "Tutti"},
        {"nessuno", false, false, false, false, false, ""},
        {"solo il tipo 0", true, false, false, false, false, "Fattura"},
        {"solo il tipo 1", false, true, false, false, false, ", Fattura proforma"},
        {"preventivo e ricevuta", false, false, true, true, false, ", Preventivo, Ricevuta"},
        {"tutti tranne il tipo 0", false, true, true, true, true,
         ", Fattura proforma, Preventivo, Ricevuta, Nota credito"},
        {"tutti tranne la nota di credito", true, true, true, true, false,
         "Fattura, Fattura proforma, Preventivo, Ricevuta"},
        {"tipo 0 e nota di credito", true, false, false, false, true, "Fattura, Nota credito"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        FiltroDocumenti f;
        f.nomeFattura = QStringLiteral("Fattura");
        f.nomeProforma = QStringLiteral("Fattura proforma");
        f.fattura = c.fattura;
        f.proforma = c.proforma;
        f.ricevuta = c.ricevuta;
        f.preventivo = c.preventivo;
        f.notaCredito = c.notaCredito;
        EXPECT_EQ(TipoDocFilter(f), QString::fromUtf8(c.atteso));
    }
}

TEST(TipoDocFilter, KindsZeroAndOneCarryTheCaptionsOfTheirBoxes)
{
    FiltroDocumenti f;
    f.nomeFattura = QStringLiteral("Parcella");
    f.nomeProforma = QStringLiteral("Parcella proforma");
    // The other three kinds default to ticked, so they are turned off to leave only kinds 0 and 1.
    f.preventivo = f.ricevuta = f.notaCredito = false;
    EXPECT_EQ(TipoDocFilter(f), QStringLiteral("Parcella, Parcella proforma"));
    f.proforma = false;
    EXPECT_EQ(TipoDocFilter(f), QStringLiteral("Parcella"));
}

TEST_F(Elenchi, DocumentListPrintsItsFilterLines)
{
    // A single estimate keeps the list from being empty, because an empty list yields no report.
    documento(1, 3);
    mostraDocumenti(kPeriodo2013);
    const struct
    {
        const char* caso;
        bool soloPreventivoRicevuta;
        const char* ricerca;
        const char* tipi;
        const char* filtroStampato;
    } casi[] = {
        {"preventivo e ricevuta", true, "rossi", "Tipo documento: , Preventivo, Ricevuta",
         "Elenco Filtrato per: rossi"},
        {"tutti, senza ricerca", false, "", "Tipo documento: Tutti", "Elenco Filtrato per:"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        FiltroDocumenti f = filtro2013();
        f.ricerca = QString::fromUtf8(c.ricerca);
        if (c.soloPreventivoRicevuta)
            f.fattura = f.proforma = f.notaCredito = false;
        const auto elenco = preparaElencoDocumenti(*m_dm, f);
        ASSERT_TRUE(elenco);
        const PdfText testo = pdf(*elenco);
        ASSERT_TRUE(testo.ok()) << testo.error().toStdString();
        const QString pagina = testo.pageText(1);
        // The check reads the lines in page order: search, period, kinds, then the column
        // headings. The kinds line keeps its leading comma when the first kind is unticked.
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(c.filtroStampato) +
                                    QStringLiteral(" Periodo: Dal 01/01/2013 al 31/12/2013 ") +
                                    QString::fromUtf8(c.tipi) + QStringLiteral(" Numero Tipo Data")))
            << pagina.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Rows

TEST_F(Elenchi, FilteredDocumentListPrintsOnlyWhatItShowsInItsOrder)
{
    documento(10, 4, QStringLiteral("Alfa"), -1234.5, 1);
    documento(9, 2, QStringLiteral("Beta"), 20);
    documento(2, 4, QStringLiteral("Gamma"), 7, 0, QStringLiteral("/A"));
    documento(5, 0, QStringLiteral("Escluso"));
    // The kind-0 document and the one dated 2012 fall outside the dataset filter below.
    documento(6, 4, QStringLiteral("Anno prima"), 0, 0, QString(), QDate(2012, 12, 31));
    mostraDocumenti(kPeriodo2013 + QStringLiteral(" AND (  TIPODOC = 2 OR  TIPODOC = 4 ) "));
    ASSERT_EQ(m_dm->TFatture.count(), 3);

    FiltroDocumenti f = filtro2013();
    f.fattura = f.proforma = f.preventivo = false;
    const auto elenco = preparaElencoDocumenti(*m_dm, f);
    ASSERT_TRUE(elenco);
    const PdfText testo = pdf(*elenco);
    ASSERT_TRUE(testo.ok()) << testo.error().toStdString();
    EXPECT_EQ(testo.pageCount(), 1);
    // Numbers sort as text, descending: 9, 2/A, 10.
    EXPECT_EQ(trovati(testo, {"Alfa", "Beta", "Gamma", "Escluso", "Anno"}),
              QStringList({"Beta", "Gamma", "Alfa"}));
    const QString pagina = testo.pageText(1);
    for (const char* riga :
         {"9 Ricevuta Fiscale 05/03/2013 Beta € 20,00", "2/A Nota di credito 05/03/2013 Gamma € 7,00",
          "10 Nota di credito 05/03/2013 Alfa -€ 1.234,50"}) {
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(riga))) << riga << " in " << pagina.toStdString();
    }

    // The paid box of each row, in the same order: only the paid document is marked.
    const report::PreparedReport pagine = elenco->prepare();
    QList<bool> segnati;
    for (const report::PageItem& box : oggetti(pagine, 1, QStringLiteral("Saldato")))
        segnati << box.checked;
    // Only Alfa, posted with saldato 1 and printed last, is ticked.
    EXPECT_EQ(segnati, QList<bool>({false, false, true}));
}

TEST_F(Elenchi, LongKindAndCustomerNamesMakeTheirRowTaller)
{
    documento(1, 2,
              QStringLiteral("Società Agricola del Fiume Grande e dei Colli Vicini della Valle Bassa e "
                             "Alta Fondo"));
    documento(2, 2, QStringLiteral("Seconda"));
    mostraDocumenti(kPeriodo2013);
    // Sorting by number ascending puts the long name in the first row.
    m_dm->TFatture.sort({{QStringLiteral("NUMERO"), Qt::AscendingOrder}});

    const auto elenco = preparaElencoDocumenti(*m_dm, filtro2013());
    ASSERT_TRUE(elenco);
    const PdfText testo = pdf(*elenco);
    ASSERT_TRUE(testo.ok()) << testo.error().toStdString();
    const auto primo = testo.firstMm(QStringLiteral("Società"));
    const auto ultimo = testo.firstMm(QStringLiteral("Fondo"));
    const auto seconda = testo.firstMm(QStringLiteral("Seconda"));
    ASSERT_TRUE(primo && ultimo && seconda);
    EXPECT_NEAR(primo->top(), 42.0, kTolleranzaAlto);
    EXPECT_GT(ultimo->top(), primo->bottom()) << "the name wraps inside its column";
    // The name column starts at 82 mm (10 + 72) and is 76 mm wide, so its text ends by 158 mm.
    EXPECT_LE(ultimo->right(), 10.0 + 72.0 + 76.0 + kTolleranza);
    EXPECT_GT(seconda->top(), ultimo->bottom()) << "the next row starts below the grown one";
}

// ---------------------------------------------------------------------------------------------------------
// Positions

TEST_F(Elenchi, DocumentTemplateToTheMillimetre)
{
    documento(12, 2, QStringLiteral("Rossi"), 1234.5, 1, QStringLiteral("/B"));
    mostraDocumenti(kPeriodo2013);
    FiltroDocumenti f = filtro2013();
    f.ricerca = QStringLiteral("rossi");
    const auto elenco = preparaElencoDocumenti(*m_dm, f);
    ASSERT_TRUE(elenco);
    // The footer prints today's date in dd/MM/yyyy.
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The margins are 10 mm, the footer's boxes start 1 mm into its 6 mm at the bottom of the page.
    controllaPosti(pdf(*elenco), {
                                     {"Elenco Filtrato per:", Posto::Sinistra, 10.0, 21.0},
                                     {"rossi", Posto::Sinistra, 38.04, 21.0},
                                     {"Periodo:", Posto::Sinistra, 10.0, 25.0},
                                     {"Dal 01/01/2013", Posto::Sinistra, 24.0, 25.0},
                                     {"Tipo documento:", Posto::Sinistra, 10.0, 29.0},
                                     {"Tutti", Posto::Sinistra, 36.0, 29.0},
                                     {"Numero", Posto::Centro, 20.0, 36.76},
                                     {"Tipo", Posto::Centro, 45.35, 36.76},
                                     {"Data", Posto::Centro, 70.9, 36.76},
                                     {"Ragione Sociale", Posto::Sinistra, 82.0, 36.76},
                                     {"Importo", Posto::Centro, 173.0, 36.76},
                                     {"Saldato", Posto::Centro, 194.0, 36.76},
                                     {"12/B", Posto::Sinistra, 10.0, 42.0},
                                     {"Ricevuta Fiscale", Posto::Sinistra, 30.85, 42.0},
                                     {"05/03/2013", Posto::Sinistra, 60.9, 42.0},
                                     {"Rossi", Posto::Sinistra, 82.0, 42.0},
                                     {"€ 1.234,50", Posto::Destra, 187.0, 42.0},
                                     {"1 di 1", Posto::Centro, 105.0, 282.0},
                                     {oggi.toUtf8().constData(), Posto::Sinistra, 175.0, 282.0},
                                 });

    // What the PDF's text does not show: the two lines and the paid box.
    const report::PreparedReport pagine = elenco->prepare();
    controllaTitolo(pagine, QStringLiteral("Elenco Documenti"));
    const auto separatore = oggetti(pagine, 1, QStringLiteral("Separatore"));
    ASSERT_EQ(separatore.size(), 1);
    // A zero height makes the item a horizontal line. The separator spans half the 190 mm width,
    // in grey.
    EXPECT_EQ(separatore[0].rect, QRectF(10.0, 34.97, 95.0, 0.0));
    EXPECT_EQ(separatore[0].color, QColor(192, 192, 192));
    const auto riga = oggetti(pagine, 1, QStringLiteral("Riga"));
    ASSERT_EQ(riga.size(), 1);
    EXPECT_EQ(riga[0].rect, QRectF(10.0, 41.76, 190.0, 0.0));
    EXPECT_EQ(riga[0].color, QColor(Qt::black));
    const auto saldato = oggetti(pagine, 1, QStringLiteral("Saldato"));
    ASSERT_EQ(saldato.size(), 1);
    EXPECT_EQ(saldato[0].kind, report::PageItem::Kind::CheckBox);
    // The 4 mm box starts at 192.53 mm, so its centre is at 194.53 mm, under the "Saldato" heading
    // centred at 194 mm.
    EXPECT_EQ(saldato[0].rect, QRectF(192.53, 42.26, 4.0, 4.0));
    EXPECT_TRUE(saldato[0].frameColor.isValid());
    EXPECT_TRUE(saldato[0].checked);
}

TEST_F(Elenchi, CustomerTemplateToTheMillimetre)
{
    cliente({{"RAGIONE_SOCIALE", "Rossi Mario"},
             {"INDIRIZZO", "Via Roma 1"},
             {"CAP", "00100"},
             {"CITTA", "Roma"},
             {"PROVINCIA", "RM"},
             {"TEL1", "06 1234"},
             {"TEL2", "333 5678"},
             {"FAX", "06 9999"},
             {"EMAIL", "mario@example.com"},
             {"WEB", "www.example.com"},
             {"NOTE", "Cliente storico"}});
    // A customer with only a name, used to check the empty address line.
    cliente({{"RAGIONE_SOCIALE", "Verdi Anna"}});
    const auto elenco = preparaElencoClienti(*m_dm, QStringLiteral("r"));
    ASSERT_TRUE(elenco);
    const PdfText testo = pdf(*elenco);
    // The first block starts under the 20 mm title band, the second 41 mm further down.
    controllaPosti(testo, {
                              {"Elenco Filtrato per:", Posto::Sinistra, 10.0, 23.0},
                              {"r", Posto::Sinistra, 38.04, 23.0},
                              {"Rossi Mario", Posto::Sinistra, 10.0, 30.0},
                              {"Via Roma 1 - 00100 Roma (RM)", Posto::Sinistra, 10.0, 36.0},
                              {"Tel 1:", Posto::Sinistra, 10.0, 42.0},
                              {"06 1234", Posto::Sinistra, 19.0, 42.0},
                              {"Tel 2:", Posto::Sinistra, 52.0, 42.0},
                              {"333 5678", Posto::Sinistra, 61.0, 42.0},
                              {"Fax:", Posto::Sinistra, 94.0, 42.0},
                              {"06 9999", Posto::Sinistra, 103.0, 42.0},
                              {"E-Mail:", Posto::Sinistra, 10.0, 47.0},
                              {"mario@example.com", Posto::Sinistra, 22.0, 47.0},
                              {"Web:", Posto::Sinistra, 10.0, 52.0},
                              {"www.example.com", Posto::Sinistra, 20.0, 52.0},
                              {"Note:", Posto::Sinistra, 10.0, 57.0},
                              {"Cliente storico", Posto::Sinistra, 20.0, 57.0},
                              {"Verdi Anna", Posto::Sinistra, 10.0, 71.0},
                              {"1 di 1", Posto::Centro, 105.0, 282.0},
                          });
    // A customer without an address still prints the separators.
    EXPECT_TRUE(testo.pageText(1).contains(QStringLiteral("Verdi Anna - ()")));

    const report::PreparedReport pagine = elenco->prepare();
    controllaTitolo(pagine, QStringLiteral("Elenco Clienti"));
    const auto nomi = oggetti(pagine, 1, QStringLiteral("RagioneSociale"));
    ASSERT_EQ(nomi.size(), 2);
    EXPECT_EQ(nomi[0].rect, QRectF(10.0, 30.0, 190.0, 5.0));
    // The name sits in a 5 mm grey box across the whole width.
    EXPECT_EQ(nomi[0].fill, QColor(225, 225, 225));
    const auto separatore = oggetti(pagine, 1, QStringLiteral("Separatore"));
    ASSERT_EQ(separatore.size(), 1);
    // The customer separator lies at 28 mm, above the first 30 mm block, and is half-width like in
    // the document list.
    EXPECT_EQ(separatore[0].rect, QRectF(10.0, 28.0, 95.0, 0.0));
}

TEST_F(Elenchi, ArticleTemplateToTheMillimetre)
{
    articolo(QStringLiteral("ART-1"), QStringLiteral("Consulenza"), 1234.5);
    articolo(QStringLiteral("ART-2"), QStringLiteral("Trasferta"), 3);
    const auto elenco = preparaElencoArticoli(*m_dm, QString());
    ASSERT_TRUE(elenco);
    controllaPosti(pdf(*elenco), {
                                     {"Elenco Filtrato per:", Posto::Sinistra, 10.0, 23.0},
                                     {"Codice", Posto::Centro, 26.5, 32.0},
                                     {"Descrizione", Posto::Centro, 107.5, 32.0},
                                     {"Prezzo", Posto::Centro, 186.0, 32.0},
                                     {"ART-1", Posto::Sinistra, 10.0, 38.0},
                                     {"Consulenza", Posto::Sinistra, 45.0, 38.0},
                                     {"€ 1.234,50", Posto::Destra, 200.0, 38.0},
                                     {"ART-2", Posto::Sinistra, 10.0, 43.0},
                                     {"€ 3,00", Posto::Destra, 200.0, 43.0},
                                 });
    const report::PreparedReport pagine = elenco->prepare();
    controllaTitolo(pagine, QStringLiteral("Elenco Articoli"));
    const auto riga = oggetti(pagine, 1, QStringLiteral("Riga"));
    ASSERT_EQ(riga.size(), 1);
    EXPECT_EQ(riga[0].rect, QRectF(10.0, 37.0, 190.0, 0.0));
}

TEST_F(Elenchi, CalibriTextsCanBeFoundInTheExportedPdf)
{
    // Carlito draws "ti", "tt" and "ft" as one ligature glyph; the PDF must still carry the letters, or
    // searching and copying from the exported list loses them.
    documento(1, 3, QStringLiteral("Cliente"));
    mostraDocumenti(kPeriodo2013);
    cliente({{"RAGIONE_SOCIALE", "Rossi"}});
    articolo(QStringLiteral("A1"), QStringLiteral("Consulenza"), 1);
    const struct
    {
        const char* caso;
        // Each report is prepared once, when the table is built. An empty optional would fail the
        // ASSERT below.
        std::optional<report::Report> elenco;
        QStringList frasi;
    } casi[] = {
        {"documenti", preparaElencoDocumenti(*m_dm, filtro2013()), {"Elenco Documenti", "Preventivo"}},
        {"clienti", preparaElencoClienti(*m_dm, QString()), {"Elenco Clienti"}},
        {"articoli", preparaElencoArticoli(*m_dm, QString()), {"Elenco Articoli"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(c.elenco);
        const PdfText testo = pdf(*c.elenco);
        ASSERT_TRUE(testo.ok()) << testo.error().toStdString();
        for (const QString& frase : c.frasi)
            EXPECT_EQ(testo.pagesWith(frase), QList<int>({1})) << frase.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Fixed boxes

TEST_F(Elenchi, LongCustomerNoteShowsOnlyWhatFitsItsBox)
{
    QStringList righe;
    // Eight lines in all, more than the 12 mm note box can hold.
    for (int i = 1; i <= 8; ++i)
        righe << QStringLiteral("Nota%1").arg(i);
    cliente({{"RAGIONE_SOCIALE", "Primo"}, {"NOTE", righe.join('\n')}});
    cliente({{"RAGIONE_SOCIALE", "Secondo"}});
    const auto elenco = preparaElencoClienti(*m_dm, QString());
    ASSERT_TRUE(elenco);
    const PdfText testo = pdf(*elenco);
    ASSERT_TRUE(testo.ok()) << testo.error().toStdString();

    // The note box runs from 57 to 69 mm on the page: the first lines print, the rest is cut.
    const QStringList stampate = trovati(testo, righe);
    // At least two lines print but not all of them, and the printed ones are the first lines in
    // their order.
    ASSERT_GE(stampate.size(), 2);
    EXPECT_LT(stampate.size(), righe.size());
    EXPECT_EQ(stampate, righe.mid(0, stampate.size()));
    for (const QString& nota : stampate) {
        const auto box = testo.firstMm(nota);
        ASSERT_TRUE(box);
        EXPECT_GE(box->top(), 57.0) << nota.toStdString();
        EXPECT_LT(box->top(), 69.0) << nota.toStdString();
    }
    const auto note = oggetti(elenco->prepare(), 1, QStringLiteral("Note"));
    ASSERT_EQ(note.size(), 2);
    EXPECT_EQ(note[0].rect, QRectF(20.0, 57.0, 180.0, 12.0));
    // The laid-out item reports as many lines as the PDF shows.
    EXPECT_EQ(note[0].lineCount, stampate.size());
    // The block keeps its 41 mm.
    const auto secondo = testo.firstMm(QStringLiteral("Secondo"));
    ASSERT_TRUE(secondo);
    // Secondo still starts at 71 mm, so the cut note leaves the block at its fixed size.
    EXPECT_NEAR(secondo->top(), 71.0, kTolleranzaAlto);
}

TEST_F(Elenchi, LongArticleDescriptionIsCutToItsRow)
{
    articolo(QStringLiteral("A1"),
             QStringLiteral(
                 "Uno due tre quattro cinque sei sette otto nove dieci undici dodici tredici quattordici "
                 "quindici sedici diciassette diciotto diciannove venti ventuno ventidue ventitré "
                 "ventiquattro venticinque ventisei Ultima"),
             1);
    articolo(QStringLiteral("A2"), QStringLiteral("Breve"), 2);
    const auto elenco = preparaElencoArticoli(*m_dm, QString());
    ASSERT_TRUE(elenco);
    const PdfText testo = pdf(*elenco);
    ASSERT_TRUE(testo.ok()) << testo.error().toStdString();
    EXPECT_TRUE(testo.firstMm(QStringLiteral("Uno due tre")));
    // The last word of the description does not print, and the next row stays at 43 mm, one 5 mm
    // row below.
    EXPECT_FALSE(testo.firstMm(QStringLiteral("Ultima")));
    const auto breve = testo.firstMm(QStringLiteral("Breve"));
    ASSERT_TRUE(breve);
    EXPECT_NEAR(breve->top(), 43.0, kTolleranzaAlto);
}

// ---------------------------------------------------------------------------------------------------------
// Pages

TEST_F(Elenchi, TitleAndHeadingsOnlyOnPageOneAndTheCounterOnEveryPage)
{
    // Sixty rows are enough to fill page 1 and spill onto a second page.
    for (int i = 1; i <= 60; ++i)
        documento(i, 2, QStringLiteral("Cliente%1").arg(i));
    mostraDocumenti(kPeriodo2013);
    m_dm->TFatture.sort({{QStringLiteral("NUMERO"), Qt::AscendingOrder}});
    const auto elenco = preparaElencoDocumenti(*m_dm, filtro2013());
    ASSERT_TRUE(elenco);
    const PdfText testo = pdf(*elenco);
    ASSERT_TRUE(testo.ok()) << testo.error().toStdString();
    ASSERT_EQ(testo.pageCount(), 2);

    // The filter lines and the column headings print only on page 1.
    for (const char* soloPrima : {"Elenco Filtrato per:", "Periodo:", "Tipo documento:",
                                  "Numero Tipo Data Ragione Sociale Importo Saldato"}) {
        EXPECT_EQ(testo.pagesWith(QString::fromUtf8(soloPrima)), QList<int>({1})) << soloPrima;
    }
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (int pagina : {1, 2}) {
        SCOPED_TRACE(pagina);
        // Each page shows "N di 2" and the date in its footer, at 282 mm.
        const auto contatore = testo.firstMm(QStringLiteral("%1 di 2").arg(pagina), pagina);
        ASSERT_TRUE(contatore);
        EXPECT_NEAR(contatore->center().x(), 105.0, kTolleranza);
        EXPECT_NEAR(contatore->top(), 282.0, kTolleranzaAlto);
        const auto data = testo.firstMm(oggi, pagina);
        ASSERT_TRUE(data);
        EXPECT_NEAR(data->top(), 282.0, kTolleranzaAlto);
    }
    // Page 2 carries on with the next row at the top margin, and every row prints once.
    QStringList clienti;
    // words() with no page reads every page. Each customer must appear once, from Cliente1 to
    // Cliente60.
    for (const PdfText::Word& w : testo.words())
        if (w.text.startsWith(QLatin1String("Cliente")))
            clienti << w.text;
    ASSERT_EQ(clienti.size(), 60);
    EXPECT_EQ(clienti.first(), QStringLiteral("Cliente1"));
    EXPECT_EQ(clienti.last(), QStringLiteral("Cliente60"));
    const QList<PdfText::Word> seconda = testo.words(2);
    ASSERT_FALSE(seconda.isEmpty());
    // The first word of page 2 sits at the 10 mm top margin, so no heading repeats there.
    EXPECT_NEAR(seconda.first().boxMm().top(), 10.0, kTolleranzaAlto);
}

// ---------------------------------------------------------------------------------------------------------
// Empty lists and the preview

TEST_F(Elenchi, EmptyListsPrintNothing)
{
    cliente({{"RAGIONE_SOCIALE", "Rossi"}});
    documento(1, 3);

    {
        SCOPED_TRACE("no articles, customers and documents exist");
        // With no articles the list yields no report. The print call then opens no preview and, as
        // checked at the end, no message either.
        EXPECT_FALSE(preparaElencoArticoli(*m_dm, QString()));
        ChiudiModale chiudi;
        StampaElencoArticoli(*m_dm, m_dialogs, QString(), nullptr);
        EXPECT_FALSE(chiudi.apertaUna());
    }
    {
        SCOPED_TRACE("articles filtered away by the search");
        articolo(QStringLiteral("A1"), QStringLiteral("Consulenza"), 1);
        // The filter and the search text both match no article.
        m_dm->TArticoli.setFilter(QStringLiteral("DESCRIZIONE LIKE '%zzz%'"));
        m_dm->TArticoli.setFiltered(true);
        EXPECT_FALSE(preparaElencoArticoli(*m_dm, QStringLiteral("zzz")));
    }
    {
        SCOPED_TRACE("customers filtered away by the search");
        m_dm->TClienti.setFilter(QStringLiteral("RAGIONE_SOCIALE LIKE '%zzz%'"));
        m_dm->TClienti.setFiltered(true);
        EXPECT_FALSE(preparaElencoClienti(*m_dm, QStringLiteral("zzz")));
        ChiudiModale chiudi;
        StampaElencoClienti(*m_dm, m_dialogs, QStringLiteral("zzz"), nullptr);
        EXPECT_FALSE(chiudi.apertaUna());
    }
    {
        SCOPED_TRACE("no kind ticked");
        // No document has kind -1, so the filter leaves no rows.
        mostraDocumenti(kPeriodo2013 + QStringLiteral(" AND TIPODOC = -1"));
        FiltroDocumenti f = filtro2013();
        f.fattura = f.proforma = f.ricevuta = f.preventivo = f.notaCredito = false;
        EXPECT_FALSE(preparaElencoDocumenti(*m_dm, f));
        ChiudiModale chiudi;
        StampaElencoDocumenti(*m_dm, m_dialogs, f, nullptr);
        EXPECT_FALSE(chiudi.apertaUna());
    }
    // None of the empty cases showed a scripted dialog.
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

TEST_F(Elenchi, PrintButtonsOpenTheModalPreviewOverTheirWindow)
{
    cliente({{"RAGIONE_SOCIALE", "Rossi"}});
    articolo(QStringLiteral("A1"), QStringLiteral("Consulenza"), 1);
    documento(1, 3);
    mostraDocumenti(kPeriodo2013);
    QWidget finestra;

    const struct
    {
        const char* caso;
        std::function<void()> stampa;
    } casi[] = {
        {"documenti", [&] { StampaElencoDocumenti(*m_dm, m_dialogs, filtro2013(), &finestra); }},
        {"clienti", [&] { StampaElencoClienti(*m_dm, m_dialogs, QString(), &finestra); }},
        {"articoli", [&] { StampaElencoArticoli(*m_dm, m_dialogs, QString(), &finestra); }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        ChiudiModale chiudi;
        // The preview runs modally; ChiudiModale closes it from inside its loop, which lets the
        // call return.
        c.stampa();
        ASSERT_TRUE(chiudi.apertaUna());
        EXPECT_EQ(chiudi.pagine(), 1);
        // A null pointer means the preview was deleted by the time the call returned.
        EXPECT_TRUE(chiudi.aperta().isNull()) << "the preview is freed when it closes";
    }
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

TEST_F(Elenchi, PreviewExportsThePdfToTheFileTheUserChooses)
{
    articolo(QStringLiteral("A1"), QStringLiteral("Consulenza"), 1);
    const auto elenco = preparaElencoArticoli(*m_dm, QString());
    ASSERT_TRUE(elenco);
    QWidget finestra;
    auto anteprima = CreaAnteprima(*elenco, m_dialogs, &finestra);
    EXPECT_EQ(anteprima->parentWidget(), &finestra);
    EXPECT_TRUE(anteprima->isModal());
    // The preview is laid out before the PDF is exported.
    anteprima->prepare();

    const QString percorso = m_pdfs.filePath(QStringLiteral("scelto.pdf"));
    // The next file dialog is answered with this path. shown() records the dialog's title.
    m_dialogs.queueFile(percorso);
    anteprima->exportPdf();
    EXPECT_EQ(m_dialogs.shown(), QStringList{QStringLiteral("Esporta in PDF")});
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
    const PdfText testo(percorso);
    ASSERT_TRUE(testo.ok()) << testo.error().toStdString();
    EXPECT_TRUE(testo.firstMm(QStringLiteral("Consulenza")));

    // A file that cannot be written is reported in the program's error box.
    m_dialogs.queueFile(m_pdfs.filePath(QStringLiteral("manca/scelto.pdf")));
    anteprima->exportPdf();
    EXPECT_EQ(m_dialogs.errors().size(), 1);
    // Clearing the recorded error lets the TearDown check for errors pass.
    m_dialogs.clear();
}
