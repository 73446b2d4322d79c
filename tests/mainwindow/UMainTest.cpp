// The main window on a real program folder: the document list's filter and totals, the paid flag and the
// delete of both lists, opening the editor and finding the document again, the recent-documents list,
// the grid layouts kept between runs, the new-document keys and the names of the profession mode.
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QVariant>

#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/FileVersion.h"
#include "platform/Version.h"
#include "ui/DBGrid.h"
#include "ui/DateEdit.h"

#include "app/UDM.h"
#include "documents/UFattura.h"
#include "documents/UGenera.h"
#include "mainwindow/UMain.h"
#include "masterdata/PaginaArticoli.h"
#include "masterdata/PaginaClienti.h"
#include "masterdata/PannelloPromemoria.h"
#include "settings/Archivio.h"
#include "settings/UOpzioni.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"
#include "support/StampaQt.h"

namespace {

using Answer = ui::Dialogs::Answer;

//! A document row as the tests write it straight into the table.
struct Documento
{
    // The key the tests use to find the row again, in the lists and in SQL.
    QString rnd;
    QDate data;
    // The kind, in the order of the kind boxes: 0 is the first box and 4 the last.
    int tipo = 0;
    QVariant numero;
    // A QVariant() here writes NULL rather than an empty suffix.
    QVariant suffisso = QString();
    // A QVariant() here writes a NULL name, which the search must still handle through the number.
    QVariant ragioneSociale = QStringLiteral("Cliente");
    double imponibile = 0;
    double imposta = 0;
    double importo = 0;
    // A QVariant() here writes NULL, which the paid tests treat as not paid.
    QVariant saldato = 0;
};

// Each test gets a new program folder and a data module started on it. TearDown fails any test
// that leaves an error in the scripted dialogs, so a test that expects an error must clear the
// dialogs before it ends.
class MainWindow : public testing::Test
{
protected:
    void SetUp() override { m_dm = m_folder.startDataModule(); }

    void TearDown() override
    {
        // The collected errors are joined into the failure message, so the failure shows what went
        // wrong.
        EXPECT_TRUE(m_dialogs.errors().isEmpty()) << m_dialogs.errors().join('\n').toStdString();
    }

    //! A main window as start-up makes it, without waits when it closes and with an editor that must not
    //! open unless a test says how.
    TFMain& crea()
    {
        // Assigning a new window destroys any earlier one first, so a test can call crea or mostra
        // again to get a fresh start-up.
        m_window = std::make_unique<TFMain>(*m_dm, m_dialogs);
        m_window->attesaTraSalvataggiMs = 0;
        // The default hook makes any editor opening a failure. Tests that expect the editor
        // replace apriEditor before they act.
        m_window->apriEditor = [](TFFattura&, const QString& rnd, int tipo) {
            ADD_FAILURE() << "editor opened on " << rnd.toStdString() << " of kind " << tipo;
        };
        return *m_window;
    }

    //! Creates the window and shows it, which runs the show sequence.
    TFMain& mostra()
    {
        TFMain& w = crea();
        w.show();
        return w;
    }

    // Throws rather than return null, so a missing control ends the test with the control's name
    // in the message.
    template <class T> T& controllo(const QString& nome) const
    {
        T* c = m_window->findChild<T*>(nome);
        if (!c)
            throw std::runtime_error("no control " + nome.toStdString());
        return *c;
    }
    QLineEdit& cerca() const { return controllo<QLineEdit>(QStringLiteral("ECercaFatture")); }
    ui::DBGrid& griglia() const { return controllo<ui::DBGrid>(QStringLiteral("DBGridFatture")); }
    ui::DBGrid& recenti() const { return controllo<ui::DBGrid>(QStringLiteral("DBGDocumentiRecenti")); }
    QString testo(const char* label) const { return controllo<QLabel>(QString::fromLatin1(label)).text(); }

    //! Ticks exactly the kind boxes of \a tipi by clicking them, as the user does.
    void spunta(const QList<int>& tipi) const
    {
        // The list index of each name is the TIPODOC value that its box filters.
        const QStringList nomi = {"CBFattura", "CBFatturaProforma", "CBRicevuta", "CBPreventivo",
                                  "CBNotaCredito"};
        for (int tipo = 0; tipo < nomi.size(); ++tipo) {
            QCheckBox& box = controllo<QCheckBox>(nomi[tipo]);
            // Only boxes whose state differs are clicked, so each box fires its click handler at
            // most once. For example, with all boxes ticked, spunta({1, 3}) clicks boxes 0, 2 and
            // 4 off.
            if (box.isChecked() != tipi.contains(tipo))
                box.click();
        }
    }
    void periodo(const QDate& inizio, const QDate& fine) const
    {
        controllo<ui::DateEdit>(QStringLiteral("DTStartF")).setDate(inizio);
        controllo<ui::DateEdit>(QStringLiteral("DTStopF")).setDate(fine);
    }
    // Radio 0 shows any state, 1 only paid and 2 only not paid, as the filter texts below show.
    void stato(int indice) const { controllo<QRadioButton>(QStringLiteral("RBStato%1").arg(indice)).click(); }

    void inserisci(const Documento& d) const
    {
        // Writes through the shared TSDatabase transaction, so the row is unseen by the lists and
        // by leggi until conferma commits it. The tax percentage is always the fixed text '22'.
        db::Query q(m_dm->TSDatabase,
                    QStringLiteral(
                        "INSERT INTO TFATTURE (ID, RND, DATA, TIPODOC, NUMERO, SUFFISSO, RAGIONE_SOCIALE, "
                        "IMPONIBILE, IMPOSTA, IMPORTO, SALDATO, IMPOSTAPERC) VALUES (NULL, :RND, :DATA, "
                        ":TIPODOC, :NUMERO, :SUFFISSO, :RAGIONE, :IMPONIBILE, :IMPOSTA, :IMPORTO, :SALDATO, "
                        "'22')"));
        q.setParam(QStringLiteral("RND"), d.rnd);
        q.setParam(QStringLiteral("DATA"), d.data);
        q.setParam(QStringLiteral("TIPODOC"), d.tipo);
        q.setParam(QStringLiteral("NUMERO"), d.numero);
        q.setParam(QStringLiteral("SUFFISSO"), d.suffisso);
        q.setParam(QStringLiteral("RAGIONE"), d.ragioneSociale);
        q.setParam(QStringLiteral("IMPONIBILE"), d.imponibile);
        q.setParam(QStringLiteral("IMPOSTA"), d.imposta);
        q.setParam(QStringLiteral("IMPORTO"), d.importo);
        q.setParam(QStringLiteral("SALDATO"), d.saldato);
        q.exec();
    }
    void riga(const QString& rnd, const QString& descrizione) const
    {
        // Each line has quantity 1 and amount 10. The rows are tied to their document only by
        // RND_FATTURA.
        db::Query q(
            m_dm->TSDatabase,
            QStringLiteral(
                "INSERT INTO TDETTFATTURE (ID, RND_FATTURA, DESCRIZIONE, QTA, IMPORTO, IMPORTO_NETTO) "
                "VALUES (NULL, :RND, :DESCRIZIONE, 1, 10, 10)"));
        q.setParam(QStringLiteral("RND"), rnd);
        q.setParam(QStringLiteral("DESCRIZIONE"), descrizione);
        q.exec();
    }
    //! Commits what the test wrote and reloads the shared document list, as the next start would see it.
    void conferma() const
    {
        // A new transaction is started right after the commit, so later writes through TSDatabase
        // have one to use.
        m_dm->TSDatabase.commit();
        m_dm->TSDatabase.start();
        m_dm->TFatture.refresh();
    }

    //! A value read from the database in a transaction of its own, so only committed work is seen.
    QVariant leggi(const QString& sql) const
    {
        // Reading through a separate transaction on Database shows what another session would see,
        // so a read proves a write was committed.
        db::Transaction t(m_dm->Database);
        t.start();
        return db::Query::scalar(t, sql);
    }
    int conta(const QString& sql) const { return leggi(sql).toInt(); }
    QVariant saldatoDi(const QString& rnd) const
    {
        // The key is put straight into the SQL text, so the keys used by the tests hold no quotes.
        return leggi(QStringLiteral("SELECT SALDATO FROM TFATTURE WHERE RND = '%1'").arg(rnd));
    }
    QVariant idDi(const QString& rnd) const
    {
        return leggi(QStringLiteral("SELECT ID FROM TFATTURE WHERE RND = '%1'").arg(rnd));
    }

    //! The keys of the rows a dataset shows, in its order.
    static QStringList mostrati(const db::Dataset& d, const QString& campo = QStringLiteral("RND"))
    {
        QStringList r;
        // The field is looked up once, then each row's value is read as text in dataset order.
        const int i = d.fieldIndex(campo);
        for (int row = 0; row < d.count(); ++row)
            r << d.valueAt(row, i).toString();
        return r;
    }
    // Sorting lets tests compare row sets whose order they do not check.
    static QStringList ordinati(QStringList l)
    {
        l.sort();
        return l;
    }

    //! The model index of the "Saldato" cell of the row showing \a rnd.
    static QModelIndex cellaSaldato(const ui::DBGrid& g, db::Dataset& d, const QString& rnd)
    {
        // indexOf gives -1 for a key that is not shown, and that yields an invalid model index.
        // The callers assert validity where it matters.
        const int row = int(mostrati(d).indexOf(rnd));
        return g.datasetModel()->index(row, g.columnOf(QStringLiteral("SALDATO")));
    }
    //! Clicks the paid box of a row: the model gets the opposite of what the box shows.
    static void cliccaSaldato(const ui::DBGrid& g, const QModelIndex& cella)
    {
        // The cell's current check state is read, and its opposite is written through the model,
        // as a real click would.
        const bool spuntata = cella.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        g.datasetModel()->setData(cella, spuntata ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

    void impostaModo(int modo) const
    {
        // The first TOpzioni row holds the settings. Posting stores the mode before the next show
        // reads it.
        ASSERT_TRUE(m_dm->TOpzioni.first());
        m_dm->TOpzioni.setValue(QStringLiteral("TIPODOC"), modo);
        m_dm->TOpzioni.post();
    }

    // Members are destroyed in reverse order, so the window goes before the data module it refers
    // to, and the data module before its folder.
    TempProgramFolder m_folder;
    std::unique_ptr<TDM> m_dm;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TFMain> m_window;
};

//! One of the two lists with a paid mark: a row it shows and the question its toggle asks there.
struct ElencoSaldato
{
    // A label for SCOPED_TRACE.
    const char* elenco;
    ui::DBGrid& griglia;
    db::Dataset& dati;
    QString rnd;
    // The exact question that toggling the paid mark must ask.
    const char* domanda;
};

// Taken once when the program starts. Every date relative to today derives from it.
const QDate kOggi = QDate::currentDate();
// The kind clause the filter builds when all five boxes are ticked, including its leading and
// trailing blanks.
const QString kTipiTutti =
    QStringLiteral(" AND (  TIPODOC = 0 OR  TIPODOC = 1 OR  TIPODOC = 2 OR  TIPODOC = 3 OR  "
                   "TIPODOC = 4 ) ");

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Filter text

TEST_F(MainWindow, FilterTextOfTheDefaultSearchForAYear)
{
    // The dates go into the filter as dd/MM/yyyy text. Both ends are inclusive, and the kind
    // clause follows.
    mostra();
    periodo(QDate(2013, 1, 1), QDate(2013, 12, 31));
    EXPECT_EQ(
        m_dm->TFatture.filter(),
        QStringLiteral("DATA >= '01/01/2013' AND DATA <= '31/12/2013' AND (  TIPODOC = 0 OR  TIPODOC = 1 OR  "
                       "TIPODOC = 2 OR  TIPODOC = 3 OR  TIPODOC = 4 ) "));
    EXPECT_TRUE(m_dm->TFatture.isFiltered());
}

// Types into each date box with the keyboard and checks that the filter takes the typed period
// when focus leaves the box.
TEST_F(MainWindow, ADateTypedOverTheSelectedPeriodIsThePeriodOfTheFilter)
{
    mostra();
    const int anno = kOggi.year();
    const QString inizio = QDate(anno, 1, 1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString fine = QDate(anno, 12, 31).toString(QStringLiteral("dd/MM/yyyy"));
    const struct
    {
        const char* casella;
        const char* digitato;
        QString periodo;
    } casi[] = {
        {"DTStartF", "31/12/2025", QStringLiteral("DATA >= '31/12/2025' AND DATA <= '%1'").arg(fine)},
        {"DTStartF", "29022024", QStringLiteral("DATA >= '29/02/2024' AND DATA <= '%1'").arg(fine)},
        {"DTStopF", "01/02/2031", QStringLiteral("DATA >= '%1' AND DATA <= '01/02/2031'").arg(inizio)},
        // A text that is no day leaves the period as it was once the box is left.
        {"DTStopF", "31/02/2031", QStringLiteral("DATA >= '%1' AND DATA <= '%2'").arg(inizio, fine)},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.casella) + " " + c.digitato);
        // The period is reset each round, so a case never starts from the date a previous case
        // typed.
        periodo(QDate(anno, 1, 1), QDate(anno, 12, 31));
        auto& data = controllo<ui::DateEdit>(QString::fromLatin1(c.casella));
        // The window must be active for setFocus to give the box focus, and the assertion checks
        // that it did.
        QApplication::setActiveWindow(m_window.get());
        data.setFocus();
        ASSERT_TRUE(data.hasFocus());
        // Ctrl+A selects the whole text, so the typed characters replace the old date instead of
        // mixing with it.
        QTest::keyClick(&data, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&data, QString::fromLatin1(c.digitato));
        // Tab moves focus out of the box, which is when the typed date is taken into the filter.
        QTest::keyClick(&data, Qt::Key_Tab);
        EXPECT_FALSE(data.hasFocus());
        // A prefix is checked because the kind clause follows the period.
        EXPECT_TRUE(m_dm->TFatture.filter().startsWith(c.periodo)) << m_dm->TFatture.filter().toStdString();
        // Even the case with an impossible day must leave a valid date in the box.
        EXPECT_TRUE(data.date().isValid()) << data.maskedText().toStdString();
    }
}

// The filter text for each control on its own, after a period of 2013. The parts come in a fixed
// order: period, search, kinds, state.
TEST_F(MainWindow, FilterTextOfEachControl)
{
    mostra();
    const QString periodo2013 = QStringLiteral("DATA >= '01/01/2013' AND DATA <= '31/12/2013'");
    const struct
    {
        const char* caso;
        QString ricerca;
        QList<int> tipi;
        int stato;
        QString atteso;
    } casi[] = {
        {"search text kept as typed",
         QStringLiteral(" Rossi "),
         {0, 1, 2, 3, 4},
         0,
         periodo2013 + QStringLiteral(" AND (RAGIONE_SOCIALE LIKE '% Rossi %' OR CLC_NUM LIKE '% Rossi %')") +
             kTipiTutti},
        {"quote in the search doubled",
         QStringLiteral("D'Angelo"),
         {0, 1, 2, 3, 4},
         0,
         periodo2013 +
             QStringLiteral(" AND (RAGIONE_SOCIALE LIKE '%D''Angelo%' OR CLC_NUM LIKE '%D''Angelo%')") +
             kTipiTutti},
        {"blanks only add no search", QStringLiteral("   "), {0, 1, 2, 3, 4}, 0, periodo2013 + kTipiTutti},
        {"some kinds",
         QString(),
         {1, 3},
         0,
         periodo2013 + QStringLiteral(" AND (  TIPODOC = 1 OR  TIPODOC = 3 ) ")},
        {"one kind", QString(), {4}, 0, periodo2013 + QStringLiteral(" AND (  TIPODOC = 4 ) ")},
        {"no kind", QString(), {}, 0, periodo2013 + QStringLiteral(" AND TIPODOC = -1")},
        {"paid",
         QString(),
         {0, 1, 2, 3, 4},
         1,
         periodo2013 + kTipiTutti + QStringLiteral(" AND SALDATO = 1")},
        {"not paid",
         QString(),
         {2},
         2,
         periodo2013 + QStringLiteral(" AND (  TIPODOC = 2 ) ") + QStringLiteral(" AND SALDATO = 0")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // Every control is set in each round, so no case inherits a previous case's search, kinds
        // or state.
        periodo(QDate(2013, 1, 1), QDate(2013, 12, 31));
        cerca().setText(c.ricerca);
        spunta(c.tipi);
        stato(c.stato);
        EXPECT_EQ(m_dm->TFatture.filter(), c.atteso);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Filtering real documents

class DocumentList : public MainWindow
{
protected:
    // Loads eight documents, six of them in 2013. Their amounts are 100, 200, 400, 800, 1600 and
    // 3200, so every total names its rows: 2400 can only be D plus E, and 900 only A plus D. G and
    // H fall one day outside each end of 2013.
    void SetUp() override
    {
        MainWindow::SetUp();
        const QList<Documento> documenti = {
            {.rnd = "A",
             .data = {2013, 1, 1},
             .tipo = 0,
             .numero = 1,
             .ragioneSociale = "Mario Rossi",
             .importo = 100,
             .saldato = 1},
            {.rnd = "B",
             .data = {2013, 12, 31},
             .tipo = 1,
             .numero = 2,
             .ragioneSociale = "Rossi Srl",
             .importo = 200},
            {.rnd = "C",
             .data = {2013, 6, 15},
             .tipo = 2,
             .numero = 12,
             .suffisso = "/A",
             .ragioneSociale = "Bianchi",
             .importo = 400},
            {.rnd = "D",
             .data = {2013, 3, 5},
             .tipo = 3,
             .numero = 3,
             .ragioneSociale = QVariant(),
             .importo = 800,
             .saldato = 1},
            {.rnd = "E",
             .data = {2013, 7, 20},
             .tipo = 4,
             .numero = 7,
             .suffisso = QVariant(),
             .ragioneSociale = "Verdi & Figli",
             .importo = 1600},
            {.rnd = "F",
             .data = {2013, 9, 9},
             .tipo = 0,
             .numero = 8,
             .ragioneSociale = "Bar D'Angelo",
             .importo = 3200},
            {.rnd = "G", .data = {2012, 12, 31}, .tipo = 0, .numero = 40, .ragioneSociale = "Mario Rossi"},
            {.rnd = "H", .data = {2014, 1, 1}, .tipo = 0, .numero = 1, .ragioneSociale = "Mario Rossi"},
        };
        for (const Documento& d : documenti)
            inserisci(d);
        // The rows must be committed before the window loads its lists.
        conferma();
        mostra();
        // Page 1 holds the full document list.
        PageControl()->setCurrentIndex(1);
        periodo(QDate(2013, 1, 1), QDate(2013, 12, 31));
    }

    QTabWidget* PageControl() const { return m_window->pagine(); }
};

// Checks the rows, the row count, the count label and the amount total that each filter setting
// gives on the eight documents.
TEST_F(DocumentList, FilterAppliesToTheRows)
{
    // All six documents dated 2013; G and H are outside the year.
    const QStringList tutti = {"A", "B", "C", "D", "E", "F"};
    const struct
    {
        const char* caso;
        std::function<void()> imposta;
        QStringList attesi;
        const char* importo;
    } casi[] = {
        {"whole year, both ends included", [] {}, tutti, "€ 6.300,00"},
        {"no kind ticked", [this] { spunta({}); }, {}, "€ 0,00"},
        {"some kinds",
         [this] {
             // Kinds 3 and 4 keep only D and E, which gives 800 + 1600 = 2400.
             spunta({3, 4});
         },
         {"D", "E"},
         "€ 2.400,00"},
        {"paid", [this] { stato(1); }, {"A", "D"}, "€ 900,00"},
        {"not paid", [this] { stato(2); }, {"B", "C", "E", "F"}, "€ 5.400,00"},
        {"start after stop",
         [this] {
             // A start after the stop matches nothing and gives an empty list, not an error.
             periodo({2013, 12, 31}, {2013, 1, 1});
         },
         {},
         "€ 0,00"},
        {"one-day period",
         [this] {
             // Both ends are inclusive, so a one-day period on 31/12 still finds B.
             periodo({2013, 12, 31}, {2013, 12, 31});
         },
         {"B"},
         "€ 200,00"},
        {"previous year",
         [this] {
             // G alone is in 2012, and its amount is zero.
             periodo({2012, 1, 1}, {2012, 12, 31});
         },
         {"G"},
         "€ 0,00"},
        {"blanks only", [this] { cerca().setText(QStringLiteral("   ")); }, tutti, "€ 6.300,00"},
        {"name in any letter case",
         [this] { cerca().setText(QStringLiteral("rOSSI")); },
         {"A", "B"},
         "€ 300,00"},
        {"blank kept at the end", [this] { cerca().setText(QStringLiteral("Rossi ")); }, {"B"}, "€ 200,00"},
        {"blank kept at the start", [this] { cerca().setText(QStringLiteral(" Rossi")); }, {"A"}, "€ 100,00"},
        {"number and suffix in any letter case",
         [this] { cerca().setText(QStringLiteral("12/a")); },
         {"C"},
         "€ 400,00"},
        {"NULL name found by number", [this] { cerca().setText(QStringLiteral("3")); }, {"D"}, "€ 800,00"},
        {"number with NULL suffix", [this] { cerca().setText(QStringLiteral("7")); }, {"E"}, "€ 1.600,00"},
        {"quote in the search", [this] { cerca().setText(QStringLiteral("d'angelo")); }, {"F"}, "€ 3.200,00"},
        {"search and state together",
         [this] {
             cerca().setText(QStringLiteral("rossi"));
             stato(2);
         },
         {"B"},
         "€ 200,00"},
    };
    // Each case starts from the whole year, no search text, all kinds and any state, then applies
    // its own change.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        periodo(QDate(2013, 1, 1), QDate(2013, 12, 31));
        cerca().clear();
        spunta({0, 1, 2, 3, 4});
        stato(0);
        // Outcomes under the search text: "Rossi " keeps its trailing blank, so it matches "Rossi
        // Srl" but not "Mario Rossi". " Rossi" matches only the reverse. "3" and "7" match only
        // D's and E's numbers, which reach D despite its NULL name and E despite its NULL suffix.
        c.imposta();
        EXPECT_EQ(ordinati(mostrati(m_dm->TFatture)), c.attesi);
        // The grid must show the same rows as the dataset.
        EXPECT_EQ(griglia().model()->rowCount(), c.attesi.size());
        EXPECT_EQ(testo("LNumeroDocumenti"), QString::number(c.attesi.size()));
        EXPECT_EQ(testo("LImporto"), QString::fromUtf8(c.importo));
        // With no rows, the taxable and tax totals must also read zero, not stay blank.
        if (c.attesi.isEmpty()) {
            EXPECT_EQ(testo("LImponibile"), QStringLiteral("€ 0,00"));
            EXPECT_EQ(testo("LImposta"), QStringLiteral("€ 0,00"));
        }
    }
}

// The search made before a reload still applies to the rows the reload brings in.
TEST_F(DocumentList, FilterStaysWhenTheListIsReloaded)
{
    cerca().setText(QStringLiteral("rossi"));
    ASSERT_EQ(ordinati(mostrati(m_dm->TFatture)), (QStringList{"A", "B"}));
    inserisci({.rnd = "I",
               .data = {2013, 5, 5},
               .tipo = 0,
               .numero = 9,
               .ragioneSociale = "Rossi e Figli",
               .importo = 5});
    inserisci({.rnd = "J", .data = {2013, 5, 6}, .tipo = 0, .numero = 10, .ragioneSociale = "Neri"});
    m_dm->TSDatabase.commit();
    m_dm->TSDatabase.start();
    // Leaving and coming back to the page reloads the list under the same filter.
    m_window->pagine()->setCurrentIndex(0);
    m_window->pagine()->setCurrentIndex(1);
    EXPECT_EQ(ordinati(mostrati(m_dm->TFatture)), (QStringList{"A", "B", "I"}));
    EXPECT_EQ(testo("LNumeroDocumenti"), QStringLiteral("3"));
    EXPECT_EQ(testo("LImporto"), QStringLiteral("€ 305,00"));
}

// The toggle action of the accessibility interface clicks the box or radio as a user would, so the
// filter must follow it the same way.
TEST_F(MainWindow, KindBoxesAndStateRadiosFilterAlikeThroughTheAccessibilityBus)
{
    mostra();
    const auto attiva = [this](const QString& nome) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&controllo<QAbstractButton>(nome));
        ASSERT_TRUE(a && a->actionInterface()) << nome.toStdString();
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    attiva(QStringLiteral("CBRicevuta"));
    // CBRicevuta is kind 2, so unticking it drops only that kind from the clause.
    EXPECT_FALSE(m_dm->TFatture.filter().contains(QStringLiteral("TIPODOC = 2")));
    EXPECT_TRUE(m_dm->TFatture.filter().contains(QStringLiteral("TIPODOC = 3")));
    attiva(QStringLiteral("RBStato2"));
    EXPECT_TRUE(m_dm->TFatture.filter().endsWith(QStringLiteral(" AND SALDATO = 0")));
    attiva(QStringLiteral("RBStato1"));
    EXPECT_TRUE(m_dm->TFatture.filter().endsWith(QStringLiteral(" AND SALDATO = 1")));
    attiva(QStringLiteral("CBRicevuta"));
    EXPECT_TRUE(m_dm->TFatture.filter().contains(QStringLiteral("TIPODOC = 2")));
}

// A and B carry all the amounts: 999999.99 + 1000000.01 = 2000000.00 total, 1000.25 + 234.25 =
// 1234.50 taxable and 0.1 + 0.2 = 0.30 tax. The other 1232 rows are kind 2 with zero amounts, so
// only the count, 1234, changes.
TEST_F(MainWindow, TotalsStripUsesThousandsSeparatorsAndTwoDecimals)
{
    inserisci({.rnd = "A",
               .data = kOggi,
               .numero = 1,
               .imponibile = 1000.25,
               .imposta = 0.1,
               .importo = 999999.99});
    inserisci({.rnd = "B",
               .data = kOggi,
               .numero = 2,
               .imponibile = 234.25,
               .imposta = 0.2,
               .importo = 1000000.01});
    // Another 1232 documents from one statement, so the count needs a separator.
    db::Query::execute(
        m_dm->TSDatabase,
        QStringLiteral("INSERT INTO TFATTURE (ID, RND, DATA, TIPODOC, NUMERO, IMPONIBILE, IMPOSTA, "
                       "IMPORTO, SALDATO) WITH RECURSIVE R AS (SELECT 0 AS N FROM RDB$DATABASE UNION ALL "
                       "SELECT N + 1 FROM R WHERE N < 99), C AS (SELECT A.N * 100 + B.N + 1 AS I FROM R A "
                       "CROSS JOIN R B) SELECT NULL, 'X' || I, DATE '%1', 2, I, 0, 0, 0, 0 FROM C "
                       "WHERE I <= 1232")
            .arg(kOggi.toString(Qt::ISODate)));
    // All 1234 rows are committed together before the window loads them.
    conferma();
    mostra();
    // All rows are dated today, inside the current year's default period.
    EXPECT_EQ(m_dm->TFatture.count(), 1234);
    EXPECT_EQ(testo("LNumeroDocumenti"), QStringLiteral("1.234"));
    EXPECT_EQ(testo("LImponibile"), QStringLiteral("€ 1.234,50"));
    EXPECT_EQ(testo("LImposta"), QStringLiteral("€ 0,30"));
    EXPECT_EQ(testo("LImporto"), QStringLiteral("€ 2.000.000,00"));

    // Two documents left.
    spunta({0});
    // Ticking only kind 0 keeps A and B, since the 1232 added rows are kind 2. The taxable total
    // stays the same.
    EXPECT_EQ(testo("LNumeroDocumenti"), QStringLiteral("2"));
    EXPECT_EQ(testo("LImponibile"), QStringLiteral("€ 1.234,50"));
}

// Both grids order numbers as text, descending, so "9" comes first and "10" last, with "12/A" and
// "100" between.
TEST_F(MainWindow, NumbersSortAsTextInBothLists)
{
    for (int numero : {10, 9, 100})
        inserisci({.rnd = QString::number(numero), .data = kOggi, .numero = numero});
    inserisci({.rnd = "12/A", .data = kOggi, .numero = 12, .suffisso = "/A"});
    conferma();
    mostra();
    // The document list is sorted once its page is on screen.
    m_window->pagine()->setCurrentIndex(1);
    // In descending numeric order this would be 100, 12, 10, 9. Only a text sort gives this order.
    const QStringList attesi = {"9", "12/A", "100", "10"};
    EXPECT_EQ(mostrati(m_dm->TFatture, QStringLiteral("NUMEROSUFF")), attesi);
    // The recent list's NUMERO column carries the suffix too, as "12/A" here shows.
    EXPECT_EQ(mostrati(m_window->QFatture, QStringLiteral("NUMERO")), attesi);
    for (ui::DBGrid* g : {&griglia(), &recenti()}) {
        SCOPED_TRACE(g->objectName().toStdString());
        const auto* modello = g->datasetModel();
        QStringList numeri;
        for (int row = 0; row < modello->rowCount(); ++row)
            numeri << modello->displayText(row, 0);
        EXPECT_EQ(numeri, attesi);
    }
    // Still so after the lists are loaded again.
    m_window->pagine()->setCurrentIndex(0);
    m_window->pagine()->setCurrentIndex(1);
    EXPECT_EQ(mostrati(m_dm->TFatture, QStringLiteral("NUMEROSUFF")), attesi);
    EXPECT_EQ(mostrati(m_window->QFatture, QStringLiteral("NUMERO")), attesi);
}

// ---------------------------------------------------------------------------------------------------------
// Recent documents

TEST_F(MainWindow, RecentListHoldsTheLastThirtyDaysAndTheFuture)
{
    // A date 29 days back is kept, while 30 and 31 days back are dropped. Dates after today are
    // kept however far ahead, as 400 days shows.
    const struct
    {
        const char* rnd;
        QDate data;
    } documenti[] = {
        {"oggi-31", kOggi.addDays(-31)}, {"oggi-30", kOggi.addDays(-30)},
        {"oggi-29", kOggi.addDays(-29)}, {"oggi", kOggi},
        {"oggi+1", kOggi.addDays(1)},    {"oggi+400", kOggi.addDays(400)},
    };
    int numero = 0;
    for (const auto& d : documenti)
        inserisci({.rnd = d.rnd, .data = d.data, .tipo = 3, .numero = ++numero});
    conferma();
    mostra();
    // The set is compared sorted, since the order of the recent list is not what this test checks.
    EXPECT_EQ(ordinati(mostrati(m_window->QFatture)), ordinati({"oggi-29", "oggi", "oggi+1", "oggi+400"}));
    // The kind's list name is computed for this list too.
    ASSERT_TRUE(m_window->QFatture.locate(QStringLiteral("RND"), QStringLiteral("oggi")));
    // Kind 3 is named "Preventivo".
    EXPECT_EQ(m_window->QFatture.value(QStringLiteral("CLC_NOMEDOCUMENTO")).toString(),
              QStringLiteral("Preventivo"));
}

// ---------------------------------------------------------------------------------------------------------
// Paid flag

TEST_F(MainWindow, PaidFlagAsksAndStoresTheAnswerInBothLists)
{
    // Each case toggles the paid mark once in each list and checks the question, the stored value
    // and the ticked state. A No answer must leave the value as it was.
    const struct
    {
        const char* caso;
        QVariant saldato;
        Answer risposta;
        int atteso;
        const char* domandaElenco;
        const char* domandaRecenti;
    } casi[] = {
        {"not paid, Yes", 0, Answer::Yes, 1, "Segnare la Fattura come saldato?",
         "Segnare la 5/B come saldato?"},
        {"not paid, No", 0, Answer::No, 0, "Segnare la Fattura come saldato?",
         "Segnare la 5/B come saldato?"},
        {"paid, Yes", 1, Answer::Yes, 0, "Segnare la Fattura come non saldato?",
         "Segnare la 5/B come non saldato?"},
        {"paid, No", 1, Answer::No, 1, "Segnare la Fattura come non saldato?",
         "Segnare la 5/B come non saldato?"},
        {"NULL counts as not paid", QVariant(), Answer::Yes, 1, "Segnare la Fattura come saldato?",
         "Segnare la 5/B come saldato?"},
    };
    // Builds a key from a letter and the case's position in the array. For example, the third case
    // gives "E2" in the full list and "R2" in the recent list.
    const auto chiave = [&casi](const auto& c, char elenco) {
        return QStringLiteral("%1%2").arg(QLatin1Char(elenco)).arg(&c - casi);
    };
    int numero = 0;
    for (const auto& c : casi) {
        // The full-list rows are all kind 0 with distinct numbers, so their question names only
        // the kind.
        inserisci({.rnd = chiave(c, 'E'),
                   .data = kOggi,
                   .numero = ++numero,
                   .ragioneSociale = "Rossi",
                   .imponibile = 10.1,
                   .imposta = 2.22,
                   .importo = 12.32,
                   .saldato = c.saldato});
        // The same number in five series (one per kind), as a series holds a number only once.
        inserisci({.rnd = chiave(c, 'R'),
                   .data = kOggi,
                   .tipo = int(&c - casi),
                   .numero = 5,
                   .suffisso = "/B",
                   .ragioneSociale = "Rossi",
                   .imponibile = 10.1,
                   .imposta = 2.22,
                   .importo = 12.32,
                   .saldato = c.saldato});
    }
    conferma();
    // Both lists load the rows committed above. All are dated today, so they are in the current
    // year and the recent list.
    mostra();

    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const ElencoSaldato elenchi[] = {
            {"full list", griglia(), m_dm->TFatture, chiave(c, 'E'), c.domandaElenco},
            {"recent list", recenti(), m_window->QFatture, chiave(c, 'R'), c.domandaRecenti},
        };
        for (const auto& e : elenchi) {
            SCOPED_TRACE(e.elenco);
            // Cleared before each toggle, so exactly one question and one answer belong to this
            // toggle.
            m_dialogs.clear();
            m_dialogs.queueAnswer(c.risposta);
            const QModelIndex cella = cellaSaldato(e.griglia, e.dati, e.rnd);
            ASSERT_TRUE(cella.isValid());
            cliccaSaldato(e.griglia, cella);
            // The full list's question names the document's kind, while the recent list's names
            // its number and suffix.
            EXPECT_EQ(m_dialogs.questions(), QStringList{QString::fromUtf8(e.domanda)});
            // Read through a separate transaction, so a match means the answer was committed, not
            // just held in the list.
            EXPECT_EQ(saldatoDi(e.rnd), QVariant(c.atteso)) << "in the database";
            const QModelIndex dopo = cellaSaldato(e.griglia, e.dati, e.rnd);
            // The cell is looked up again, since a stored change could reload the list.
            EXPECT_EQ(dopo.data(Qt::CheckStateRole).toInt(), c.atteso == 1 ? Qt::Checked : Qt::Unchecked);
            // After the toggle the dataset is back in Browse, so it is ready for the next edit.
            EXPECT_EQ(e.dati.state(), db::Dataset::State::Browse);
        }
    }
    // The recent list writes every column but its number text, and the rows keep their numbers.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TFATTURE WHERE NUMERO = 5 AND SUFFISSO = '/B'"), 5);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TFATTURE WHERE IMPORTO = 12.32 AND IMPOSTA = 2.22"), 10);
    // No cached change is left waiting in the recent list's dataset.
    EXPECT_FALSE(m_window->QFatture.hasPendingUpdates());
}

// A trigger that rejects every update of TFATTURE makes the paid write fail in both lists. The
// test checks the error shown and that the cell falls back to the stored value, then checks that
// toggling works again once the trigger is dropped.
TEST_F(MainWindow, FailedPaidFlagWriteIsShownAndTheListShowsTheDatabaseAgain)
{
    inserisci({.rnd = "E", .data = kOggi, .numero = 1});
    inserisci({.rnd = "R", .data = kOggi, .numero = 5, .suffisso = "/B"});
    conferma();
    mostra();
    ASSERT_TRUE(SqlDiretto::esegui(
        m_dm->Database, QStringLiteral("CREATE EXCEPTION E_SALDATO_RIFIUTATO 'saldato rifiutato';\n"
                                       "SET TERM ^ ;\n"
                                       "CREATE TRIGGER TFATTURE_RIFIUTA FOR TFATTURE ACTIVE BEFORE UPDATE "
                                       "POSITION 5 AS BEGIN EXCEPTION E_SALDATO_RIFIUTATO; END^\n"
                                       "SET TERM ; ^\n")));
    const ElencoSaldato elenchi[] = {
        {"full list", griglia(), m_dm->TFatture, QStringLiteral("E"), "Segnare la Fattura come saldato?"},
        {"recent list", recenti(), m_window->QFatture, QStringLiteral("R"), "Segnare la 5/B come saldato?"},
    };
    for (const auto& e : elenchi) {
        SCOPED_TRACE(e.elenco);
        m_dialogs.clear();
        m_dialogs.queueAnswer(Answer::Yes);
        cliccaSaldato(e.griglia, cellaSaldato(e.griglia, e.dati, e.rnd));
        // Exactly one error is shown, and it carries the database exception's text.
        ASSERT_EQ(m_dialogs.errors().size(), 1);
        EXPECT_TRUE(m_dialogs.errors().first().contains(QStringLiteral("saldato rifiutato")))
            << m_dialogs.errors().first().toStdString();
        EXPECT_EQ(saldatoDi(e.rnd), QVariant(0)) << "in the database";
        // The cell shows the stored value again, not what the click asked for.
        EXPECT_EQ(cellaSaldato(e.griglia, e.dati, e.rnd).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(e.dati.state(), db::Dataset::State::Browse);
        EXPECT_FALSE(e.dati.hasPendingUpdates());
        // The dataset's transaction is still active, so the list can be edited after the failure.
        EXPECT_TRUE(e.dati.transaction().isActive());
    }

    // Once the database accepts the change again, the next toggle asks from the stored value and stores it.
    ASSERT_TRUE(SqlDiretto::esegui(
        m_dm->Database,
        QStringLiteral("DROP TRIGGER TFATTURE_RIFIUTA;\nDROP EXCEPTION E_SALDATO_RIFIUTATO;")));
    for (const auto& e : elenchi) {
        SCOPED_TRACE(e.elenco);
        m_dialogs.clear();
        m_dialogs.queueAnswer(Answer::Yes);
        cliccaSaldato(e.griglia, cellaSaldato(e.griglia, e.dati, e.rnd));
        // shown() counts every dialog, so this also proves no error followed the question.
        EXPECT_EQ(m_dialogs.shown(), QStringList{QString::fromUtf8(e.domanda)});
        EXPECT_EQ(saldatoDi(e.rnd), QVariant(1)) << "in the database";
        EXPECT_EQ(cellaSaldato(e.griglia, e.dati, e.rnd).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Delete

TEST_F(MainWindow, DeleteAsksWithKindNumberAndDateAndRemovesTheLines)
{
    // Each case gives the question's expected shape: kind name, number with any suffix, and date
    // as dd/MM/yyyy. For example, F12 gives "Fattura 12/A del 20/11/2013", while a NULL suffix
    // leaves just the number, as "7" shows.
    const struct
    {
        const char* caso;
        Documento documento;
        int righe;
        Answer risposta;
        const char* domanda;
    } casi[] = {
        {"quotation with lines, Yes",
         {.rnd = "P3", .data = {2013, 3, 5}, .tipo = 3, .numero = 3},
         2,
         Answer::Yes,
         "Eliminare la Preventivo 3 del 05/03/2013?"},
        {"quotation with lines, No",
         {.rnd = "P4", .data = {2013, 3, 6}, .tipo = 3, .numero = 4},
         2,
         Answer::No,
         "Eliminare la Preventivo 4 del 06/03/2013?"},
        {"invoice with suffix, no lines",
         {.rnd = "F12", .data = {2013, 11, 20}, .tipo = 0, .numero = 12, .suffisso = "/A"},
         0,
         Answer::Yes,
         "Eliminare la Fattura 12/A del 20/11/2013?"},
        {"pro-forma with NULL suffix",
         {.rnd = "PF7", .data = {2013, 1, 9}, .tipo = 1, .numero = 7, .suffisso = QVariant()},
         1,
         Answer::Yes,
         "Eliminare la Fattura proforma 7 del 09/01/2013?"},
    };
    for (const auto& c : casi) {
        inserisci(c.documento);
        for (int r = 0; r < c.righe; ++r)
            riga(c.documento.rnd, QStringLiteral("riga %1").arg(r));
    }
    // A document whose lines must survive every delete.
    inserisci({.rnd = "ALTRO", .data = {2013, 2, 2}, .numero = 1});
    riga(QStringLiteral("ALTRO"), QStringLiteral("resta"));
    conferma();
    mostra();
    periodo(QDate(2013, 1, 1), QDate(2013, 12, 31));

    // The expected count falls by one only when a case answers Yes.
    int documenti = m_dm->TFatture.count();
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const QString rnd = c.documento.rnd;
        ASSERT_TRUE(m_dm->TFatture.locate(QStringLiteral("RND"), rnd));
        m_dialogs.clear();
        m_dialogs.queueAnswer(c.risposta);
        // Deletes the row that locate just made current.
        m_window->BEliminaFatturaClick();
        EXPECT_EQ(m_dialogs.questions(), QStringList{QString::fromUtf8(c.domanda)});
        const bool eliminato = c.risposta == Answer::Yes;
        if (eliminato)
            --documenti;
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TFATTURE WHERE RND = '%1'").arg(rnd)),
                  eliminato ? 0 : 1);
        // Yes also removes the document's lines. No keeps all of them.
        EXPECT_EQ(
            conta(QStringLiteral("SELECT COUNT(*) FROM TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(rnd)),
            eliminato ? 0 : c.righe);
        EXPECT_EQ(mostrati(m_dm->TFatture).contains(rnd), !eliminato);
        EXPECT_EQ(m_dm->TFatture.count(), documenti);
        // The count label follows the list after each delete.
        EXPECT_EQ(testo("LNumeroDocumenti"), QString::number(documenti));
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TDETTFATTURE WHERE RND_FATTURA = 'ALTRO'"), 1);
    // Nothing is left uncommitted in the list's transaction.
    EXPECT_FALSE(m_dm->TSTFatture.isActive() && m_dm->TFatture.hasPendingUpdates());
}

// With both lists empty, the edit and delete commands show no dialog and change nothing in the
// database.
TEST_F(MainWindow, ListCommandsDoNothingOnAnEmptyList)
{
    // A document outside the current year and outside the last 30 days: both lists show nothing.
    inserisci({.rnd = "A", .data = {2013, 1, 1}, .numero = 1});
    conferma();
    mostra();
    // The one document is dated 2013, outside the current year's period and outside the recent
    // window.
    ASSERT_TRUE(m_dm->TFatture.isEmpty());
    ASSERT_TRUE(m_window->QFatture.isEmpty());
    m_window->BModificaDocumentoClick();
    m_window->BModificaDocHomeClick();
    m_window->BEliminaFatturaClick();
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
    // The row is still in the database, so delete did nothing.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TFATTURE"), 1);
}

// When the document's delete fails, its lines must stay too: the lines and the document go
// together or not at all.
TEST_F(MainWindow, FailedDeleteKeepsTheLinesToo)
{
    inserisci({.rnd = "P3", .data = kOggi, .tipo = 3, .numero = 3});
    riga(QStringLiteral("P3"), QStringLiteral("riga"));
    conferma();
    mostra();
    ASSERT_TRUE(m_dm->TFatture.locate(QStringLiteral("RND"), QStringLiteral("P3")));
    // Someone else changes the document after the list was loaded, so the list's delete finds no row.
    {
        db::Transaction altra(m_dm->Database);
        altra.start();
        // Committed in a separate transaction, so the list still holds the older state of the row.
        db::Query::execute(altra, QStringLiteral("UPDATE TFATTURE SET NOTE = 'cambiata' WHERE RND = 'P3'"));
        altra.commit();
    }
    m_dialogs.queueAnswer(Answer::Yes);
    m_window->BEliminaFatturaClick();
    // One error is shown, and it carries the database layer's message.
    EXPECT_EQ(m_dialogs.errors().size(), 1) << "the database layer's message";
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TFATTURE WHERE RND = 'P3'"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TDETTFATTURE WHERE RND_FATTURA = 'P3'"), 1)
        << "the lines went without their document";
    // The expected error is cleared, so TearDown does not fail the test on it.
    m_dialogs.clear();
}

// A NULL company name makes the show open the settings once, as a first start, before the lists
// are filtered. A name set skips the settings.
TEST_F(MainWindow, FirstShowWithoutCompanyNameOpensTheSettingsFirst)
{
    const struct
    {
        const char* caso;
        QVariant ragioneSociale;
        QList<bool> aperture;
    } casi[] = {
        {"no company name", QVariant(), {true}},
        {"company name set", QStringLiteral("Studio Rossi"), {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(m_dm->TOpzioni.first());
        // The name is posted before the window is built, so the show reads it.
        m_dm->TOpzioni.setValue(QStringLiteral("RAGIONE_SOCIALE"), c.ragioneSociale);
        m_dm->TOpzioni.post();
        crea();
        QList<bool> aperture;
        m_window->apriImpostazioni = [&](bool primoAvvio) {
            aperture << primoAvvio;
            // Nothing of the lists has run yet.
            EXPECT_TRUE(m_dm->TFatture.filter().isEmpty());
            // Returning true lets the show go on to set up the lists.
            return true;
        };
        m_window->show();
        EXPECT_EQ(aperture, c.aperture);
        // By the end of the show the list filter is set in both cases.
        EXPECT_FALSE(m_dm->TFatture.filter().isEmpty());
        // Resetting the window and clearing the filter gives the next case an unfiltered start, as
        // at program start.
        m_window.reset();
        m_dm->TFatture.setFilter(QString());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Opening a document

TEST_F(MainWindow, EditingFromTheFullListSelectsTheSameDocumentAgain)
{
    // Three editor behaviours: closing, saving, and another session adding rows. After each, the
    // full list must be back on D3 with the grid's current row matching the dataset's record.
    const struct
    {
        const char* caso;
        std::function<void(TFFattura&, const QString& rnd, int tipo)> editor;
    } casi[] = {
        {"editor closed without changes", [](TFFattura&, const QString&, int) {}},
        {"editor saves",
         [](TFFattura& e, const QString& rnd, int tipo) {
             // preparaDocumento loads the document before it is edited and saved.
             e.preparaDocumento(rnd, tipo);
             e.documento().setValue(QStringLiteral("NOTE"), QStringLiteral("modificato"));
             EXPECT_TRUE(e.SalvaDocumento());
         }},
        {"documents added meanwhile move the row",
         [this](TFFattura&, const QString&, int) {
             db::Transaction altra(m_dm->Database);
             altra.start();
             // The numbers 98 and 99 sort as text before the five documents, so D3 moves to a
             // later row once the list reloads.
             for (const char* numero : {"98", "99"})
                 db::Query::execute(altra,
                                    QStringLiteral("INSERT INTO TFATTURE (ID, RND, DATA, TIPODOC, NUMERO, "
                                                   "SALDATO) VALUES (NULL, 'N%1', CURRENT_DATE, 0, %1, 0)")
                                        .arg(QString::fromLatin1(numero)));
             altra.commit();
         }},
    };
    // The editor saves only a document whose customer it finds in the customers.
    db::Query::execute(m_dm->TSDatabase,
                       QStringLiteral("INSERT INTO TCLIENTI (ID, RAGIONE_SOCIALE) VALUES (NULL, 'Rossi')"));
    // Five quotations of today, each with one line, all tied to the same customer below.
    for (int n = 1; n <= 5; ++n) {
        const QString rnd = QStringLiteral("D%1").arg(n);
        inserisci({.rnd = rnd, .data = kOggi, .tipo = 3, .numero = n, .ragioneSociale = "Rossi"});
        riga(rnd, QStringLiteral("Consulenza"));
    }
    // Every document points to the one customer just added.
    db::Query::execute(m_dm->TSDatabase,
                       QStringLiteral("UPDATE TFATTURE SET ID_CLIENTE = (SELECT MAX(ID) FROM TCLIENTI)"));
    conferma();
    // The customers are reloaded so the editor can find the new one when it saves.
    m_dm->TClienti.refresh();
    mostra();
    m_window->pagine()->setCurrentIndex(1);

    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        m_dialogs.clear();
        // locate makes D3 current; its ID is the value to find again after the editor.
        ASSERT_TRUE(m_dm->TFatture.locate(QStringLiteral("RND"), QStringLiteral("D3")));
        const QVariant id = m_dm->TFatture.value(QStringLiteral("ID"));
        int chiamate = 0;
        m_window->apriEditor = [&](TFFattura& e, const QString& rnd, int tipo) {
            ++chiamate;
            EXPECT_EQ(rnd, QStringLiteral("D3"));
            EXPECT_EQ(tipo, 3);
            // Opening an existing document, so the editor is not in new-document mode.
            EXPECT_FALSE(e.NuovoDocumento);
            c.editor(e, rnd, tipo);
        };
        m_window->BModificaDocumentoClick();
        EXPECT_EQ(chiamate, 1);
        // The same document is current again, found by ID, not by its old row position.
        EXPECT_EQ(m_dm->TFatture.value(QStringLiteral("ID")), id);
        // The grid's current row follows the dataset's current record.
        EXPECT_EQ(griglia().currentIndex().row(), m_dm->TFatture.recordIndex());
        EXPECT_TRUE(m_dialogs.shown().isEmpty()) << m_dialogs.shown().join('\n').toStdString();
    }
    // Only the second case changes NOTE.
    EXPECT_EQ(leggi("SELECT NOTE FROM TFATTURE WHERE RND = 'D3'").toString(), QStringLiteral("modificato"));
    // N99 comes from the third case, so it appears only if the list was reloaded after the editor.
    EXPECT_TRUE(mostrati(m_dm->TFatture).contains(QStringLiteral("N99"))) << "the list was not reloaded";
}

// The recent list gets the same treatment: after the editor, the list is reloaded and the same
// document is current by ID.
TEST_F(MainWindow, EditingFromTheRecentListSelectsTheSameDocumentAgain)
{
    for (int n = 1; n <= 3; ++n)
        inserisci({.rnd = QStringLiteral("D%1").arg(n), .data = kOggi, .tipo = 2, .numero = n});
    conferma();
    mostra();
    ASSERT_TRUE(m_window->QFatture.locate(QStringLiteral("RND"), QStringLiteral("D2")));
    const QVariant id = m_window->QFatture.value(QStringLiteral("ID"));
    int chiamate = 0;
    m_window->apriEditor = [&](TFFattura& e, const QString& rnd, int tipo) {
        ++chiamate;
        EXPECT_EQ(rnd, QStringLiteral("D2"));
        EXPECT_EQ(tipo, 2);
        EXPECT_FALSE(e.NuovoDocumento);
        // A row committed from another session while the editor is open; it shows only if the list
        // reloads.
        db::Transaction altra(m_dm->Database);
        altra.start();
        db::Query::execute(altra, QStringLiteral("INSERT INTO TFATTURE (ID, RND, DATA, TIPODOC, NUMERO) "
                                                 "VALUES (NULL, 'N9', CURRENT_DATE, 2, 9)"));
        altra.commit();
    };
    m_window->BModificaDocHomeClick();
    EXPECT_EQ(chiamate, 1);
    EXPECT_TRUE(mostrati(m_window->QFatture).contains(QStringLiteral("N9"))) << "the list was not reloaded";
    EXPECT_EQ(m_window->QFatture.value(QStringLiteral("ID")), id);
    EXPECT_EQ(recenti().currentIndex().row(), m_window->QFatture.recordIndex());
}

// Generating an invoice from a pro-forma opens it in a second editor while the first is still
// open. Both the recent and the full list must then show the new document with both lines copied.
TEST_F(MainWindow, AGeneratedInvoiceOpensInANewEditorAndBothListsShowIt)
{
    inserisci({.rnd = "PF", .data = kOggi, .tipo = 1, .numero = 4, .ragioneSociale = "Ferri Srl"});
    riga(QStringLiteral("PF"), QStringLiteral("Progettazione"));
    riga(QStringLiteral("PF"), QStringLiteral("Sopralluogo"));
    db::Query::execute(m_dm->TSDatabase,
                       QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('Ferri Srl')"));
    db::Query::execute(m_dm->TSDatabase,
                       QStringLiteral("UPDATE TFATTURE SET ID_CLIENTE = (SELECT ID FROM TCLIENTI)"));
    conferma();
    m_dm->TClienti.refresh();
    mostra();
    ASSERT_TRUE(m_window->QFatture.locate(QStringLiteral("RND"), QStringLiteral("PF")));

    QStringList aperti;
    QString titoloGenerato;
    // Called twice, nested: first for PF, whose generate button opens the second editor on the new
    // invoice.
    m_window->apriEditor = [&](TFFattura& editor, const QString& rnd, int tipo) {
        aperti << QStringLiteral("%1/%2").arg(rnd).arg(tipo);
        editor.preparaDocumento(rnd, tipo);
        editor.show();
        if (rnd == QLatin1String("PF")) {
            // The generate window takes the proposed number and date as they come.
            editor.apriGenera = [](TFGenera& genera) {
                genera.show();
                QTest::mouseClick(genera.findChild<QPushButton*>(QStringLiteral("BGenera")), Qt::LeftButton);
            };
            QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("BGenera")), Qt::LeftButton);
        } else {
            titoloGenerato = editor.windowTitle();
            EXPECT_EQ(editor.righe().count(), 2);
            // Escape closes the generated invoice's editor, which returns control to PF's editor.
            QTest::keyClick(&editor, Qt::Key_Escape);
        }
    };
    m_window->BModificaDocHomeClick();

    ASSERT_EQ(aperti.size(), 2) << m_dialogs.shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(aperti[0], QStringLiteral("PF/1"));
    // The new document's key is the text before the first '/' of its "rnd/kind" entry.
    const QString nuovo = aperti[1].section(QLatin1Char('/'), 0, 0);
    // Kind 0 means the pro-forma became an invoice.
    EXPECT_EQ(aperti[1].section(QLatin1Char('/'), 1), QStringLiteral("0"));
    // An edit title, not a new-document one, so the generated invoice opens as a stored document.
    EXPECT_EQ(titoloGenerato, QStringLiteral("Modifica Fattura"));
    EXPECT_TRUE(m_dialogs.shown().contains(QStringLiteral("Documento creato correttamente.")));
    EXPECT_TRUE(mostrati(m_window->QFatture).contains(nuovo)) << "the recent list was not reloaded";
    EXPECT_TRUE(mostrati(m_dm->TFatture).contains(nuovo)) << "the document list was not reloaded";
    // Both lines of the pro-forma were copied to the new invoice.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(nuovo)),
              2);
}

// F2 works even away from the document pages. It opens an empty kind-0 editor in new-document
// mode, leaves the page as it was and reloads both lists.
TEST_F(MainWindow, F2OnTheCustomersPageOpensANewInvoiceAndReloadsBothLists)
{
    mostra();
    m_window->pagine()->setCurrentIndex(2);
    m_window->activateWindow();
    // Key events reach the window's shortcuts only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    struct Chiamata
    {
        QString rnd;
        int tipo;
        bool nuovo;
    };
    std::vector<Chiamata> chiamate;
    m_window->apriEditor = [&](TFFattura& e, const QString& rnd, int tipo) {
        chiamate.push_back({rnd, tipo, e.NuovoDocumento});
        // What the editor's save leaves behind.
        db::Transaction altra(m_dm->Database);
        altra.start();
        db::Query::execute(altra, QStringLiteral("INSERT INTO TFATTURE (ID, RND, DATA, TIPODOC, NUMERO) "
                                                 "VALUES (NULL, 'NUOVO', CURRENT_DATE, 0, 1)"));
        altra.commit();
    };
    QTest::keyClick(m_window.get(), Qt::Key_F2);
    ASSERT_EQ(chiamate.size(), 1u);
    // A new document has no key yet.
    EXPECT_EQ(chiamate[0].rnd, QString());
    EXPECT_EQ(chiamate[0].tipo, 0);
    EXPECT_TRUE(chiamate[0].nuovo);
    EXPECT_EQ(m_window->pagine()->currentIndex(), 2);
    EXPECT_EQ(mostrati(m_dm->TFatture), QStringList{"NUOVO"});
    EXPECT_EQ(mostrati(m_window->QFatture), QStringList{"NUOVO"});
    EXPECT_EQ(testo("LNumeroDocumenti"), QStringLiteral("1"));
}

// F2 to F6 open new documents of kinds 0 to 4. Each link on the Home panel and its twin ending in
// "2" open the same kind.
TEST_F(MainWindow, KeysAndLinksCreateEachKind)
{
    mostra();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    std::vector<int> tipi;
    m_window->apriEditor = [&](TFFattura& e, const QString&, int tipo) {
        EXPECT_TRUE(e.NuovoDocumento);
        tipi.push_back(tipo);
    };
    for (Qt::Key tasto : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
        QTest::keyClick(m_window.get(), tasto);
    EXPECT_EQ(tipi, (std::vector<int>{0, 1, 2, 3, 4}));

    // A link of the Home panel hides the panel it was in.
    controllo<QPushButton>(QStringLiteral("BNuovoDocHome")).click();
    // BNuovoDocHome makes the panel of links visible first.
    ASSERT_TRUE(controllo<QWidget>(QStringLiteral("PDocumentiHome")).isVisible());
    controllo<QPushButton>(QStringLiteral("BPreventivo")).click();
    EXPECT_FALSE(controllo<QWidget>(QStringLiteral("PDocumentiHome")).isVisible());
    EXPECT_EQ(tipi.back(), 3);

    tipi.clear();
    for (const char* link : {"BFattura", "BProforma", "BRicevuta", "BPreventivo", "BNotaCredito"}) {
        controllo<QPushButton>(QString::fromLatin1(link)).click();
        controllo<QPushButton>(QString::fromLatin1(link) + QLatin1Char('2')).click();
    }
    EXPECT_EQ(tipi, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
}

// ---------------------------------------------------------------------------------------------------------
// Grid layouts

TEST_F(MainWindow, GridLayoutsAreStoredOnCloseAndRestoredAtTheNextShow)
{
    // A is dated today and B yesterday, both in the period, with names sorting opposite to their
    // numbers.
    inserisci({.rnd = "A", .data = kOggi, .numero = 1, .ragioneSociale = "Zeta"});
    inserisci({.rnd = "B", .data = kOggi.addDays(-1), .numero = 2, .ragioneSociale = "Alfa"});
    conferma();
    // The layout file all grids share in the program folder.
    const QString file = m_folder.file(QStringLiteral("dbgrid"));
    {
        mostra();
        // The first run has no file: the design layout.
        EXPECT_FALSE(QFile::exists(file));
        // The design layout puts the number column first.
        EXPECT_EQ(griglia().horizontalHeader()->visualIndex(griglia().columnOf(QStringLiteral("NUMEROSUFF"))),
                  0);
        QHeaderView* h = griglia().horizontalHeader();
        h->moveSection(h->visualIndex(griglia().columnOf(QStringLiteral("RAGIONE_SOCIALE"))), 0);
        griglia().setColumnVisible(QStringLiteral("IMPORTO"), false);
        griglia().setSortKeys({{QStringLiteral("RAGIONE_SOCIALE"), Qt::AscendingOrder}});
        recenti().setColumnVisible(QStringLiteral("DATA"), false);
        // Closing writes the layouts. Reset destroys the window before the next show reads them.
        m_window->close();
        m_window.reset();
    }
    ASSERT_TRUE(QFile::exists(file));
    {
        QSettings ini(file, QSettings::IniFormat);
        // All four grids get a group, including those of pages never shown in that session.
        for (const char* sezione : {"dbgridclienti", "dbgridarticoli", "dbgridfatture", "dbgridochome"})
            EXPECT_TRUE(ini.childGroups().contains(QString::fromLatin1(sezione))) << sezione;
    }

    mostra();
    QHeaderView* h = griglia().horizontalHeader();
    EXPECT_EQ(h->visualIndex(griglia().columnOf(QStringLiteral("RAGIONE_SOCIALE"))), 0);
    // Moving the name to the front pushed the number column to position 1.
    EXPECT_EQ(h->visualIndex(griglia().columnOf(QStringLiteral("NUMEROSUFF"))), 1);
    EXPECT_FALSE(griglia().isColumnVisible(QStringLiteral("IMPORTO")));
    EXPECT_TRUE(griglia().isColumnVisible(QStringLiteral("DATA")));
    ASSERT_FALSE(griglia().sortKeys().isEmpty());
    EXPECT_EQ(griglia().sortKeys().first().field, QStringLiteral("RAGIONE_SOCIALE"));
    EXPECT_EQ(griglia().sortKeys().first().order, Qt::AscendingOrder);
    // Sorted by name ascending: B "Alfa" before A "Zeta", against the default number order.
    EXPECT_EQ(mostrati(m_dm->TFatture), (QStringList{"B", "A"}));
    EXPECT_FALSE(recenti().isColumnVisible(QStringLiteral("DATA")));
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

// The customers' and the articles' pages are built when first shown; a session that never shows them keeps
// their stored layouts, and the first showing gives them those layouts.
TEST_F(MainWindow, CustomerAndArticlePagesAreBuiltWhenShownWithTheirStoredLayout)
{
    // The column hidden in the first session, to be found hidden again in the third.
    const QString citta = QStringLiteral("CITTA");
    {
        mostra();
        // Until their page is shown, neither page exists as a child of the window.
        EXPECT_EQ(m_window->findChild<PaginaClienti*>(), nullptr);
        EXPECT_EQ(m_window->findChild<PaginaArticoli*>(), nullptr);
        m_window->pagine()->setCurrentIndex(2);
        auto& clienti = controllo<ui::DBGrid>(QStringLiteral("DBGClienti"));
        EXPECT_TRUE(clienti.isVisible());
        EXPECT_TRUE(clienti.isColumnVisible(citta));
        clienti.setColumnVisible(citta, false);
        m_window->close();
        m_window.reset();
    }
    // A session that stays at Home.
    mostra();
    // Staying at Home never builds the customers' page, and its stored layout must survive that
    // session's close.
    EXPECT_EQ(m_window->findChild<PaginaClienti*>(), nullptr);
    m_window->close();
    m_window.reset();

    mostra();
    m_window->pagine()->setCurrentIndex(2);
    // The layout from the first session is still applied, having passed through the second.
    EXPECT_FALSE(controllo<ui::DBGrid>(QStringLiteral("DBGClienti")).isColumnVisible(citta));
    m_window->pagine()->setCurrentIndex(3);
    EXPECT_TRUE(controllo<ui::DBGrid>(QStringLiteral("DBGArticoli")).isVisible());
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

// A missing layout file, after a session that changed the layout, gives back the design column
// order, all columns visible and the default sort, with no dialog.
TEST_F(MainWindow, DeletedLayoutFileGivesTheDesignLayoutSilently)
{
    inserisci({.rnd = "A", .data = kOggi, .numero = 1, .ragioneSociale = "Zeta"});
    inserisci({.rnd = "B", .data = kOggi, .numero = 2, .ragioneSociale = "Alfa"});
    conferma();
    const QString file = m_folder.file(QStringLiteral("dbgrid"));
    mostra();
    // Moves the first column to position 3, one of the changes the deleted file would have kept.
    griglia().horizontalHeader()->moveSection(0, 3);
    griglia().setColumnVisible(QStringLiteral("SALDATO"), false);
    griglia().setSortKeys({{QStringLiteral("RAGIONE_SOCIALE"), Qt::AscendingOrder}});
    m_window->close();
    m_window.reset();
    ASSERT_TRUE(QFile::remove(file));

    mostra();
    // The design order of the full list's columns, left to right.
    const QStringList progetto = {"NUMEROSUFF",      "CLC_NOMEDOCUMENTO", "DATA",
                                  "RAGIONE_SOCIALE", "IMPORTO",           "SALDATO"};
    for (int colonna = 0; colonna < progetto.size(); ++colonna) {
        EXPECT_EQ(griglia().horizontalHeader()->visualIndex(griglia().columnOf(progetto[colonna])), colonna);
        EXPECT_TRUE(griglia().isColumnVisible(progetto[colonna]));
    }
    ASSERT_EQ(griglia().sortKeys().size(), 1);
    EXPECT_EQ(griglia().sortKeys().first().field, QStringLiteral("NUMEROSUFF"));
    // The default sort is by number, descending.
    EXPECT_EQ(griglia().sortKeys().first().order, Qt::DescendingOrder);
    m_window->pagine()->setCurrentIndex(1);
    // Both are dated today; descending by number puts B (2) before A (1).
    EXPECT_EQ(mostrati(m_dm->TFatture), (QStringList{"B", "A"}));
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

// ---------------------------------------------------------------------------------------------------------
// Names of the profession mode, version, period

TEST_F(MainWindow, NamesFollowTheProfessionModeAtTheFirstShowing)
{
    // Mode 0 and mode 1 rename the invoice and pro-forma links and boxes and the data module's
    // names. Mode 2 keeps the design captions, whose pro-forma is spelled with a lower-case p, and
    // leaves the names as they were.
    const struct
    {
        int modo;
        const char* f2;
        const char* f3;
        const char* box0;
        const char* box1;
        const char* nomeFattura;
        const char* nomeProforma;
    } casi[] = {
        {0, "Fattura (F2)", "Fattura Proforma (F3)", "Fattura", "Fattura Proforma", "Fattura",
         "Fattura Proforma"},
        {1, "Parcella (F2)", "Preannuncio di Parcella (F3)", "Parcella", "Preannuncio di Parcella",
         "Parcella", "Preannuncio di Parcella"},
        // Neither mode: the design texts, and the names the data module had.
        {2, "Fattura (F2)", "Fattura proforma (F3)", "Fattura", "Fattura proforma", "Fattura",
         "Fattura Proforma"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.modo);
        // The names are reset each round, since an earlier mode changed them in the data module.
        m_dm->NomeFattura = QStringLiteral("Fattura");
        m_dm->NomeProforma = QStringLiteral("Fattura Proforma");
        // The mode is stored before the show, which reads it at the first showing.
        impostaModo(c.modo);
        mostra();
        for (const char* link : {"BFattura", "BFattura2"})
            EXPECT_EQ(controllo<QPushButton>(QString::fromLatin1(link)).text(), QString::fromUtf8(c.f2))
                << link;
        for (const char* link : {"BProforma", "BProforma2"})
            EXPECT_EQ(controllo<QPushButton>(QString::fromLatin1(link)).text(), QString::fromUtf8(c.f3))
                << link;
        EXPECT_EQ(controllo<QCheckBox>(QStringLiteral("CBFattura")).text(), QString::fromUtf8(c.box0));
        EXPECT_EQ(controllo<QCheckBox>(QStringLiteral("CBFatturaProforma")).text(),
                  QString::fromUtf8(c.box1));
        EXPECT_EQ(m_dm->NomeFattura, QString::fromUtf8(c.nomeFattura));
        EXPECT_EQ(m_dm->NomeProforma, QString::fromUtf8(c.nomeProforma));
        // The other kinds never change.
        EXPECT_EQ(controllo<QPushButton>(QStringLiteral("BRicevuta")).text(),
                  QStringLiteral("Ricevuta Fiscale (F4)"));
        EXPECT_EQ(controllo<QPushButton>(QStringLiteral("BPreventivo2")).text(),
                  QStringLiteral("Preventivo (F5)"));
        EXPECT_EQ(controllo<QPushButton>(QStringLiteral("BNotaCredito")).text(),
                  QStringLiteral("Nota Credito (F6)"));
        EXPECT_EQ(controllo<QCheckBox>(QStringLiteral("CBNotaCredito")).text(),
                  QStringLiteral("Nota credito"));
        // The window is destroyed so the next round's show is again a first showing.
        m_window.reset();
    }
}

// Switching the mode in the settings window renames everything as soon as it closes. Setting mode
// 2 afterwards leaves the current names in place.
TEST_F(MainWindow, SwitchingModeRenamesAtOnceAndModeTwoChangesNothing)
{
    inserisci({.rnd = "A", .data = kOggi, .tipo = 0, .numero = 1});
    conferma();
    mostra();
    ASSERT_EQ(controllo<QPushButton>(QStringLiteral("BFattura")).text(), QStringLiteral("Fattura (F2)"));

    // The settings window switches the mode; the captions follow as soon as it closes.
    m_window->apriImpostazioni = [this](bool primoAvvio) {
        EXPECT_FALSE(primoAvvio);
        impostaModo(1);
        return true;
    };
    // suiButton4 opens the settings through apriImpostazioni.
    controllo<QToolButton>(QStringLiteral("suiButton4")).click();
    const auto parcella = [this] {
        EXPECT_EQ(controllo<QPushButton>(QStringLiteral("BFattura")).text(), QStringLiteral("Parcella (F2)"));
        EXPECT_EQ(controllo<QPushButton>(QStringLiteral("BFattura2")).text(),
                  QStringLiteral("Parcella (F2)"));
        EXPECT_EQ(controllo<QPushButton>(QStringLiteral("BProforma")).text(),
                  QStringLiteral("Preannuncio di Parcella (F3)"));
        EXPECT_EQ(controllo<QPushButton>(QStringLiteral("BProforma2")).text(),
                  QStringLiteral("Preannuncio di Parcella (F3)"));
        EXPECT_EQ(controllo<QCheckBox>(QStringLiteral("CBFattura")).text(), QStringLiteral("Parcella"));
        EXPECT_EQ(controllo<QCheckBox>(QStringLiteral("CBFatturaProforma")).text(),
                  QStringLiteral("Preannuncio di Parcella"));
        EXPECT_EQ(m_dm->NomeFattura, QStringLiteral("Parcella"));
        EXPECT_EQ(m_dm->NomeProforma, QStringLiteral("Preannuncio di Parcella"));
    };
    parcella();
    // The lists show the new name once loaded again.
    m_window->pagine()->setCurrentIndex(1);
    // Page 1 reloads the full list, whose computed kind name now follows the new mode.
    EXPECT_EQ(
        griglia().datasetModel()->displayText(0, griglia().columnOf(QStringLiteral("CLC_NOMEDOCUMENTO"))),
        QStringLiteral("Parcella"));
    // Going back to Home reloads the recent list under the new name too.
    m_window->pagine()->setCurrentIndex(0);
    EXPECT_EQ(
        recenti().datasetModel()->displayText(0, recenti().columnOf(QStringLiteral("CLC_NOMEDOCUMENTO"))),
        QStringLiteral("Parcella"));

    {
        SCOPED_TRACE("mode 2");
        // Mode 2 leaves the captions from mode 1, not the design texts.
        impostaModo(2);
        m_window->ImpostaNomiDocumenti();
        parcella();
    }
}

// After the settings window restores an exported database, the recent list, the full list, the
// customers and the reminders all show the restored rows at once. The reminders panel then writes
// into it.
TEST_F(MainWindow, AnArchiveRestoredInTheSettingsWindowShowsInEveryListAtOnce)
{
    // Writes one document, one customer and one reminder tagged with the suffix, then commits
    // them.
    const auto scrivi = [this](const QString& suffisso) {
        inserisci({.rnd = suffisso, .data = kOggi, .tipo = 0, .numero = 1});
        db::Query::execute(
            m_dm->TSDatabase,
            QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('Cliente %1')").arg(suffisso));
        db::Query::execute(m_dm->TSDatabase,
                           QStringLiteral("INSERT INTO TPROMEMORIA (DESCRIZIONE, DATA, COMPLETATO) "
                                          "VALUES ('Promemoria %1', CURRENT_DATE, 0)")
                               .arg(suffisso));
        conferma();
    };
    scrivi(QStringLiteral("Salvato"));
    const QString backup = m_folder.file(QStringLiteral("salvato.FDB"));
    // The scripted dialog answers the export's file question with this path.
    m_dialogs.queueFile(backup);
    Archivio::esportaDatabase(*m_dm, m_dialogs);
    for (const char* tabella : {"TFATTURE", "TCLIENTI", "TPROMEMORIA"})
        db::Query::execute(m_dm->TSDatabase,
                           QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tabella)));
    // The tables are emptied and refilled with "Dopo" rows, so only a restore can bring back
    // "Salvato".
    scrivi(QStringLiteral("Dopo"));
    m_dm->TClienti.refresh();

    mostra();
    db::Dataset& promemoria = m_window->pannelloPromemoria()->promemoria();
    ASSERT_EQ(mostrati(m_window->QFatture), QStringList{QStringLiteral("Dopo")});
    ASSERT_EQ(mostrati(promemoria, QStringLiteral("DESCRIZIONE")),
              QStringList{QStringLiteral("Promemoria Dopo")});

    // The real settings window restores the export from its "Backup" tab and is closed.
    m_window->apriImpostazioni = [&](bool primoAvvio) {
        TFOpzioni finestra(*m_dm, m_dialogs, m_window.get());
        finestra.PrimoAvvio = primoAvvio;
        finestra.prepara();
        finestra.show();
        // The restore asks for a file through the dialogs, and gets the exported one.
        m_dialogs.queueFile(backup);
        finestra.findChild<QPushButton*>(QStringLiteral("BImporta"))->click();
        EXPECT_TRUE(finestra.archivioRipristinato());
        finestra.close();
        // Tells the caller whether the program should go on.
        return !finestra.terminaProgramma();
    };
    controllo<QToolButton>(QStringLiteral("suiButton4")).click();

    EXPECT_TRUE(m_dialogs.shown().contains(QStringLiteral("Ripristino eseguito correttamente!")));
    EXPECT_EQ(mostrati(m_window->QFatture), QStringList{QStringLiteral("Salvato")});
    EXPECT_EQ(mostrati(m_dm->TFatture), QStringList{QStringLiteral("Salvato")});
    EXPECT_EQ(mostrati(m_dm->TClienti, QStringLiteral("RAGIONE_SOCIALE")),
              QStringList{QStringLiteral("Cliente Salvato")});
    EXPECT_EQ(mostrati(promemoria, QStringLiteral("DESCRIZIONE")),
              QStringList{QStringLiteral("Promemoria Salvato")});
    // The reminders panel writes into the restored database.
    ASSERT_TRUE(promemoria.first());
    promemoria.edit();
    promemoria.setValue(QStringLiteral("DESCRIZIONE"), QStringLiteral("Promemoria cambiato"));
    promemoria.post();
    m_dm->TSDatabase.commit();
    m_dm->TSDatabase.start();
    EXPECT_EQ(leggi(QStringLiteral("SELECT DESCRIZIONE FROM TPROMEMORIA")).toString(),
              QStringLiteral("Promemoria cambiato"));
}

// The version label is filled when the window is built. The show sets the date boxes to the
// current year, which builds the default filter.
TEST_F(MainWindow, VersionLabelAndPeriodOfTheCurrentYear)
{
    // Keeps the version record in this test program, as the real program keeps it.
    ASSERT_EQ(platform::FileVersion::ownVersion(), QStringLiteral(BREVORA_VERSION));
    // Only built, not shown, so the label does not depend on the show sequence.
    crea();
    EXPECT_EQ(controllo<QLabel>(QStringLiteral("LVersione")).text(),
              QStringLiteral("Brevora " BREVORA_VERSION));

    m_window->show();
    const int anno = kOggi.year();
    EXPECT_EQ(controllo<ui::DateEdit>(QStringLiteral("DTStartF")).date(), QDate(anno, 1, 1));
    EXPECT_EQ(controllo<ui::DateEdit>(QStringLiteral("DTStopF")).date(), QDate(anno, 12, 31));
    // The same period and all-kinds clause as the filter tests, for the current year.
    EXPECT_EQ(m_dm->TFatture.filter(),
              QStringLiteral("DATA >= '01/01/%1' AND DATA <= '31/12/%1'").arg(anno) + kTipiTutti);
    // No documents were written, so the count label reads 0.
    EXPECT_EQ(testo("LNumeroDocumenti"), QStringLiteral("0"));
}
