// The monthly revenue of the Home page: the sums by month of the year and of the year before, the chart
// following a saved and a deleted document, and a month chosen by its bar or from the keyboard opening
// the document list on that month.
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "db/Dataset.h"
#include "db/Transaction.h"
#include "ui/DateEdit.h"

#include "app/TipiDocumento.h"
#include "app/UDM.h"
#include "documents/Currency.h"
#include "documents/UFattura.h"
#include "mainwindow/FatturatoMensile.h"
#include "mainwindow/UMain.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

using TipiDocumento::Fattura;
using TipiDocumento::NotaCredito;
using TipiDocumento::Preventivo;
using TipiDocumento::Proforma;
using TipiDocumento::Ricevuta;

//! A document as the editor stores it: a credit note's amounts are negative. Its key says what it is.
struct Documento
{
    // Doubles as the message printed when an insert fails, and in the month test as the key the
    // document list is compared by.
    const char* rnd;
    QDate data;
    int tipo;
    // Only this amount counts in the monthly sums; the VAT below is stored but kept out of them.
    double imponibile;
    // Defaults to zero, so a document given with one amount has a total equal to its taxable
    // amount.
    double imposta = 0;
};

//! Inserts \a d with number \a numero, which must be free in its kind and year.
testing::AssertionResult inserisci(TDM& dm, const Documento& d, int numero,
                                   const QVariant& cliente = QVariant())
{
    // Writes straight to the table with an empty suffix, VAT rate '22' and SALDATO 0, binding the
    // same total to both IMPORTOTOTALE and IMPORTO. The customer is null unless given. The
    // AssertionResult lets callers wrap the call in ASSERT_TRUE and add the document's key.
    return SqlDiretto::esegui(
        dm.Database,
        QStringLiteral(
            "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC, ID_CLIENTE, "
            "RAGIONE_SOCIALE, IMPOSTAPERC, SALDATO, IMPONIBILE, IMPOSTA, IMPORTOTOTALE, IMPORTO) "
            "VALUES (:RND, :NUMERO, '', :DATA, :TIPO, :CLIENTE, 'Rossi', '22', 0, :IMPONIBILE, :IMPOSTA, "
            ":TOTALE, :TOTALE)"),
        {{"RND", QString::fromLatin1(d.rnd)},
         {"NUMERO", numero},
         {"DATA", d.data},
         {"TIPO", d.tipo},
         {"CLIENTE", cliente},
         {"IMPONIBILE", d.imponibile},
         {"IMPOSTA", d.imposta},
         {"TOTALE", d.imponibile + d.imposta}});
}

// Worked sums: January 2025 is 100 + 50.5 - 30 = 120.5, leaving out the proforma's 1000; March
// stays 0 because the estimate is left out; December 2024 is 20 - 5 = 15; June 2024 holds only a
// credit note, so its month reads -40. The documents of 2023 and 2026 fall outside both years.
TEST(FatturatoMensile, TaxableAmountsOfInvoicesAndReceiptsLessCreditNotesByMonthOfTwoYears)
{
    TempProgramFolder cartella;
    auto dm = cartella.startDataModule();
    const Documento documenti[] = {
        {"fattura 1/1", {2025, 1, 1}, Fattura, 100, 22},
        {"ricevuta", {2025, 1, 15}, Ricevuta, 50.5, 11.11},
        {"nota di credito", {2025, 1, 20}, NotaCredito, -30, -6.6},
        {"proforma", {2025, 1, 10}, Proforma, 1000, 220},
        {"preventivo", {2025, 3, 10}, Preventivo, 2000, 440},
        {"fattura 31/12", {2025, 12, 31}, Fattura, 70.25, 15.46},
        {"prima 1/1", {2024, 1, 1}, Fattura, 10},
        {"prima 31/12", {2024, 12, 31}, Ricevuta, 20},
        {"prima nota credito", {2024, 12, 31}, NotaCredito, -5},
        {"solo note credito", {2024, 6, 3}, NotaCredito, -40},
        {"due anni prima", {2023, 12, 31}, Fattura, 999},
        {"anno dopo", {2026, 1, 1}, Fattura, 888},
    };
    // Numbers run 1 to 12 across all kinds and years, so each document gets a free number whatever
    // its kind or year.
    int numero = 0;
    for (const Documento& d : documenti)
        ASSERT_TRUE(inserisci(*dm, d, ++numero)) << d.rnd;
    // Keyed by (year, month); any month not listed must read zero.
    const std::map<std::pair<int, int>, double> attesi = {
        {{2025, 1}, 120.5}, {{2025, 12}, 70.25}, {{2024, 1}, 10}, {{2024, 12}, 15}, {{2024, 6}, -40}};

    // Any day of the year gives the same two years.
    for (const QDate oggi : {QDate(2025, 1, 1), QDate(2025, 6, 15), QDate(2025, 12, 31)}) {
        // Each failure carries the date it was computed for.
        SCOPED_TRACE(oggi.toString(Qt::ISODate).toStdString());
        // The reading runs inside a started transaction, which leggi takes as its first argument.
        db::Transaction t(dm->Database);
        t.start();
        // The first day, a middle day and the last day of 2025 must all yield 2025 and the year
        // before it.
        const FatturatoMensile fatturato = FatturatoMensile::leggi(t, oggi);
        EXPECT_EQ(fatturato.anno(), 2025);
        for (const int anno : {2024, 2025}) {
            for (int mese = 1; mese <= 12; ++mese) {
                const auto atteso = attesi.find({anno, mese});
                // Compared as Currency, so 120.5 is held to the cent rather than as a raw double.
                EXPECT_EQ(fatturato.importo(anno, mese),
                          Currency::fromDouble(atteso == attesi.end() ? 0.0 : atteso->second))
                    << mese << "/" << anno;
            }
        }
    }
}

// Each test gets a fresh folder, data module and dialog script. The window is built only when
// mostra is called, after the test has written its rows.
class FatturatoHome : public testing::Test
{
protected:
    // A test fails if any error dialog was shown or if any answer it queued was never asked for.
    void TearDown() override
    {
        EXPECT_TRUE(m_dialogs.errors().isEmpty()) << m_dialogs.errors().join('\n').toStdString();
        EXPECT_TRUE(m_dialogs.allAnswersUsed());
    }

    TFMain& mostra()
    {
        // The datasets are refreshed first, so the window sees the rows that were inserted by SQL
        // behind them.
        m_dm->TClienti.refresh();
        m_dm->TFatture.refresh();
        m_window = std::make_unique<TFMain>(*m_dm, m_dialogs);
        m_window->attesaTraSalvataggiMs = 0;
        // A fixed size gives the bars definite positions for the clicks in clicca.
        m_window->resize(1200, 760);
        m_window->show();
        // The chart lays its bars out when the events of the showing have run.
        QApplication::processEvents();
        return *m_window;
    }

    // Returns nullptr when no child has that object name and type.
    template <class T> T* controllo(const char* nome) const
    {
        return m_window->findChild<T*>(QString::fromLatin1(nome));
    }

    QChartView* vista() const { return controllo<QChartView>("GraficoFatturato"); }
    //! The bars of \a anno: this year's or the year before's.
    QBarSet* barre(int anno) const
    {
        // Yields nullptr when the chart has no series, or when it does not hold exactly the two
        // years.
        auto* serie = qobject_cast<QBarSeries*>(vista()->chart()->series().value(0));
        if (!serie || serie->count() != 2)
            return nullptr;
        // Set 1 is the current year and set 0 the year before; any other year maps to set 0.
        return serie->barSets().value(anno == kAnno ? 1 : 0);
    }

    //! Clicks the middle of the bar of month \a mese of \a anno, which must not be empty.
    void clicca(int anno, int mese) const
    {
        QChart* grafico = vista()->chart();
        QBarSet* insieme = barre(anno);
        // The two years share the middle half of the month's slot, the year before on the left.
        const double x = (mese - 1) + (anno == kAnno ? 0.125 : -0.125);
        // The value is turned into chart coordinates through the series, then into scene and view
        // coordinates, and the click goes to the viewport, where the view takes its mouse input.
        const QPointF punto =
            grafico->mapToPosition(QPointF(x, insieme->at(mese - 1) / 2), grafico->series().value(0));
        const QPoint nellaVista = vista()->mapFromScene(grafico->mapToScene(punto));
        QTest::mouseClick(vista()->viewport(), Qt::LeftButton, {}, nellaVista);
    }

    // The keys are sorted, so the comparison does not depend on the list's row order.
    static QStringList mostrati(const db::Dataset& d)
    {
        QStringList rnd;
        for (int riga = 0; riga < d.count(); ++riga)
            rnd << d.valueAt(riga, d.fieldIndex(QStringLiteral("RND"))).toString();
        rnd.sort();
        return rnd;
    }

    // The current year is read once; the tests place their documents relative to it.
    static inline const int kAnno = QDate::currentDate().year();

    TempProgramFolder m_folder;
    // Declared after m_folder, so the folder exists before the data module starts. In reverse
    // order, the window is destroyed before the dialogs and the data module.
    std::unique_ptr<TDM> m_dm = m_folder.startDataModule();
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TFMain> m_window;
};

TEST_F(FatturatoHome, FollowsADocumentSavedInTheEditorAndADeletedOne)
{
    // The editor saves a document whose customer it finds, with its lines.
    ASSERT_TRUE(SqlDiretto::esegui(
        m_dm->Database, QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('Rossi')")));
    // MAX(ID) picks the customer that was just inserted.
    const QVariant cliente =
        SqlDiretto::leggi(m_dm->Database, QStringLiteral("SELECT MAX(ID) FROM TCLIENTI"));
    const QDate oggi = QDate::currentDate();
    // Taxable amount 10 and VAT 2.2; the chart must show 10.
    ASSERT_TRUE(inserisci(*m_dm, {"F1", oggi, Fattura, 10, 2.2}, 1, cliente));
    // The single line has quantity 1 and price 10, so the editor's recalculation can later be
    // checked against it.
    ASSERT_TRUE(SqlDiretto::esegui(
        m_dm->Database,
        QStringLiteral("INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE, QTA, IMPORTO, IMPORTO_NETTO) "
                       "VALUES ('F1', 'Consulenza', 1, 10, 12.2)")));
    mostra();
    ASSERT_NE(vista(), nullptr);
    ASSERT_NE(barre(kAnno), nullptr);
    EXPECT_EQ(barre(kAnno)->at(oggi.month() - 1), 10.0);

    // 25 hours instead of one: the taxable amount grows to 250, the VAT stays out of the chart.
    m_window->apriEditor = [](TFFattura& editor, const QString& rnd, int tipo) {
        // The editor opens on F1. Its first line is set to quantity 25 and the document is saved:
        // 25 × 10 = 250 taxable, and 22% of that is 55 VAT.
        editor.preparaDocumento(rnd, tipo);
        ASSERT_TRUE(editor.righe().first());
        editor.righe().edit();
        editor.righe().setValue(QStringLiteral("QTA"), 25.0);
        editor.righe().post();
        EXPECT_TRUE(editor.SalvaDocumento());
    };
    // The Home list must stand on F1, because BModificaDocHomeClick edits the record the list
    // currently points at.
    ASSERT_TRUE(m_window->QFatture.locate(QStringLiteral("RND"), QStringLiteral("F1")));
    m_window->BModificaDocHomeClick();
    // A VAT of 55 in the table proves the save really wrote the recalculated document.
    ASSERT_EQ(SqlDiretto::leggi(m_dm->Database, QStringLiteral("SELECT IMPOSTA FROM TFATTURE")).toDouble(),
              55.0);
    // The bar follows the save while the Home page stays shown.
    EXPECT_EQ(barre(kAnno)->at(oggi.month() - 1), 250.0);
    auto* mese = controllo<QComboBox>("CBMese");
    ASSERT_NE(mese, nullptr);
    // The month box's entry ends with the month's amount in Italian money format.
    EXPECT_TRUE(mese->currentText().endsWith(QStringLiteral(": € 250,00")))
        << mese->currentText().toStdString();

    // Deleted from the document list, it leaves the chart when the Home page shows again.
    m_window->pagine()->setCurrentIndex(1);
    ASSERT_TRUE(m_dm->TFatture.locate(QStringLiteral("RND"), QStringLiteral("F1")));
    // This answers Yes to the deletion's confirmation; TearDown fails the test if it is never
    // asked for.
    m_dialogs.queueAnswer(ui::Dialogs::Answer::Yes);
    m_window->BEliminaFatturaClick();
    // The bar drops to zero only once the Home page is shown again.
    m_window->pagine()->setCurrentIndex(0);
    EXPECT_EQ(barre(kAnno)->at(oggi.month() - 1), 0.0);
}

TEST_F(FatturatoHome, AMonthChosenByItsBarOrFromTheKeyboardShowsTheDocumentsOfThatMonth)
{
    const QDate febbraio(kAnno, 2, 1);
    const QDate dicembre(kAnno - 1, 12, 1);
    // The documents sit on both sides of each month's edges: 31 January, 1 February, a proforma on
    // 6 February, February's last day and 1 March; and 30 November, 1 and 31 December of the year
    // before, then 1 January. The proforma is left out of the chart but must still appear in the
    // list.
    const Documento documenti[] = {
        {"G31", febbraio.addDays(-1), Fattura, 100},
        {"F01", febbraio, Fattura, 200},
        {"FPF", febbraio.addDays(5), Proforma, 50},
        {"FUL", febbraio.addMonths(1).addDays(-1), Ricevuta, 300},
        {"M01", febbraio.addMonths(1), Fattura, 400},
        {"N30", dicembre.addDays(-1), Fattura, 10},
        {"D01", dicembre, Fattura, 20},
        {"D31", QDate(kAnno - 1, 12, 31), Fattura, 30},
        {"G01", QDate(kAnno, 1, 1), Fattura, 40},
    };
    // Distinct numbers keep every insert free in its kind and year.
    int numero = 0;
    for (const Documento& d : documenti)
        ASSERT_TRUE(inserisci(*m_dm, d, ++numero)) << d.rnd;
    mostra();
    ASSERT_NE(vista(), nullptr);
    auto* mese = controllo<QComboBox>("CBMese");
    auto* mostraMese = controllo<QPushButton>("BMostraMese");
    ASSERT_NE(mese, nullptr);
    ASSERT_NE(mostraMese, nullptr);
    // Screen readers must find the chart and the month box by these names.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(vista())->text(QAccessible::Name),
              QStringLiteral("Fatturato mensile"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(mese)->text(QAccessible::Name), QStringLiteral("Mese"));
    m_window->activateWindow();
    // Key clicks only reach the widgets once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));

    const struct
    {
        const char* modo;
        std::function<void()> scegli;
        QDate inizio;
        QDate fine;
        QStringList documenti;
    } casi[] = {
        {"bar of February",
         [&] { clicca(kAnno, 2); },
         febbraio,
         QDate(kAnno, 2, febbraio.daysInMonth()),
         {"F01", "FPF", "FUL"}},
        {"bar of December of the year before",
         [&] { clicca(kAnno - 1, 12); },
         dicembre,
         QDate(kAnno - 1, 12, 31),
         {"D01", "D31"}},
        {"box and button from the keyboard",
         [&] {
             // Home moves to the first entry, then 13 steps down; the assertion requires the entry
             // reached to be February of this year.
             mese->setFocus();
             QTest::keyClick(mese, Qt::Key_Home);
             for (int voce = 0; voce < 13; ++voce)
                 QTest::keyClick(mese, Qt::Key_Down);
             ASSERT_EQ(mese->currentText().section(QLatin1Char(':'), 0, 0),
                       QStringLiteral("Febbraio %1").arg(kAnno));
             // Tab must move the focus from the box to the show button, and Space presses the
             // focused button.
             QTest::keyClick(mese, Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), mostraMese);
             QTest::keyClick(mostraMese, Qt::Key_Space);
         },
         febbraio,
         QDate(kAnno, 2, febbraio.daysInMonth()),
         {"F01", "FPF", "FUL"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.modo);
        // Each case starts from the Home page; processing the events lets the page switch lay out
        // before the click.
        m_window->pagine()->setCurrentIndex(0);
        QApplication::processEvents();
        c.scegli();
        // A chosen month moves to the document list with its period set from the month's first day
        // to its last.
        EXPECT_EQ(m_window->pagine()->currentIndex(), 1);
        // The dates are compared as ISO text, so a failure prints readable dates.
        EXPECT_EQ(m_window->inizioPeriodo()->date().toString(Qt::ISODate), c.inizio.toString(Qt::ISODate));
        EXPECT_EQ(m_window->finePeriodo()->date().toString(Qt::ISODate), c.fine.toString(Qt::ISODate));
        // Both lists are sorted, so the expected keys are written in alphabetical order.
        EXPECT_EQ(mostrati(m_dm->TFatture), c.documenti);
    }
}

} // namespace
