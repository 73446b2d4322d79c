// The reminders panel and the reminder window on a real database: the hide-completed switch and its
// label, the completed tick with its question, "Nuovo", "Modifica" and "Elimina" with the cursor they
// leave, the window's save routine and close rule, the new-reminder row and in-place editing.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAccessible>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "db/Dataset.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/DBGrid.h"
#include "ui/DateEdit.h"

#include "app/UDM.h"
#include "masterdata/PannelloPromemoria.h"
#include "masterdata/UPromemoria.h"

#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

using Answer = ui::Dialogs::Answer;
using State = db::Dataset::State;

// The exact question the reminder window asks when it is closed with unsaved changes;
// ClosingAfterEditsAsksYesNoCancel compares the recorded questions against it.
const QString kDomandaChiusura =
    QStringLiteral("Sono state effettuate delle modifiche, salvare le modifiche apportate?");

// Turns a QString into std::string so EXPECT_EQ compares and prints plain strings.
std::string s(const QString& testo)
{
    return testo.toStdString();
}

class PromemoriaTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so each test's data module starts over the folder
    // this fixture created.
    void SetUp() override { dm = folder.startDataModule(); }

    void TearDown() override
    {
        // The panel is destroyed here, before deferred deletes are flushed, so any window it
        // queued with deleteLater goes too while the data module still exists.
        pannelloCreato.reset();
        // Processes pending deleteLater requests, such as those of reminder windows closed during
        // the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every answer queued with queueAnswer must have been taken by a question; one left over
        // means an expected dialog never appeared.
        EXPECT_TRUE(dialogs.allAnswersUsed()) << "a queued answer was never asked for";
    }

    //! Stores a reminder as another program would; returns its ID.
    int promemoria(const QString& descrizione, const QDate& data, int completato = 0)
    {
        // The row is stored in its own transaction and committed at once, so an already loaded
        // panel shows it only after a reload, which ReloadShowsWhatOthersStoredMeanwhile relies
        // on.
        db::Transaction t(dm->Database);
        t.start();
        db::Query q(t, QStringLiteral("INSERT INTO TPROMEMORIA (DESCRIZIONE, DATA, COMPLETATO) "
                                      "VALUES (:D, :DATA, :C) RETURNING ID"));
        q.setParam(QStringLiteral("D"), descrizione);
        // An invalid QDate is bound as a null QVariant, giving a reminder without a date such as
        // "Senza data".
        q.setParam(QStringLiteral("DATA"), data.isValid() ? QVariant(data) : QVariant());
        q.setParam(QStringLiteral("C"), completato);
        q.exec();
        // Yields -1 when RETURNING gives no row.
        const int id = q.next() ? q.value(0).toInt() : -1;
        t.commit();
        return id;
    }

    //! The first value of \a sql as committed data shows it; invalid when there is no row.
    QVariant leggi(const QString& sql, const QVariant& parametro = QVariant())
    {
        // A transaction started for this read alone, so it sees what has been committed and not an
        // edit still held in the panel's dataset.
        db::Transaction t(dm->Database);
        t.start();
        db::Query q(t, sql);
        // Only a valid parametro is bound to :P, so the default leaves parameterless queries such
        // as the COUNT in righe() unbound.
        if (parametro.isValid())
            q.setParam(QStringLiteral("P"), parametro);
        q.exec();
        // No row gives an invalid QVariant; tests check isValid() on it to prove a reminder was
        // deleted or never stored.
        return q.next() ? q.value(0) : QVariant();
    }
    // Counts committed rows of the whole table, whatever the panel's hide-completed setting.
    int righe() { return leggi(QStringLiteral("SELECT COUNT(*) FROM TPROMEMORIA")).toInt(); }
    QVariant campo(const QString& colonna, int id)
    {
        // The column name goes into the SQL text through arg() and only the ID is bound, so
        // callers pass fixed column names.
        return leggi(QStringLiteral("SELECT %1 FROM TPROMEMORIA WHERE ID = :P").arg(colonna), id);
    }
    // With several matching rows the first one returned is used; each test keeps its descriptions
    // distinct.
    QVariant idDi(const QString& descrizione)
    {
        return leggi(QStringLiteral("SELECT ID FROM TPROMEMORIA WHERE DESCRIZIONE = :P"), descrizione);
    }

    //! The panel, shown and loaded as the main window's show sequence leaves it.
    PannelloPromemoria& pannello()
    {
        // Created on first use, so a test can store rows before the panel first loads them; every
        // later call returns the same panel.
        if (!pannelloCreato) {
            pannelloCreato = std::make_unique<PannelloPromemoria>(*dm, dialogs);
            // A fixed size and show() give the grid real cell geometry, which cella() needs to aim
            // mouse clicks at cell centres.
            pannelloCreato->resize(620, 420);
            pannelloCreato->show();
            // Making the panel the active window lets key clicks and focus changes reach its
            // widgets.
            QApplication::setActiveWindow(pannelloCreato.get());
            pannelloCreato->applicaFiltroERicarica();
        }
        return *pannelloCreato;
    }
    // The dataset behind the grid; its current record is the cursor the tests check after each
    // action.
    db::Dataset& lista() { return pannello().promemoria(); }
    ui::DBGrid& griglia() { return *pannello().griglia(); }

    template <class T> T* controllo(QWidget& dove, const char* nome)
    {
        // A missing child records a non-fatal failure naming the object and still returns nullptr,
        // so callers guard with ASSERT or an if.
        T* trovato = dove.findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(trovato, nullptr) << nome;
        return trovato;
    }
    void premi(QWidget& dove, const char* nome)
    {
        // Clicks only when the button was found; otherwise controllo has already recorded the
        // failure.
        if (auto* b = controllo<QPushButton>(dove, nome))
            QTest::mouseClick(b, Qt::LeftButton);
    }

    //! The descriptions the grid shows, top to bottom.
    std::string elenco()
    {
        QStringList testi;
        // Reads the dataset rows by index rather than the grid cells, so only the rows the dataset
        // holds after filtering are listed.
        for (int riga = 0; riga < lista().count(); ++riga)
            testi << lista().valueAt(riga, lista().fieldIndex(QStringLiteral("DESCRIZIONE"))).toString();
        return s(testi.join(QStringLiteral(" | ")));
    }
    // The description of the dataset's current record, used to see which reminder a window was
    // opened for.
    QString corrente() { return lista().value(QStringLiteral("DESCRIZIONE")).toString(); }
    int riga(const QString& descrizione)
    {
        // Returns the index of the first row with that description, or -1;
        // CompletedTickAsksAndStoresOnlyAConfirmedChange uses >= 0 to tell whether the reminder is
        // still listed.
        for (int r = 0; r < lista().count(); ++r)
            if (lista().valueAt(r, lista().fieldIndex(QStringLiteral("DESCRIZIONE"))).toString() ==
                descrizione)
                return r;
        return -1;
    }
    QPoint cella(int r, const char* campo)
    {
        // The centre of the visible cell for row r and the named field's column, in viewport
        // coordinates as the QTest mouse functions expect.
        return griglia()
            .visualRect(griglia().model()->index(r, griglia().columnOf(QString::fromLatin1(campo))))
            .center();
    }
    void clic(int r, const char* campo)
    {
        QTest::mouseClick(griglia().viewport(), Qt::LeftButton, {}, cella(r, campo));
    }
    void doppioClic(int r, const char* campo)
    {
        // A single click first makes the cell current; the double click and a closing release then
        // complete the sequence the grid reacts to.
        const QPoint punto = cella(r, campo);
        QTest::mouseClick(griglia().viewport(), Qt::LeftButton, {}, punto);
        QTest::mouseDClick(griglia().viewport(), Qt::LeftButton, {}, punto);
        QTest::mouseRelease(griglia().viewport(), Qt::LeftButton, {}, punto);
    }

    //! Stands in for the modal loop: the reminder window is prepared, shown and handed to \a passi, which
    //! must close it; aperture counts the windows opened.
    void finestra(std::function<void(TFPromemoria&)> passi)
    {
        // Every later Nuovo or Modifica on this panel runs through this lambda until finestra is
        // called again; passi is captured by value so it outlives this call.
        pannello().mostraFinestra = [this, passi](TFPromemoria& w) {
            ++aperture;
            // The window is prepared before showing, so its controls already hold the record when
            // passi inspects them.
            w.preparaPromemoria();
            w.show();
            QApplication::setActiveWindow(&w);
            passi(w);
            // A window still visible here means passi never closed it.
            EXPECT_FALSE(w.isVisible()) << "the reminder window was left open";
        };
    }
    //! The steps of a window that types \a testo over the text and saves.
    static std::function<void(TFPromemoria&)> scriviESalva(const QString& testo)
    {
        // testo is captured by value because the returned function runs after scriviESalva has
        // returned.
        return [testo](TFPromemoria& w) {
            auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("DBPromemoria"));
            // An ASSERT inside a void lambda only leaves the lambda, not the test that called it.
            ASSERT_NE(memo, nullptr);
            // Selecting everything first makes the typed text replace an existing description, as
            // Modifica needs, instead of being appended.
            memo->selectAll();
            QTest::keyClicks(memo, testo);
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BSalva")), Qt::LeftButton);
        };
    }
    void impostaNascondi(bool nascondi)
    {
        auto* box = controllo<QCheckBox>(pannello(), "CBCompletato");
        // Clicks only when the box disagrees, so calling it twice with the same value toggles
        // nothing.
        if (box->isChecked() != nascondi)
            QTest::mouseClick(box, Qt::LeftButton);
    }

    // Declared first so it is destroyed last, after the data module that works on its files.
    TempProgramFolder folder;
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dialogs;
    // Declared after dm so it is destroyed before the data module the panel refers to.
    std::unique_ptr<PannelloPromemoria> pannelloCreato;
    // Incremented by the finestra hook for each reminder window opened; tests use it to prove a
    // window was, or was not, shown.
    int aperture = 0;
};

// ---------------------------------------------------------------------------------------------------------
// The list

TEST_F(PromemoriaTest, NascondiCompletatiHidesCompletedRemindersByTheBoxAndByItsLabel)
{
    promemoria(QStringLiteral("Versare IVA"), QDate(2024, 3, 1));
    promemoria(QStringLiteral("Rinnovo PEC"), QDate(2024, 5, 1), 1);
    promemoria(QStringLiteral("Chiamare Rossi"), QDate(2024, 4, 10));
    promemoria(QStringLiteral("Senza data"), QDate());

    auto* box = controllo<QCheckBox>(pannello(), "CBCompletato");
    auto* etichetta = controllo<QLabel>(pannello(), "Label7");
    ASSERT_TRUE(box && etichetta);
    // Hiding completed reminders is on from the start, so "Rinnovo PEC", stored with COMPLETATO =
    // 1, is not listed.
    EXPECT_TRUE(box->isChecked());
    // Newest first; a reminder without a date comes last.
    EXPECT_EQ(elenco(), "Chiamare Rossi | Versare IVA | Senza data");

    // Unticking shows the completed reminder, first because its date is the latest of the four.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(elenco(), "Rinnovo PEC | Chiamare Rossi | Versare IVA | Senza data");

    // A click on the label toggles the box as well, in both directions.
    QTest::mouseClick(etichetta, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(elenco(), "Chiamare Rossi | Versare IVA | Senza data");

    QTest::mouseClick(etichetta, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(elenco(), "Rinnovo PEC | Chiamare Rossi | Versare IVA | Senza data");

    // A screen reader ticks the box through its toggle action, which is no click.
    QAccessibleInterface* accessibile = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(accessibile && accessibile->actionInterface());
    accessibile->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(elenco(), "Chiamare Rossi | Versare IVA | Senza data");
    // Filtering alone never raises a dialog.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(PromemoriaTest, ReloadShowsWhatOthersStoredMeanwhile)
{
    promemoria(QStringLiteral("Primo"), QDate(2024, 1, 1));
    // The panel loads before "Secondo" is stored, so its first list lacks it.
    pannello();
    promemoria(QStringLiteral("Secondo"), QDate(2024, 2, 1));
    EXPECT_EQ(elenco(), "Primo");
    // An explicit reload reads the new row, and the cursor is expected on the first row.
    pannello().applicaFiltroERicarica();
    EXPECT_EQ(elenco(), "Secondo | Primo");
    EXPECT_EQ(lista().recordIndex(), 0);
}

// One case of the completed-tick table: hide setting, stored COMPLETATO, queued answer, expected
// question, resulting COMPLETATO and whether the reminder stays listed.
struct CasoCompletato
{
    const char* nome;
    bool nascondi;
    int stato;
    std::optional<Answer> risposta; //!< none: no question is expected
    // Empty when no question is expected, matching the join of an empty questions list.
    const char* domanda;
    int atteso;
    bool elencato;
};

TEST_F(PromemoriaTest, CompletedTickAsksAndStoresOnlyAConfirmedChange)
{
    // The last case stores COMPLETATO = 3, neither 0 nor 1: no question is asked and the value
    // stays 3.
    const CasoCompletato casi[] = {
        {"open, Yes: completed and hidden", true, 0, Answer::Yes,
         "Segnare il promemoria Pagare F24 come completato?", 1, false},
        {"open, No: stays open", true, 0, Answer::No, "Segnare il promemoria Pagare F24 come completato?", 0,
         true},
        {"completed, Yes: open again", false, 1, Answer::Yes,
         "Segnare il promemoria Pagare F24 come non completato?", 0, true},
        {"completed, No: stays completed", false, 1, Answer::No,
         "Segnare il promemoria Pagare F24 come non completato?", 1, true},
        {"other value: nothing happens", false, 3, std::nullopt, "", 3, true},
    };
    // Keeps another reminder in the list, so the one under test is never the only row.
    promemoria(QStringLiteral("Altro"), QDate(2020, 1, 1));
    for (const CasoCompletato& c : casi) {
        SCOPED_TRACE(c.nome);
        // A fresh "Pagare F24" per case, deleted at the end of the loop, so no case sees another's
        // row.
        const int id = promemoria(QStringLiteral("Pagare F24"), QDate(2024, 6, 17), c.stato);
        // Hiding is on for the open cases, so a Yes must remove the row from the list; off for the
        // completed ones, so they are listed and can be clicked.
        impostaNascondi(c.nascondi);
        // Reloads so the row just stored by another transaction is in the list.
        pannello().applicaFiltroERicarica();
        // Drops dialogs recorded by earlier cases, so questions() holds only this case's question.
        dialogs.clear();
        if (c.risposta)
            dialogs.queueAnswer(*c.risposta);

        // A single click on the Completato cell is what must raise the question.
        clic(riga(QStringLiteral("Pagare F24")), "COMPLETATO");

        EXPECT_EQ(s(dialogs.questions().join(QLatin1Char('\n'))), c.domanda);
        EXPECT_EQ(campo(QStringLiteral("COMPLETATO"), id).toInt(), c.atteso);
        EXPECT_EQ(riga(QStringLiteral("Pagare F24")) >= 0, c.elencato);
        // After any answer the dataset must be back in Browse, with no edit left pending.
        EXPECT_EQ(lista().state(), State::Browse);
        EXPECT_TRUE(dialogs.errors().isEmpty());
        // Cleanup runs through the data module's TSDatabase and commits, so the next case starts
        // with only "Altro" stored.
        db::Query::execute(dm->TSDatabase, QStringLiteral("DELETE FROM TPROMEMORIA WHERE ID = %1").arg(id));
        dm->TSDatabase.commit();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Nuovo, Modifica, Elimina

TEST_F(PromemoriaTest, NuovoStoresAReminderOfTodayAndLeavesTheCursorOnTheFirstRow)
{
    // One reminder far in the future and one far in the past, so today's new reminder must sort
    // between them.
    promemoria(QStringLiteral("Futuro"), QDate(2099, 1, 1));
    promemoria(QStringLiteral("Vecchio"), QDate(2001, 1, 1));
    // The QPointer turns null once the window is destroyed, which the final check relies on.
    QPointer<TFPromemoria> aperta;
    finestra([&](TFPromemoria& w) {
        aperta = &w;
        auto* data = controllo<ui::DateEdit>(w, "DBDate");
        auto* fatto = controllo<QCheckBox>(w, "DBSaldato");
        ASSERT_TRUE(data && fatto);
        // A new reminder starts dated today and not completed, and the dataset stays in Insert
        // while the window is open.
        EXPECT_EQ(data->date(), QDate::currentDate());
        EXPECT_FALSE(fatto->isChecked());
        EXPECT_EQ(lista().state(), State::Insert);
        scriviESalva(QStringLiteral("Telefonare al commercialista"))(w);
    });

    premi(pannello(), "BNuovoPromemoria");

    EXPECT_EQ(aperture, 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    const QVariant id = idDi(QStringLiteral("Telefonare al commercialista"));
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(campo(QStringLiteral("DATA"), id.toInt()).toDate(), QDate::currentDate());
    EXPECT_EQ(campo(QStringLiteral("COMPLETATO"), id.toInt()).toInt(), 0);
    EXPECT_EQ(elenco(), "Futuro | Telefonare al commercialista | Vecchio");
    // After saving a new reminder the cursor is on the first row, not on the new one.
    EXPECT_EQ(lista().recordIndex(), 0);
    // The window is destroyed through deferred deletion, so it still exists until these events are
    // processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aperta.isNull()) << "the window destroys itself when closed";
}

TEST_F(PromemoriaTest, ModificaEditsTheCurrentReminderAndComesBackToIt)
{
    promemoria(QStringLiteral("Uno"), QDate(2024, 1, 1));
    const int id = promemoria(QStringLiteral("Due"), QDate(2024, 2, 1));
    promemoria(QStringLiteral("Tre"), QDate(2024, 3, 1));
    // Puts the cursor on "Due", the reminder Modifica must open.
    ASSERT_TRUE(lista().moveTo(riga(QStringLiteral("Due"))));
    finestra([&](TFPromemoria& w) {
        auto* memo = controllo<QPlainTextEdit>(w, "DBPromemoria");
        auto* data = controllo<ui::DateEdit>(w, "DBDate");
        ASSERT_TRUE(memo && data);
        EXPECT_EQ(s(memo->toPlainText()), "Due");
        // Opening an existing reminder puts the dataset in Edit, not Insert.
        EXPECT_EQ(lista().state(), State::Edit);
        // A later date moves the reminder to the top of the list.
        data->selectAll();
        // These digits are expected to be stored as 1 February 2030, so the editor reads them as
        // day, month and year without separators.
        QTest::keyClicks(data, QStringLiteral("01022030"));
        scriviESalva(QStringLiteral("Due, rivisto"))(w);
    });

    premi(pannello(), "BModificaPromemoria");

    EXPECT_EQ(aperture, 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(s(campo(QStringLiteral("DESCRIZIONE"), id).toString()), "Due, rivisto");
    EXPECT_EQ(campo(QStringLiteral("DATA"), id).toDate(), QDate(2030, 2, 1));
    EXPECT_EQ(elenco(), "Due, rivisto | Tre | Uno");
    // Unlike Nuovo, the cursor follows the edited reminder by its ID even though it moved to the
    // top of the list.
    EXPECT_EQ(lista().value(QStringLiteral("ID")).toInt(), id);
}

TEST_F(PromemoriaTest, ModificaCompletingAHiddenReminderLeavesTheCursorOnTheFirstRow)
{
    promemoria(QStringLiteral("Uno"), QDate(2024, 1, 1));
    const int id = promemoria(QStringLiteral("Due"), QDate(2024, 2, 1));
    promemoria(QStringLiteral("Tre"), QDate(2024, 3, 1));
    ASSERT_TRUE(lista().moveTo(riga(QStringLiteral("Due"))));
    finestra([&](TFPromemoria& w) {
        // Space ticks the window's Completato box; with hiding on, saving makes the reminder leave
        // the list.
        QTest::keyClick(controllo<QCheckBox>(w, "DBSaldato"), Qt::Key_Space);
        premi(w, "BSalva");
    });

    premi(pannello(), "BModificaPromemoria");

    EXPECT_EQ(campo(QStringLiteral("COMPLETATO"), id).toInt(), 1);
    EXPECT_EQ(elenco(), "Tre | Uno");
    // With the edited reminder no longer listed, the cursor falls back to the first row.
    EXPECT_EQ(lista().recordIndex(), 0);
}

TEST_F(PromemoriaTest, EnterAndDoubleClickOpenModifica)
{
    promemoria(QStringLiteral("Uno"), QDate(2024, 1, 1));
    promemoria(QStringLiteral("Due"), QDate(2024, 2, 1));
    QStringList aperti;
    finestra([&](TFPromemoria& w) {
        // Records which reminder each window was opened for, read from the dataset cursor while
        // the window is up.
        aperti << corrente();
        premi(w, "BAnnulla");
    });

    griglia().setFocus();
    // Return on the grid opens Modifica for the current row, "Due", the first after loading.
    QTest::keyClick(&griglia(), Qt::Key_Return);
    // The double click moves the cursor to "Uno" and opens the window for it.
    doppioClic(riga(QStringLiteral("Uno")), "DESCRIZIONE");
    EXPECT_EQ(s(aperti.join(QLatin1Char(','))), "Due,Uno");
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(PromemoriaTest, ModificaOpenedAndClosedUntouchedChangesNothing)
{
    const int id = promemoria(QStringLiteral("Uno"), QDate(2024, 1, 1));
    // Escape with nothing changed must close without a question and leave the row untouched.
    finestra([&](TFPromemoria& w) { QTest::keyClick(&w, Qt::Key_Escape); });

    premi(pannello(), "BModificaPromemoria");

    EXPECT_EQ(aperture, 1);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "showing the row is not an edit";
    EXPECT_EQ(s(campo(QStringLiteral("DESCRIZIONE"), id).toString()), "Uno");
    EXPECT_EQ(lista().state(), State::Browse);
}

TEST_F(PromemoriaTest, EliminaAsksWithTheTextInQuotesAndDeletesOnYesWithoutReloading)
{
    promemoria(QStringLiteral("Uno"), QDate(2024, 1, 1));
    // A description with double quotes inside; the expected question wraps it in one more pair
    // without escaping the inner ones.
    const int id = promemoria(QStringLiteral("Pagare \"bollo\" auto"), QDate(2024, 2, 1));
    // Loads the panel before "Aggiunto da fuori" is stored, so that row is never in this list.
    pannello();
    promemoria(QStringLiteral("Aggiunto da fuori"), QDate(2024, 3, 1));

    dialogs.queueAnswer(Answer::No);
    // The current row is the first listed, the quoted reminder, whose date is the latest of the
    // two loaded.
    premi(pannello(), "BPromemoriaElimina");
    EXPECT_EQ(s(dialogs.questions().value(0)), "Eliminare il promemoria \"Pagare \"bollo\" auto\"?");
    // Answering No keeps all three stored rows.
    EXPECT_EQ(righe(), 3);

    dialogs.queueAnswer(Answer::Yes);
    premi(pannello(), "BPromemoriaElimina");
    EXPECT_FALSE(campo(QStringLiteral("ID"), id).isValid());
    // The list is not reloaded after deleting, so the row stored from outside still does not
    // appear.
    EXPECT_EQ(elenco(), "Uno") << "the list is not read again";

    dialogs.queueAnswer(Answer::Yes);
    premi(pannello(), "BPromemoriaElimina");
    EXPECT_EQ(elenco(), "");
    // The second Yes deleted "Uno", so the list is empty while the row stored from outside
    // remains, leaving one row in the table.
    EXPECT_EQ(righe(), 1);

    // On an empty list the buttons do nothing: no question, no window.
    dialogs.clear();
    // A window opening now would fail the test.
    finestra([](TFPromemoria&) { ADD_FAILURE() << "no window on an empty list"; });
    premi(pannello(), "BPromemoriaElimina");
    premi(pannello(), "BModificaPromemoria");
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(aperture, 0);
}

// ---------------------------------------------------------------------------------------------------------
// The reminder window

TEST_F(PromemoriaTest, BlankTextIsRefusedAndThenClosingDiscardsWithoutAsking)
{
    finestra([&](TFPromemoria& w) {
        auto* memo = controllo<QPlainTextEdit>(w, "DBPromemoria");
        ASSERT_NE(memo, nullptr);
        // Only spaces count as a blank description.
        QTest::keyClicks(memo, QStringLiteral("   "));
        premi(w, "BSalva");
        EXPECT_EQ(s(dialogs.shown().join(QLatin1Char('\n'))), "Immettere la descrizione!");
        EXPECT_TRUE(w.isVisible());
        // After the refusal the focus is back on the text.
        EXPECT_EQ(QApplication::focusWidget(), memo);
        EXPECT_EQ(lista().state(), State::Insert);
        // "Salva" left the window unchanged, so closing asks nothing.
        w.close();
    });

    premi(pannello(), "BNuovoPromemoria");

    // The refusal is the only dialog: closing an unchanged window raised no question.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(righe(), 0);
    // The abandoned insert leaves no row in the table and none in the list.
    EXPECT_EQ(lista().count(), 0);
}

// One closing case: typed text, queued answer to the close question, whether the window stays
// open, whether a row is stored, and any message besides the question.
struct CasoChiusura
{
    const char* nome;
    const char* testo;
    std::optional<Answer> risposta; //!< none: no question is expected
    bool restaAperta;
    bool salvato;
    // Empty when no message besides the question is expected; otherwise exactly one is.
    const char* messaggio;
};

TEST_F(PromemoriaTest, ClosingAfterEditsAsksYesNoCancel)
{
    // In the blank-text Yes case the save is refused with its message and the window stays open.
    const CasoChiusura casi[] = {
        {"untouched: no question", "", std::nullopt, false, false, ""},
        {"Yes saves and closes", "Ritirare il pacco", Answer::Yes, false, true, ""},
        {"Yes with a blank text is refused", "  ", Answer::Yes, true, false, "Immettere la descrizione!"},
        {"No discards and closes", "Ritirare il pacco", Answer::No, false, false, ""},
        {"Cancel keeps the window", "Ritirare il pacco", Answer::Cancel, true, false, ""},
    };
    for (const CasoChiusura& c : casi) {
        // Every case runs twice, closing once by Escape and once through close(), and both ways
        // must behave alike.
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (escape ? ", Escape" : ", title bar"));
            dialogs.clear();
            if (c.risposta)
                dialogs.queueAnswer(*c.risposta);
            finestra([&](TFPromemoria& w) {
                QTest::keyClicks(controllo<QPlainTextEdit>(w, "DBPromemoria"), QString::fromUtf8(c.testo));
                if (escape)
                    QTest::keyClick(&w, Qt::Key_Escape);
                else
                    w.close();
                EXPECT_EQ(w.isVisible(), c.restaAperta);
                // A window kept open is still inserting; Annulla then closes it with no second
                // question, since only one is expected.
                if (c.restaAperta) {
                    EXPECT_EQ(lista().state(), State::Insert);
                    premi(w, "BAnnulla");
                }
            });

            premi(pannello(), "BNuovoPromemoria");

            // A question is expected exactly when an answer was queued for it.
            const QStringList attese = c.risposta ? QStringList{kDomandaChiusura} : QStringList{};
            EXPECT_EQ(s(dialogs.questions().join(QLatin1Char('\n'))), s(attese.join(QLatin1Char('\n'))));
            // shown() holds both questions and messages, so the difference counts the messages
            // alone.
            EXPECT_EQ(dialogs.shown().size() - dialogs.questions().size(), *c.messaggio ? 1 : 0);
            EXPECT_EQ(righe(), c.salvato ? 1 : 0);
            // The list holds exactly the stored rows, so a discarded insert leaves nothing behind
            // in the dataset.
            EXPECT_EQ(lista().count(), righe());
            // Empties the table and reloads the panel so the next run starts with no rows.
            db::Query::execute(dm->TSDatabase, QStringLiteral("DELETE FROM TPROMEMORIA"));
            dm->TSDatabase.commit();
            pannello().applicaFiltroERicarica();
        }
    }
}

TEST_F(PromemoriaTest, F10SavesAndF9DiscardsWithoutAsking)
{
    finestra([&](TFPromemoria& w) {
        QTest::keyClicks(controllo<QPlainTextEdit>(w, "DBPromemoria"), QStringLiteral("Con F10"));
        // F10 saves the typed text, matching the "Salva (F10)" caption.
        QTest::keyClick(&w, Qt::Key_F10);
    });
    premi(pannello(), "BNuovoPromemoria");

    const int id = promemoria(QStringLiteral("Esistente"), QDate(2024, 1, 1));
    pannello().applicaFiltroERicarica();
    // locate puts the cursor on the stored row so Modifica opens it.
    ASSERT_TRUE(lista().locate(QStringLiteral("ID"), id));
    finestra([&](TFPromemoria& w) {
        QTest::keyClicks(controllo<QPlainTextEdit>(w, "DBPromemoria"), QStringLiteral(" cambiato"));
        // F9 discards the typed change without asking, matching "Annulla (F9)".
        QTest::keyClick(&w, Qt::Key_F9);
    });
    premi(pannello(), "BModificaPromemoria");

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(idDi(QStringLiteral("Con F10")).isValid());
    EXPECT_EQ(s(campo(QStringLiteral("DESCRIZIONE"), id).toString()), "Esistente");
    EXPECT_EQ(lista().state(), State::Browse);
}

TEST_F(PromemoriaTest, TextLongerThanTheColumnIsCut)
{
    // 260 characters against a column of 250.
    const QString lungo = QString(260, QLatin1Char('x'));
    finestra([&](TFPromemoria& w) {
        QTest::keyClicks(controllo<QPlainTextEdit>(w, "DBPromemoria"), lungo);
        premi(w, "BSalva");
    });
    premi(pannello(), "BNuovoPromemoria");

    EXPECT_TRUE(dialogs.errors().isEmpty());
    // The text is stored with no error but cut to 250 characters.
    EXPECT_EQ(leggi(QStringLiteral("SELECT CHAR_LENGTH(DESCRIZIONE) FROM TPROMEMORIA")).toInt(), 250);
    // The new-reminder line edit limits input to the same 250 characters.
    EXPECT_EQ(controllo<QLineEdit>(pannello(), "ENuovoPromemoria")->maxLength(), 250);
}

// ---------------------------------------------------------------------------------------------------------
// Typing in the list

TEST_F(PromemoriaTest, NewReminderRowStoresWhatIsTypedAsAReminderOfToday)
{
    promemoria(QStringLiteral("Futuro"), QDate(2099, 1, 1));
    promemoria(QStringLiteral("Vecchio"), QDate(2001, 1, 1));
    auto* nuovo = controllo<QLineEdit>(pannello(), "ENuovoPromemoria");
    ASSERT_NE(nuovo, nullptr);

    nuovo->setFocus();
    QTest::keyClicks(nuovo, QStringLiteral("Rinnovare il dominio"));
    // Return stores the typed text as a reminder of today, empties the field and puts the cursor
    // on the new reminder.
    QTest::keyClick(nuovo, Qt::Key_Return);

    const QVariant id = idDi(QStringLiteral("Rinnovare il dominio"));
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(campo(QStringLiteral("DATA"), id.toInt()).toDate(), QDate::currentDate());
    EXPECT_EQ(campo(QStringLiteral("COMPLETATO"), id.toInt()).toInt(), 0);
    EXPECT_TRUE(nuovo->text().isEmpty());
    EXPECT_EQ(elenco(), "Futuro | Rinnovare il dominio | Vecchio");
    // Unlike Nuovo, the cursor lands on the reminder just added.
    EXPECT_EQ(s(corrente()), "Rinnovare il dominio");

    // Escape drops the text; leaving the row with a text stores it.
    QTest::keyClicks(nuovo, QStringLiteral("Lasciato perdere"));
    QTest::keyClick(nuovo, Qt::Key_Escape);
    EXPECT_TRUE(nuovo->text().isEmpty());
    QTest::keyClicks(nuovo, QStringLiteral("Lasciando la riga"));
    // Moving focus to the grid leaves the row, which stores the text still in the field.
    griglia().setFocus();
    EXPECT_TRUE(idDi(QStringLiteral("Lasciando la riga")).isValid());
    EXPECT_FALSE(idDi(QStringLiteral("Lasciato perdere")).isValid());
    // Two stored at the start plus two typed; the text dropped with Escape is not stored.
    EXPECT_EQ(righe(), 4);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(PromemoriaTest, CellsTypedInTheGridAreStoredWhenTheRowIsLeft)
{
    const int uno = promemoria(QStringLiteral("Uno"), QDate(2024, 1, 1));
    promemoria(QStringLiteral("Due"), QDate(2024, 2, 1));
    griglia().setFocus();
    ASSERT_TRUE(lista().moveTo(riga(QStringLiteral("Uno"))));

    // The description cell of "Uno" must be current before F2 opens its editor.
    griglia().setCurrentIndex(
        griglia().model()->index(lista().recordIndex(), griglia().columnOf("DESCRIZIONE")));
    QTest::keyClick(&griglia(), Qt::Key_F2);
    auto* testo = griglia().findChild<QLineEdit*>(QStringLiteral("EditorTesto"));
    ASSERT_NE(testo, nullptr);
    // The in-place text editor is limited to the column's 250 characters.
    EXPECT_EQ(testo->maxLength(), 250);
    testo->selectAll();
    QTest::keyClicks(testo, QStringLiteral("Uno, a mano"));
    // Return commits the cell to the dataset only; the database still holds the old text.
    QTest::keyClick(testo, Qt::Key_Return);
    EXPECT_EQ(s(campo(QStringLiteral("DESCRIZIONE"), uno).toString()), "Uno")
        << "stored when the row is left";
    // "Uno" is older than "Due", so it is the second row; Up leaves it, which stores the edit.
    QTest::keyClick(&griglia(), Qt::Key_Up);
    EXPECT_EQ(s(campo(QStringLiteral("DESCRIZIONE"), uno).toString()), "Uno, a mano");

    // The date cell's calendar has a button for today.
    ASSERT_TRUE(lista().moveTo(riga(QStringLiteral("Uno, a mano"))));
    const QModelIndex data = griglia().model()->index(lista().recordIndex(), griglia().columnOf("DATA"));
    griglia().setCurrentIndex(data);
    QTest::keyClick(&griglia(), Qt::Key_F2);
    auto* editor = griglia().findChild<ui::DateEdit*>(QStringLiteral("EditorData"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->date(), QDate(2024, 1, 1));
    auto* calendario = editor->findChild<QAction*>(QStringLiteral("ACalendario"));
    ASSERT_NE(calendario, nullptr);
    // Triggering the calendar action shows the calendar with its button for today.
    calendario->trigger();
    auto* oggi = editor->findChild<QPushButton*>(QStringLiteral("BOggi"));
    ASSERT_NE(oggi, nullptr);
    EXPECT_TRUE(oggi->isVisible());
    QTest::mouseClick(oggi, Qt::LeftButton);
    // Clicking it sets today's date and closes the calendar.
    EXPECT_FALSE(oggi->isVisible());
    EXPECT_EQ(editor->date(), QDate::currentDate());
    // Return commits the date cell; storing still waits until the row is left.
    QTest::keyClick(editor, Qt::Key_Return);
    // Leaving the grid for another control of the panel also leaves the row.
    controllo<QLineEdit>(pannello(), "ENuovoPromemoria")->setFocus();
    EXPECT_EQ(campo(QStringLiteral("DATA"), uno).toDate(), QDate::currentDate());
    EXPECT_EQ(lista().state(), State::Browse);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(PromemoriaTest, GridRowAppendedPastTheEndStartsAsAReminderOfToday)
{
    promemoria(QStringLiteral("Uno"), QDate(2024, 1, 1));
    griglia().setFocus();
    griglia().setCurrentIndex(griglia().model()->index(0, griglia().columnOf("DESCRIZIONE")));

    // Down from the last row appends a new record and puts the dataset in Insert.
    QTest::keyClick(&griglia(), Qt::Key_Down);
    ASSERT_EQ(lista().state(), State::Insert);
    QTest::keyClick(&griglia(), Qt::Key_F2);
    auto* testo = griglia().findChild<QLineEdit*>(QStringLiteral("EditorTesto"));
    ASSERT_NE(testo, nullptr);
    QTest::keyClicks(testo, QStringLiteral("Scritto nella griglia"));
    QTest::keyClick(testo, Qt::Key_Return);
    // Moving up leaves the appended row, which stores it dated today and not completed.
    QTest::keyClick(&griglia(), Qt::Key_Up);

    const QVariant id = idDi(QStringLiteral("Scritto nella griglia"));
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(campo(QStringLiteral("DATA"), id.toInt()).toDate(), QDate::currentDate());
    EXPECT_EQ(campo(QStringLiteral("COMPLETATO"), id.toInt()).toInt(), 0);
    EXPECT_EQ(righe(), 2);
}

TEST_F(PromemoriaTest, ReloadKeepsAnEditTypedInTheGrid)
{
    const int id = promemoria(QStringLiteral("Uno"), QDate(2024, 1, 1));
    // An edit held in the dataset and not yet posted, as if typed in the grid.
    lista().setValue(QStringLiteral("DESCRIZIONE"), QStringLiteral("Uno, non ancora scritto"));
    ASSERT_EQ(lista().state(), State::Edit);

    // Toggling the filter reloads; the pending edit must be stored first rather than lost.
    QTest::mouseClick(controllo<QCheckBox>(pannello(), "CBCompletato"), Qt::LeftButton);

    EXPECT_EQ(s(campo(QStringLiteral("DESCRIZIONE"), id).toString()), "Uno, non ancora scritto");
    EXPECT_EQ(elenco(), "Uno, non ancora scritto");
}

// ---------------------------------------------------------------------------------------------------------
// Controls

TEST_F(PromemoriaTest, PanelAndWindowCarryTheirControlsAndCaptions)
{
    promemoria(QStringLiteral("Versare l'IVA trimestrale"), QDate(2024, 5, 16));
    promemoria(QStringLiteral("Rinnovare l'assicurazione dello studio"), QDate(2024, 6, 30));
    promemoria(QStringLiteral("Inviare i preventivi di giugno"), QDate(2024, 6, 3), 1);
    promemoria(QStringLiteral("Chiamare il commercialista per il bilancio"), QDate(2024, 6, 10));
    // Optional folder for screenshots; when unset, none are saved.
    const QString cartella = qEnvironmentVariable("BREVORA_SHOTS");

    PannelloPromemoria& p = pannello();
    EXPECT_EQ(s(PannelloPromemoria::sezioneLayout()), "dbgripromemoria");
    EXPECT_EQ(p.griglia(), p.findChild<ui::DBGrid*>(QStringLiteral("DBGPromemoria")));
    EXPECT_EQ(s(controllo<QLabel>(p, "TitoloPromemoria")->text()), "Promemoria");
    EXPECT_EQ(s(controllo<QLabel>(p, "Label7")->text()), "Nascondi completati");
    EXPECT_EQ(s(controllo<QPushButton>(p, "BNuovoPromemoria")->text()), "Nuovo");
    EXPECT_EQ(s(controllo<QPushButton>(p, "BModificaPromemoria")->text()), "Modifica");
    EXPECT_EQ(s(controllo<QPushButton>(p, "BPromemoriaElimina")->text()), "Elimina");
    const QStringList colonne = {QStringLiteral("Data"), QStringLiteral("Descrizione"),
                                 QStringLiteral("Completato")};
    // The grid's headers in order: Data, Descrizione, Completato.
    for (int c = 0; c < colonne.size(); ++c)
        EXPECT_EQ(s(griglia().model()->headerData(c, Qt::Horizontal).toString()), s(colonne[c]));
    if (!cartella.isEmpty()) {
        QDir().mkpath(cartella);
        // Processes pending events so the grab shows the loaded rows.
        QCoreApplication::processEvents();
        p.grab().save(cartella + QStringLiteral("/pannello-promemoria.png"));
    }

    ASSERT_TRUE(lista().moveTo(riga(QStringLiteral("Rinnovare l'assicurazione dello studio"))));
    finestra([&](TFPromemoria& w) {
        EXPECT_EQ(s(w.windowTitle()), "Promemoria");
        // Equal minimum and maximum sizes keep the window from being resized.
        EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed size";
        auto* immagine = controllo<QLabel>(w, "Image1");
        ASSERT_NE(immagine, nullptr);
        EXPECT_EQ(immagine->size(), QSize(48, 48));
        EXPECT_EQ(s(controllo<QPushButton>(w, "BSalva")->text()), "Salva (F10)");
        EXPECT_EQ(s(controllo<QPushButton>(w, "BAnnulla")->text()), "Annulla (F9)");
        EXPECT_EQ(s(controllo<QCheckBox>(w, "DBSaldato")->text()), "Completato");
        EXPECT_EQ(s(controllo<ui::DateEdit>(w, "DBDate")->accessibleName()), "Data");
        EXPECT_EQ(s(controllo<QPlainTextEdit>(w, "DBPromemoria")->accessibleName()), "Promemoria");

        QStringList ordine;
        controllo<ui::DateEdit>(w, "DBDate")->setFocus();
        // At most five Tab presses, stopping if no widget has focus; the expected order lists five
        // controls.
        for (int i = 0; i < 5 && QApplication::focusWidget(); ++i) {
            ordine << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(s(ordine.join(QLatin1Char(' '))), "DBDate DBPromemoria DBSaldato BSalva BAnnulla");
        if (!cartella.isEmpty())
            w.grab().save(cartella + QStringLiteral("/finestra-promemoria.png"));
        // Annulla closes the untouched window so the hook's visibility check passes.
        premi(w, "BAnnulla");
    });
    premi(p, "BModificaPromemoria");
}

} // namespace
