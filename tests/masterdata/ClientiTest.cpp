/*
 * Tests the customer master data through its three windows: the edit window TFCliente, the list
 * window TFElencoClienti and the main window's page PaginaClienti, all driven by simulated keys
 * and mouse clicks against a database in a temporary program folder. The fixture starts the data
 * module, seeds five customers through the shared dm->TClienti dataset and passes one
 * ScriptedDialogs object to each window, which records the messages shown and answers questions
 * from a queue. Assertions read committed values straight from the database through their own
 * transaction, while dataset state, filter and current row are checked on the dataset itself.
 * Windows and the page share dm->TClienti, so a filter, a pending insert or an edit made by one is
 * seen by the others.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "db/Dataset.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/DBGrid.h"

#include "app/UDM.h"

#include "masterdata/PaginaClienti.h"
#include "masterdata/UCliente.h"
#include "masterdata/UElencoClienti.h"

#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

using Answer = ui::Dialogs::Answer;
using Modo = TFCliente::Modo;

// Dialog texts are compared whole against what ScriptedDialogs recorded, so each of these must
// match the window's message character for character. This is the question asked when another
// customer already holds the same fiscal code.
const QString kDoppione = QStringLiteral("Esiste un cliente con lo stesso codice fiscale, continuare?");
// Asked when a window with changes is closed; the scripted answer Yes, No or Cancel chooses save,
// discard or stay open.
const QString kChiusura = QStringLiteral(
    "Sono state effettuate delle modifiche sulla scheda cliente, salvare le modifiche apportate?");
// Refusals shown by "Salva": a missing name, then wrong lengths of the fiscal code and of the VAT
// number.
const QString kSenzaNome = QStringLiteral("Immettere la ragione sociale!");
const QString kCfNonValido = QStringLiteral("Il codice fiscale ha un lunghezza non valida");
const QString kPivaNonValida = QStringLiteral("La partita i.v.a. ha un lunghezza non valida");

// Finds a child control by object name and type. A null window or a missing control records a
// non-fatal failure and returns null, so a caller that goes on to use the result needs its own
// ASSERT to stop there.
template <typename T> T* figlio(const QWidget* finestra, const QString& nome)
{
    // A QPointer cleared by a window that deleted itself converts to null here, which gives a
    // failure message instead of a crash.
    T* w = finestra ? finestra->findChild<T*>(nome) : nullptr;
    EXPECT_NE(w, nullptr) << "missing control " << nome.toStdString();
    return w;
}

//! Replaces the text of a box the way a user does: select everything, then type over it.
void scrivi(QLineEdit* casella, const QString& testo)
{
    // Selecting first makes the typed keys replace the old text. For an empty string keyClicks
    // would send nothing, so a Backspace deletes the selection instead.
    casella->selectAll();
    if (testo.isEmpty())
        QTest::keyClick(casella, Qt::Key_Backspace);
    else
        QTest::keyClicks(casella, testo);
}

//! The control Tab leads to from \a w.
QWidget* dopoTab(QWidget* w)
{
    // Walks the focus chain from w until it loops back to w and returns the first widget that
    // takes Tab focus, is enabled and is visible within w's window, skipping labels and disabled
    // controls as Tab does. Returns null when the chain holds no such widget.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisibleTo(w->window()))
            return n;
    return nullptr;
}

//! The events a real double click sends: the widget helper of QTest sends only the second press.
void doppioClic(QWidget* w, QPoint punto)
{
    // The click supplies the first press and release of a real double click, and the closing
    // release ends the double-click press so the view is not left with the button held.
    QTest::mouseClick(w, Qt::LeftButton, {}, punto);
    QTest::mouseDClick(w, Qt::LeftButton, {}, punto);
    QTest::mouseRelease(w, Qt::LeftButton, {}, punto);
}

// Deletes edit and list windows that a failed test left open, so none outlives the dm they use.
// Flushing DeferredDelete also runs the deleteLater requests of windows that closed themselves,
// before the fixture's members are destroyed.
void eliminaFinestreRimaste()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TFCliente*>(w) || qobject_cast<TFElencoClienti*>(w))
            delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Fixture shared by every test here: a fresh program folder and data module per test, five seeded
// customers and a scripted dialog object that each window shares.
class ClientiTest : public ::testing::Test
{
protected:
    // rossi and studio share one fiscal code, so duplicate checks and searches find two rows for
    // it. aquila's code holds an apostrophe to exercise quoting, verdi has neither code and
    // bianchi has the same text as fiscal code and VAT number. Each row gets the city Milano.
    void SetUp() override
    {
        dm = folder.startDataModule();
        bianchi = aggiungi("Bianchi Srl", "01234567890", "01234567890", "info@bianchi.it", "www.bianchi.it");
        rossi = aggiungi("Mario Rossi", "RSSMRA80A01H501U", nullptr);
        aquila = aggiungi("L'Aquila Servizi", "DELL'ORTO000001", "09876543210");
        verdi = aggiungi("Verdi & Figli", nullptr, nullptr);
        studio = aggiungi("Rossi & C. Studio", "RSSMRA80A01H501U", "11122233344");
    }

    // Windows are removed before the check, and allAnswersUsed fails the test when an answer was
    // queued for a question that was never asked.
    void TearDown() override
    {
        eliminaFinestreRimaste();
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }

    // Appends and posts a row through the shared dataset, the same path the windows write through.
    // A null pointer argument stores NULL rather than an empty string, which matters because later
    // checks tell a NULL CFISCALE apart from a value.
    QVariant aggiungi(const char* nome, const char* cf, const char* piva, const char* email = nullptr,
                      const char* web = nullptr)
    {
        db::Dataset& c = dm->TClienti;
        c.append();
        c.setValue(QStringLiteral("RAGIONE_SOCIALE"), QString::fromUtf8(nome));
        c.setValue(QStringLiteral("CITTA"), QStringLiteral("Milano"));
        c.setValue(QStringLiteral("CFISCALE"), cf ? QVariant(QString::fromUtf8(cf)) : QVariant());
        c.setValue(QStringLiteral("PIVA"), piva ? QVariant(QString::fromUtf8(piva)) : QVariant());
        c.setValue(QStringLiteral("EMAIL"), email ? QVariant(QString::fromUtf8(email)) : QVariant());
        c.setValue(QStringLiteral("WEB"), web ? QVariant(QString::fromUtf8(web)) : QVariant());
        c.post();
        // The ID is read after post; tests keep it to locate the row and to query it later.
        return c.value(QStringLiteral("ID"));
    }

    //! A value as the database now holds it.
    QVariant leggi(const QString& sql)
    {
        // Each read runs in its own transaction started and committed around one scalar query, so
        // it sees what was written to the database, not values still pending in the TClienti
        // buffer.
        db::Transaction t(dm->Database);
        t.start();
        const QVariant v = db::Query::scalar(t, sql);
        t.commit();
        return v;
    }

    int numeroClienti() { return leggi(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(); }

    // Column and ID are inserted into the SQL as text. For an ID not in the table the tests expect
    // an invalid QVariant, which is how a deleted customer or a NULL column shows up in the
    // assertions.
    QVariant campo(const QVariant& id, const QString& colonna)
    {
        return leggi(QStringLiteral("SELECT %1 FROM TCLIENTI WHERE ID = %2").arg(colonna, id.toString()));
    }

    //! An edit window shown without its modal loop; it deletes itself when it closes.
    QPointer<TFCliente> scheda(Modo modo, const QVariant& id = QVariant())
    {
        QPointer<TFCliente> w = new TFCliente(*dm, dialogs);
        // Nuovo appends an empty row to the shared dataset at once; Modifica puts the located
        // customer in Edit state.
        if (modo == Modo::Nuovo)
            w->preparaNuovo();
        else
            EXPECT_TRUE(w->preparaModifica(id));
        w->show();
        return w;
    }

    //! The names the dataset shows, in its order.
    static QStringList nomi(const db::Dataset& clienti)
    {
        QStringList n;
        const int i = clienti.fieldIndex(QStringLiteral("RAGIONE_SOCIALE"));
        for (int r = 0; r < clienti.count(); ++r)
            n << clienti.valueAt(r, i).toString();
        return n;
    }

    // Members are destroyed in reverse order, so the program folder outlives the data module that
    // keeps its files.
    TempProgramFolder folder;
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dialogs;
    // IDs of the seeded customers as returned by aggiungi, used to locate and query them.
    QVariant bianchi, rossi, aquila, verdi, studio;
};

// ---------------------------------------------------------------------------------------------------------
// Edit window

TEST_F(ClientiTest, EditWindowShowsTheCustomerWithCaptionsLengthsAndTabOrder)
{
    QPointer<TFCliente> w = scheda(Modo::Modifica, bianchi);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Modifica Cliente - Bianchi Srl"));
    // Opening for edit puts the shared dataset in Edit immediately, before any box is touched.
    EXPECT_EQ(dm->TClienti.state(), db::Dataset::State::Edit);
    // Filling the boxes from the record must not count as a change, or closing an untouched window
    // would ask the save question.
    EXPECT_TRUE(w->invariato());

    // One row per box in tab order: object name, caption of the label whose buddy is the box,
    // maxLength, and the text expected from bianchi's record (empty for NULL columns).
    const struct
    {
        const char* nome;
        const char* didascalia;
        int lunghezza;
        const char* valore;
    } caselle[] = {
        {"EDenominazione", "Denominazione", 250, "Bianchi Srl"},
        {"ECF", "C. Fiscale", 16, "01234567890"},
        {"EPiva", "P. I.v.a.", 11, "01234567890"},
        {"EIndirizzo", "Indirizzo", 250, ""},
        {"ECitta", "Città", 250, "Milano"},
        {"ECap", "CAP", 5, ""},
        {"EProvincia", "Prov./Stato", 10, ""},
        {"ETelefono1", "Telefono 1", 20, ""},
        {"ETelefono2", "Telefono 2", 20, ""},
        {"EFax", "Fax", 20, ""},
        {"EEmail", "E-Mail", 250, "info@bianchi.it"},
        {"EWeb", "Web", 500, "www.bianchi.it"},
        {"ECodiceDestinatario", "Codice destinatario", 7, ""},
        {"ENazione", "Nazione", 2, ""},
        {"EPec", "PEC", 250, ""},
    };
    QWidget* precedente = nullptr;
    for (const auto& c : caselle) {
        SCOPED_TRACE(c.nome);
        auto* e = figlio<QLineEdit>(w, QString::fromLatin1(c.nome));
        // ASSERT_NE leaves the whole test, not just this row, since the following lines
        // dereference e.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->maxLength(), c.lunghezza);
        // The label is found through its buddy rather than by name, so the caption check also
        // proves which box the label belongs to.
        const auto etichette = w->findChildren<QLabel*>();
        const auto etichetta =
            std::find_if(etichette.begin(), etichette.end(), [e](QLabel* l) { return l->buddy() == e; });
        ASSERT_NE(etichetta, etichette.end());
        EXPECT_EQ((*etichetta)->text(), QString::fromUtf8(c.didascalia));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.valore));
        // Each box must be what Tab reaches from the one before it, so the table order is the tab
        // order.
        if (precedente) {
            EXPECT_EQ(dopoTab(precedente), e);
        }
        precedente = e;
    }
    auto* note = figlio<QPlainTextEdit>(w, QStringLiteral("MNote"));
    // After the last line edit, Tab leads into the notes.
    EXPECT_EQ(dopoTab(precedente), note);
    EXPECT_EQ(figlio<QPushButton>(w, QStringLiteral("BAnnulla"))->text(), QStringLiteral("Annulla (F9)"));
    EXPECT_EQ(figlio<QPushButton>(w, QStringLiteral("BSalva"))->text(), QStringLiteral("Salva (F10)"));
    // Equal minimum and maximum size means the user cannot resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the window has a fixed size";
}

TEST_F(ClientiTest, NewWindowAppendsAnEmptyRowAndAnyEditClearsTheUnchangedFlag)
{
    const int righe = dm->TClienti.count();
    QPointer<TFCliente> w = scheda(Modo::Nuovo);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nuovo Cliente"));
    EXPECT_EQ(dm->TClienti.state(), db::Dataset::State::Insert);
    // The empty row exists as soon as the window opens, before any save; closing without a save
    // removes it again.
    EXPECT_EQ(dm->TClienti.count(), righe + 1);
    EXPECT_TRUE(figlio<QLineEdit>(w, QStringLiteral("EDenominazione"))->text().isEmpty());
    // The country box starts with a default while invariato stays true, so defaults set by
    // preparaNuovo are not user changes.
    EXPECT_EQ(figlio<QLineEdit>(w, QStringLiteral("ENazione"))->text(), QStringLiteral("IT"));
    EXPECT_TRUE(w->invariato());

    // One typed character in the notes clears the flag, so the plain text box is watched as well
    // as the line edits.
    QTest::keyClicks(figlio<QPlainTextEdit>(w, QStringLiteral("MNote")), QStringLiteral("x"));
    EXPECT_FALSE(w->invariato());
}

TEST_F(ClientiTest, FiscalCodesTypedInLowerCaseBecomeUpperCase)
{
    QPointer<TFCliente> w = scheda(Modo::Nuovo);
    auto* cf = figlio<QLineEdit>(w, QStringLiteral("ECF"));
    auto* piva = figlio<QLineEdit>(w, QStringLiteral("EPiva"));
    QTest::keyClicks(cf, QStringLiteral("nrepla80a01h501x"));
    QTest::keyClicks(piva, QStringLiteral("it123456789"));
    // Both the box and the dataset field are already upper case after typing, so the conversion
    // happens as the user types, not at save time.
    EXPECT_EQ(cf->text(), QStringLiteral("NREPLA80A01H501X"));
    EXPECT_EQ(piva->text(), QStringLiteral("IT123456789"));
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("CFISCALE")), QVariant(QStringLiteral("NREPLA80A01H501X")));
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("PIVA")), QVariant(QStringLiteral("IT123456789")));
    // So are the electronic invoice's recipient code and country.
    auto* codice = figlio<QLineEdit>(w, QStringLiteral("ECodiceDestinatario"));
    auto* nazione = figlio<QLineEdit>(w, QStringLiteral("ENazione"));
    QTest::keyClicks(codice, QStringLiteral("abc1234"));
    // The country box already holds its default, so it is selected to be typed over rather than
    // appended to.
    nazione->selectAll();
    QTest::keyClicks(nazione, QStringLiteral("de"));
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("CODICE_DESTINATARIO")), QVariant(QStringLiteral("ABC1234")));
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("NAZIONE")), QVariant(QStringLiteral("DE")));
}

TEST_F(ClientiTest, NotesNeverExceedTheirColumn)
{
    QPointer<TFCliente> w = scheda(Modo::Nuovo);
    auto* note = figlio<QPlainTextEdit>(w, QStringLiteral("MNote"));
    // 995 plus 9 characters make 1004; the box keeps the first 1000, that is the 995 'a's and
    // "bcdef", and drops "ghij".
    note->insertPlainText(QString(995, QLatin1Char('a')));
    note->insertPlainText(QStringLiteral("bcdefghij"));
    EXPECT_EQ(note->toPlainText(), QString(995, QLatin1Char('a')) + QStringLiteral("bcdef"));
    // The stored NOTE text has the same 1000 characters, so the limit in the box equals the column
    // and the text reaches the dataset as typed.
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("NOTE")).toString().size(), 1000);
}

// Table-driven check of "Salva": each case types into some boxes, optionally answers the duplicate
// question, then checks the dialogs shown, whether the customer was saved, and where focus went on
// a refusal.
TEST_F(ClientiTest, SaveRoutineChecksInOrder)
{
    struct Caso
    {
        const char* nome;
        Modo modo;
        QVariant id;                                    // the customer edited
        std::optional<QString> denominazione, cf, piva; // typed over the box when given
        std::optional<Answer> doppione;                 // the duplicate question and its answer
        QString rifiuto;                                // the refusal shown
        const char* fuoco;                              // the box focused after a refusal or a No
        QString cfSalvato;                              // CFISCALE written (empty: NULL)
    };
    const QString nome = QStringLiteral("Neri Paolo");
    // Worked lengths from the table: a fiscal code of 10 characters is refused, 11 and 16 are
    // accepted, and "NRE PLA 80" counts its blanks to reach 10 and is refused. A VAT number of 10
    // is refused, while 11 is accepted even when the 11th character is a blank. With an empty
    // name, a 3-character code and a 1-character VAT number, only the missing-name refusal
    // appears, so the name is checked first. A name of three blanks passes, so that check is for
    // an empty box, not a trimmed one.
    const Caso casi[] = {
        {"codice fiscale di 10 rifiutato",
         Modo::Nuovo,
         {},
         nome,
         QStringLiteral("NREPLA80A0"),
         {},
         {},
         kCfNonValido,
         "ECF",
         {}},
        {"codice fiscale di 11 accettato",
         Modo::Nuovo,
         {},
         nome,
         QStringLiteral("12345678901"),
         {},
         {},
         {},
         nullptr,
         QStringLiteral("12345678901")},
        {"codice fiscale di 16 accettato",
         Modo::Nuovo,
         {},
         nome,
         QStringLiteral("nrepla80a01h501x"),
         {},
         {},
         {},
         nullptr,
         QStringLiteral("NREPLA80A01H501X")},
        {"i blank contano nella lunghezza",
         Modo::Nuovo,
         {},
         nome,
         QStringLiteral("NRE PLA 80"),
         {},
         {},
         kCfNonValido,
         "ECF",
         {}},
        {"partita iva vuota accettata, nessuna domanda con codice vuoto",
         Modo::Nuovo,
         {},
         nome,
         QString(),
         QString(),
         {},
         {},
         nullptr,
         {}},
        {"partita iva di 10 rifiutata",
         Modo::Nuovo,
         {},
         nome,
         {},
         QStringLiteral("1234567890"),
         {},
         kPivaNonValida,
         "EPiva",
         {}},
        {"partita iva di 11 accettata",
         Modo::Nuovo,
         {},
         nome,
         {},
         QStringLiteral("12345678901"),
         {},
         {},
         nullptr,
         {}},
        {"partita iva di 11 con un blank accettata",
         Modo::Nuovo,
         {},
         nome,
         {},
         QStringLiteral("1234567890 "),
         {},
         {},
         nullptr,
         {}},
        {"denominazione vuota controllata per prima",
         Modo::Nuovo,
         {},
         QString(),
         QStringLiteral("123"),
         QStringLiteral("1"),
         {},
         kSenzaNome,
         "EDenominazione",
         {}},
        {"denominazione di soli blank accettata",
         Modo::Nuovo,
         {},
         QStringLiteral("   "),
         {},
         {},
         {},
         {},
         nullptr,
         {}},
        {"codice fiscale doppione, Sì",
         Modo::Nuovo,
         {},
         nome,
         QStringLiteral("RSSMRA80A01H501U"),
         {},
         Answer::Yes,
         {},
         nullptr,
         QStringLiteral("RSSMRA80A01H501U")},
        {"codice fiscale doppione, No",
         Modo::Nuovo,
         {},
         nome,
         QStringLiteral("RSSMRA80A01H501U"),
         {},
         Answer::No,
         {},
         "ECF",
         {}},
        {"codice fiscale doppione con apostrofo",
         Modo::Nuovo,
         {},
         nome,
         QStringLiteral("dell'orto000001"),
         {},
         Answer::Yes,
         {},
         nullptr,
         QStringLiteral("DELL'ORTO000001")},
        {"cliente modificato che tiene il proprio codice",
         Modo::Modifica,
         rossi,
         QStringLiteral("Mario Rossi Jr"),
         {},
         {},
         {},
         {},
         nullptr,
         QStringLiteral("RSSMRA80A01H501U")},
        {"cliente modificato verso un codice esistente",
         Modo::Modifica,
         verdi,
         {},
         QStringLiteral("01234567890"),
         {},
         Answer::No,
         {},
         "ECF",
         {}},
    };
    // Each case opens its own window on the shared dataset; customers saved by earlier cases
    // remain in the table for later ones.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Recorded messages are reset per case so dialogs.shown() lists only this case's dialogs.
        dialogs.clear();
        const int prima = numeroClienti();
        QPointer<TFCliente> w = scheda(c.modo, c.id);
        ASSERT_TRUE(w);
        // The first argument of clienteSalvato is the saved customer's ID, used below to read the
        // stored row back.
        QSignalSpy salvato(w.data(), &TFCliente::clienteSalvato);
        if (c.denominazione)
            scrivi(figlio<QLineEdit>(w, QStringLiteral("EDenominazione")), *c.denominazione);
        if (c.cf)
            scrivi(figlio<QLineEdit>(w, QStringLiteral("ECF")), *c.cf);
        if (c.piva)
            scrivi(figlio<QLineEdit>(w, QStringLiteral("EPiva")), *c.piva);
        // An answer is queued only when the duplicate question is expected; TearDown fails the
        // test if a queued answer is left unused.
        if (c.doppione)
            dialogs.queueAnswer(*c.doppione);
        QTest::mouseClick(figlio<QPushButton>(w, QStringLiteral("BSalva")), Qt::LeftButton);

        // Expected order: the duplicate question, when asked, then the refusal, when there is one.
        QStringList attesi;
        if (c.doppione)
            attesi << kDoppione;
        if (!c.rifiuto.isEmpty())
            attesi << c.rifiuto;
        EXPECT_EQ(dialogs.shown(), attesi);

        // A save happens when there is no refusal and the duplicate question was either not asked
        // or answered Yes. For example "codice fiscale doppione, No" has no refusal but a No, so
        // nothing is saved and focus returns to ECF.
        const bool deveSalvare = c.rifiuto.isEmpty() && c.doppione.value_or(Answer::Yes) == Answer::Yes;
        if (deveSalvare) {
            ASSERT_EQ(salvato.count(), 1);
            EXPECT_FALSE(w && w->isVisible()) << "a successful save closes the window";
            const QVariant id = salvato.first().first();
            // A new customer adds one row; editing leaves the count as it was.
            EXPECT_EQ(numeroClienti(), prima + (c.modo == Modo::Nuovo ? 1 : 0));
            if (c.denominazione) {
                EXPECT_EQ(campo(id, QStringLiteral("RAGIONE_SOCIALE")), QVariant(*c.denominazione));
            }
            // An empty cfSalvato means the column must be NULL, as for the case with both codes
            // left empty, which also asks no duplicate question.
            EXPECT_EQ(campo(id, QStringLiteral("CFISCALE")),
                      c.cfSalvato.isEmpty() ? QVariant() : QVariant(c.cfSalvato));
            // VAT is compared only when a non-empty one was typed; the case with a trailing blank
            // expects it stored with the blank.
            if (c.piva && !c.piva->isEmpty()) {
                EXPECT_EQ(campo(id, QStringLiteral("PIVA")), QVariant(*c.piva));
            }
            EXPECT_EQ(dm->TClienti.state(), db::Dataset::State::Browse);
        } else {
            EXPECT_EQ(salvato.count(), 0);
            // ASSERT stops the test here if the window closed, since the lines below use w.
            ASSERT_TRUE(w && w->isVisible()) << "a refused save keeps the window open";
            EXPECT_EQ(w->focusWidget()->objectName(), QString::fromLatin1(c.fuoco));
            // After a refusal or a No the row stays in Insert or Edit state, waiting for the user
            // to correct it.
            EXPECT_NE(dm->TClienti.state(), db::Dataset::State::Browse) << "the record stays pending";
            // "Salva" set the unchanged flag before the checks: closing now discards without asking.
            EXPECT_TRUE(w->invariato());
            w->close();
            EXPECT_FALSE(w && w->isVisible());
            // Closing asked nothing new: the only question recorded is the duplicate one, when the
            // case had it.
            EXPECT_EQ(dialogs.questions().size(), c.doppione ? 1 : 0);
            EXPECT_EQ(numeroClienti(), prima);
            // Back in Browse after close means the pending insert or edit was cancelled, and the
            // row count above shows nothing was written.
            EXPECT_EQ(dm->TClienti.state(), db::Dataset::State::Browse);
        }
        // Runs the deleteLater posted by the closing window so the QPointer check below can see it
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << "the window deletes itself when it closes";
    }
    // rossi and studio were seeded with this code, and the "Sì" duplicate case added the third.
    EXPECT_EQ(
        leggi(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI WHERE CFISCALE = 'RSSMRA80A01H501U'")).toInt(), 3)
        << "Yes to the duplicate question stores a second customer with the same code";
    // verdi's attempted change to bianchi's code was answered No and then discarded by the close.
    EXPECT_EQ(campo(verdi, QStringLiteral("CFISCALE")), QVariant()) << "the refused change was cancelled";
}

// Closing a new window with changes asks kChiusura; the answer decides whether it saves, discards
// or stays open.
TEST_F(ClientiTest, ClosingWithChangesAsksYesNoCancel)
{
    struct Caso
    {
        const char* nome;
        Answer risposta;
        QString denominazione;
        bool chiusa;
        bool salvata;
        QStringList mostrati;
    };
    // "Sì con un errore" answers Yes with no name, so the save after the question is refused with
    // the missing-name message and the window stays open.
    const Caso casi[] = {
        {"Sì salva e chiude", Answer::Yes, QStringLiteral("Gialli Spa"), true, true, {kChiusura}},
        {"Sì con un errore resta aperta", Answer::Yes, QString(), false, false, {kChiusura, kSenzaNome}},
        {"No scarta e chiude", Answer::No, QStringLiteral("Gialli Spa"), true, false, {kChiusura}},
        {"Annulla resta aperta", Answer::Cancel, QStringLiteral("Gialli Spa"), false, false, {kChiusura}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        const int prima = numeroClienti();
        QPointer<TFCliente> w = scheda(Modo::Nuovo);
        // The phone number is typed in every case, so the window has a change even when no name is
        // typed.
        if (!c.denominazione.isEmpty())
            QTest::keyClicks(figlio<QLineEdit>(w, QStringLiteral("EDenominazione")), c.denominazione);
        QTest::keyClicks(figlio<QLineEdit>(w, QStringLiteral("ETelefono1")), QStringLiteral("02 1234567"));
        dialogs.queueAnswer(c.risposta);
        // Escape closes the window, which is what triggers the question.
        QTest::keyClick(w, Qt::Key_Escape);

        EXPECT_EQ(dialogs.shown(), c.mostrati);
        EXPECT_EQ(!(w && w->isVisible()), c.chiusa);
        EXPECT_EQ(numeroClienti(), prima + (c.salvata ? 1 : 0));
        if (c.salvata) {
            // Checks a field besides the name, so Yes saves the whole record typed in the window.
            EXPECT_EQ(leggi(QStringLiteral("SELECT TEL1 FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Gialli Spa'")),
                      QVariant(QStringLiteral("02 1234567")));
        }
        // A window left open keeps its row in Insert and its changed flag, so another close would
        // ask again; after the missing-name refusal focus is on the name box.
        if (!c.chiusa) {
            EXPECT_EQ(dm->TClienti.state(), db::Dataset::State::Insert) << "nothing changes";
            EXPECT_FALSE(w->invariato());
            if (c.denominazione.isEmpty()) {
                EXPECT_EQ(w->focusWidget()->objectName(), QStringLiteral("EDenominazione"));
            }
            // Deleting the open window directly must also cancel the pending insert, as the Browse
            // check after it shows.
            delete w;
        }
        EXPECT_EQ(dm->TClienti.state(), db::Dataset::State::Browse);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ClientiTest, ClosingAnEditedCustomerWithNoRestoresItsValues)
{
    QPointer<TFCliente> w = scheda(Modo::Modifica, rossi);
    scrivi(figlio<QLineEdit>(w, QStringLiteral("EDenominazione")), QStringLiteral("Altro nome"));
    // Typing writes straight into the dataset buffer, before any save.
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("RAGIONE_SOCIALE")), QVariant(QStringLiteral("Altro nome")));
    dialogs.queueAnswer(Answer::No);
    w->close();
    EXPECT_EQ(dialogs.questions(), QStringList{kChiusura});
    // No cancels the edit: the buffer goes back to the stored name and the database never changed.
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("RAGIONE_SOCIALE")), QVariant(QStringLiteral("Mario Rossi")));
    EXPECT_EQ(campo(rossi, QStringLiteral("RAGIONE_SOCIALE")), QVariant(QStringLiteral("Mario Rossi")));
}

TEST_F(ClientiTest, AnUntouchedNewWindowClosesWithoutAskingAndLeavesNoRow)
{
    const int righe = dm->TClienti.count();
    QPointer<TFCliente> w = scheda(Modo::Nuovo);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // Escape on an untouched new window asks nothing and removes the appended row, so the count is
    // back where it started.
    EXPECT_EQ(dm->TClienti.count(), righe);
    EXPECT_EQ(dm->TClienti.state(), db::Dataset::State::Browse);
}

TEST_F(ClientiTest, F10SavesAndF9CancelsWithoutAsking)
{
    QPointer<TFCliente> w = scheda(Modo::Modifica, verdi);
    // Waits until the window is active before pressing F10, since Qt delivers window shortcuts
    // only to the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    scrivi(figlio<QLineEdit>(w, QStringLiteral("ECap")), QStringLiteral("20100"));
    QTest::keyClick(w, Qt::Key_F10);
    EXPECT_FALSE(w && w->isVisible());
    // F10 saved the postal code and closed the window without a question.
    EXPECT_EQ(campo(verdi, QStringLiteral("CAP")), QVariant(QStringLiteral("20100")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w = scheda(Modo::Modifica, verdi);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    scrivi(figlio<QLineEdit>(w, QStringLiteral("ECap")), QStringLiteral("00100"));
    QTest::keyClick(w, Qt::Key_F9);
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // F9 closed without asking and discarded the new postal code; both the database and the
    // dataset buffer keep the value saved by F10.
    EXPECT_EQ(campo(verdi, QStringLiteral("CAP")), QVariant(QStringLiteral("20100")));
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("CAP")), QVariant(QStringLiteral("20100")));
}

TEST_F(ClientiTest, EditingWhileASearchHidesTheCustomerEditsThatCustomerAndKeepsTheSearch)
{
    PaginaClienti pagina(*dm, dialogs);
    QTest::keyClicks(pagina.ECercaClienti(), QStringLiteral("Aquila"));
    // The page's search leaves only aquila visible in the shared dataset.
    ASSERT_EQ(nomi(dm->TClienti), QStringList{QStringLiteral("L'Aquila Servizi")});

    // The document editor's list asks for a customer the page's search hides.
    QPointer<TFCliente> w = scheda(Modo::Modifica, bianchi);
    // The window shows bianchi although the page's filter hides it, so opening for edit reaches
    // rows outside the current filter.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Modifica Cliente - Bianchi Srl"));
    EXPECT_EQ(figlio<QLineEdit>(w, QStringLiteral("EDenominazione"))->text(), QStringLiteral("Bianchi Srl"));
    scrivi(figlio<QLineEdit>(w, QStringLiteral("EDenominazione")), QStringLiteral("Bianchi Nuova Srl"));
    QTest::mouseClick(figlio<QPushButton>(w, QStringLiteral("BSalva")), Qt::LeftButton);
    EXPECT_FALSE(w && w->isVisible());

    EXPECT_EQ(campo(bianchi, QStringLiteral("RAGIONE_SOCIALE")),
              QVariant(QStringLiteral("Bianchi Nuova Srl")));
    // aquila was the current row under the filter; it must stay untouched while bianchi is saved.
    EXPECT_EQ(campo(aquila, QStringLiteral("RAGIONE_SOCIALE")), QVariant(QStringLiteral("L'Aquila Servizi")))
        << "the customer the search showed must not be edited in its place";
    // After the save the shared dataset has its filter, its visible rows and the page's search
    // text back.
    EXPECT_TRUE(dm->TClienti.isFiltered());
    EXPECT_EQ(nomi(dm->TClienti), QStringList{QStringLiteral("L'Aquila Servizi")});
    EXPECT_EQ(pagina.ECercaClienti()->text(), QStringLiteral("Aquila"));

    // Cancelling gives the search back too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = scheda(Modo::Modifica, rossi);
    // While an edit window is open the shared dataset is unfiltered.
    EXPECT_FALSE(dm->TClienti.isFiltered());
    QTest::mouseClick(figlio<QPushButton>(w, QStringLiteral("BAnnulla")), Qt::LeftButton);
    // Annulla puts the page's filter back as the save did.
    EXPECT_EQ(nomi(dm->TClienti), QStringList{QStringLiteral("L'Aquila Servizi")});
}

TEST_F(ClientiTest, EditingACustomerThatNoLongerExistsIsRefused)
{
    PaginaClienti pagina(*dm, dialogs);
    QTest::keyClicks(pagina.ECercaClienti(), QStringLiteral("Rossi"));
    // The current row under the filter is remembered to show the refused open leaves it in place.
    const QVariant corrente = dm->TClienti.value(QStringLiteral("ID"));

    // Built directly rather than through scheda, which would record a failure when preparaModifica
    // returns false.
    QPointer<TFCliente> w = new TFCliente(*dm, dialogs);
    EXPECT_FALSE(w->preparaModifica(QVariant(999999)));
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("Il cliente non è più presente in archivio.")});
    EXPECT_EQ(dm->TClienti.state(), db::Dataset::State::Browse);
    EXPECT_TRUE(dm->TClienti.isFiltered());
    EXPECT_EQ(nomi(dm->TClienti),
              (QStringList{QStringLiteral("Mario Rossi"), QStringLiteral("Rossi & C. Studio")}));
    // The refused open restores state, filter and current row exactly as they were.
    EXPECT_EQ(dm->TClienti.value(QStringLiteral("ID")), corrente);
    delete w;
}

// ---------------------------------------------------------------------------------------------------------
// Search, on the list window and on the main window's page

TEST_F(ClientiTest, SearchLooksInNameVatAndFiscalCodeUntrimmed)
{
    // Worked cases: the search is case-insensitive and not trimmed. " rossi" matches only the name
    // with a blank before Rossi, and "rossi " only the name with a blank after it. "0987654" is
    // found in aquila's VAT number and "h501u" in the fiscal code rossi and studio share. Text of
    // blanks alone removes the filter and lists all five.
    const struct
    {
        const char* nome;
        QString testo;
        QStringList attesi;
    } casi[] = {
        {"apostrofo", QStringLiteral("l'aq"), {QStringLiteral("L'Aquila Servizi")}},
        {"senza distinzione di maiuscole",
         QStringLiteral("ROSSI"),
         {QStringLiteral("Mario Rossi"), QStringLiteral("Rossi & C. Studio")}},
        {"il blank iniziale fa parte del testo", QStringLiteral(" rossi"), {QStringLiteral("Mario Rossi")}},
        {"il blank finale fa parte del testo",
         QStringLiteral("rossi "),
         {QStringLiteral("Rossi & C. Studio")}},
        {"partita iva", QStringLiteral("0987654"), {QStringLiteral("L'Aquila Servizi")}},
        {"codice fiscale",
         QStringLiteral("h501u"),
         {QStringLiteral("Mario Rossi"), QStringLiteral("Rossi & C. Studio")}},
        {"nessuno", QStringLiteral("nessuno"), {}},
        {"soli blank tolgono il filtro",
         QStringLiteral("   "),
         {QStringLiteral("Bianchi Srl"), QStringLiteral("Mario Rossi"), QStringLiteral("L'Aquila Servizi"),
          QStringLiteral("Verdi & Figli"), QStringLiteral("Rossi & C. Studio")}},
    };

    TFElencoClienti elenco(*dm, dialogs);
    elenco.show();
    PaginaClienti pagina(*dm, dialogs);
    // The same cases run on the list window's own dataset and on the page's search over the shared
    // TClienti.
    const QList<QPair<QLineEdit*, db::Dataset*>> luoghi = {
        {figlio<QLineEdit>(&elenco, QStringLiteral("ECercaClienti")), &elenco.clienti()},
        {pagina.ECercaClienti(), &dm->TClienti},
    };
    for (const auto& [cerca, clienti] : luoghi) {
        SCOPED_TRACE(cerca->window()->objectName().toStdString());
        for (const auto& c : casi) {
            SCOPED_TRACE(c.nome);
            scrivi(cerca, c.testo);
            EXPECT_EQ(nomi(*clienti), c.attesi);
            // The dataset is filtered exactly when the trimmed text is not empty.
            EXPECT_EQ(clienti->isFiltered(), !c.testo.trimmed().isEmpty());
        }
        scrivi(cerca, QStringLiteral("l'aq"));
        // The apostrophe is doubled inside the SQL string, and the text, wrapped in %, is matched
        // against name, VAT and fiscal code joined by OR.
        EXPECT_EQ(clienti->filter(),
                  QStringLiteral("RAGIONE_SOCIALE LIKE '%l''aq%' OR PIVA LIKE '%l''aq%' OR "
                                 "CFISCALE LIKE '%l''aq%'"));
    }
    // The list still shows its last search after the page searched, so the two searches do not
    // share a dataset.
    EXPECT_EQ(nomi(elenco.clienti()), QStringList{QStringLiteral("L'Aquila Servizi")})
        << "each search works on its own dataset";
}

// ---------------------------------------------------------------------------------------------------------
// List window

TEST_F(ClientiTest, ListWindowLooksAsDescribed)
{
    TFElencoClienti elenco(*dm, dialogs);
    elenco.show();
    EXPECT_EQ(elenco.windowTitle(), QStringLiteral("Elenco Clienti"));
    EXPECT_TRUE(elenco.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(figlio<QPushButton>(&elenco, QStringLiteral("BModificaCliente"))->text(),
              QStringLiteral("Modifica"));
    EXPECT_EQ(figlio<QPushButton>(&elenco, QStringLiteral("BSeleziona"))->text(),
              QStringLiteral("Seleziona"));
    auto* cerca = figlio<QLineEdit>(&elenco, QStringLiteral("ECercaClienti"));
    EXPECT_EQ(cerca->palette().color(QPalette::Base), QColor(255, 255, 196));
    // The list opens with focus in its search box.
    EXPECT_EQ(elenco.focusWidget(), cerca);
    auto* griglia = figlio<ui::DBGrid>(&elenco, QStringLiteral("DBGClienti"));
    QStringList colonne;
    for (int i = 0; i < griglia->model()->columnCount(); ++i)
        colonne << griglia->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(colonne, (QStringList{"Ragione Sociale", "Indirizzo", "Città", "Prov", "Cap", "Telefono 1",
                                    "Fax", "E-Mail", "Web"}));
    EXPECT_FALSE(griglia->isEditable());
    EXPECT_EQ(griglia->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The list's own dataset starts unfiltered with all five customers.
    EXPECT_EQ(elenco.clienti().count(), 5);
}

TEST_F(ClientiTest, SelezionaReturnsTheChosenCustomer)
{
    enum class Come { Pulsante, Invio, DoppioClic };
    for (const Come come : {Come::Pulsante, Come::Invio, Come::DoppioClic}) {
        // The trace records the way of choosing as its enum number.
        SCOPED_TRACE(int(come));
        TFElencoClienti elenco(*dm, dialogs);
        elenco.show();
        auto* griglia = figlio<ui::DBGrid>(&elenco, QStringLiteral("DBGClienti"));
        // locate moves the list dataset's current row, and the grid's current index follows it, as
        // the check on the cell text confirms.
        ASSERT_TRUE(elenco.clienti().locate(QStringLiteral("ID"), aquila));
        const QModelIndex cella = griglia->model()->index(griglia->currentIndex().row(), 0);
        ASSERT_EQ(cella.data().toString(), QStringLiteral("L'Aquila Servizi"));
        switch (come) {
        case Come::Pulsante:
            QTest::mouseClick(figlio<QPushButton>(&elenco, QStringLiteral("BSeleziona")), Qt::LeftButton);
            break;
        case Come::Invio:
            QTest::keyClick(griglia, Qt::Key_Return);
            break;
        case Come::DoppioClic:
            doppioClic(griglia->viewport(), griglia->visualRect(cella).center());
            break;
        }
        // Each of the three ways hides the list and leaves the current row's ID as the choice.
        EXPECT_FALSE(elenco.isVisible());
        ASSERT_TRUE(elenco.clienteScelto().has_value());
        EXPECT_EQ(elenco.clienteScelto()->toInt(), aquila.toInt());
    }
}

TEST_F(ClientiTest, SelezionaOnAnEmptyListOnlyCloses)
{
    TFElencoClienti elenco(*dm, dialogs);
    elenco.show();
    scrivi(figlio<QLineEdit>(&elenco, QStringLiteral("ECercaClienti")), QStringLiteral("nessuno"));
    // The search leaves no rows, so there is no current customer to return.
    ASSERT_TRUE(elenco.clienti().isEmpty());
    QTest::mouseClick(figlio<QPushButton>(&elenco, QStringLiteral("BSeleziona")), Qt::LeftButton);
    EXPECT_FALSE(elenco.isVisible());
    EXPECT_FALSE(elenco.clienteScelto().has_value());
}

TEST_F(ClientiTest, ClosingTheListChoosesNothing)
{
    TFElencoClienti elenco(*dm, dialogs);
    elenco.show();
    // Escape hides the list with no choice, unlike Seleziona on a row.
    QTest::keyClick(&elenco, Qt::Key_Escape);
    EXPECT_FALSE(elenco.isVisible());
    EXPECT_FALSE(elenco.clienteScelto().has_value());
}

TEST_F(ClientiTest, ListNuovoAndModificaReloadTheListKeepingTheSearch)
{
    TFElencoClienti elenco(*dm, dialogs);
    elenco.show();
    QList<QPair<Modo, QVariant>> aperture;
    // The edit window, driven as a user would: a name typed, then "Salva".
    elenco.apriScheda = [&](Modo modo, const QVariant& id) -> std::optional<QVariant> {
        aperture.append({modo, id});
        std::optional<QVariant> salvato;
        QPointer<TFCliente> w = new TFCliente(*dm, dialogs, &elenco);
        QObject::connect(w, &TFCliente::clienteSalvato, [&](const QVariant& v) { salvato = v; });
        if (modo == Modo::Nuovo)
            w->preparaNuovo();
        else if (!w->preparaModifica(id))
            return std::nullopt;
        w->show();
        scrivi(figlio<QLineEdit>(w, QStringLiteral("EDenominazione")),
               modo == Modo::Nuovo ? QStringLiteral("Zeta Rossi Spa") : QStringLiteral("Mario Rossi Jr"));
        QTest::mouseClick(figlio<QPushButton>(w, QStringLiteral("BSalva")), Qt::LeftButton);
        return salvato;
    };
    // The list is filtered by "rossi" before the windows open, to show that reloading keeps the
    // search.
    scrivi(figlio<QLineEdit>(&elenco, QStringLiteral("ECercaClienti")), QStringLiteral("rossi"));

    QTest::mouseClick(figlio<QPushButton>(&elenco, QStringLiteral("BNuovoCliente")), Qt::LeftButton);
    ASSERT_EQ(aperture.size(), 1);
    EXPECT_EQ(aperture[0].first, Modo::Nuovo);
    // The new name also contains "rossi", so the reloaded, still-filtered list shows it after the
    // two existing matches.
    EXPECT_EQ(nomi(elenco.clienti()),
              (QStringList{QStringLiteral("Mario Rossi"), QStringLiteral("Rossi & C. Studio"),
                           QStringLiteral("Zeta Rossi Spa")}));
    EXPECT_EQ(elenco.clienti().value(QStringLiteral("RAGIONE_SOCIALE")),
              QVariant(QStringLiteral("Zeta Rossi Spa")))
        << "the list stands on the new customer";

    // Modifica opens the current row of the list, so the row is placed on rossi first.
    ASSERT_TRUE(elenco.clienti().locate(QStringLiteral("ID"), rossi));
    QTest::mouseClick(figlio<QPushButton>(&elenco, QStringLiteral("BModificaCliente")), Qt::LeftButton);
    ASSERT_EQ(aperture.size(), 2);
    EXPECT_EQ(aperture[1].first, Modo::Modifica);
    EXPECT_EQ(aperture[1].second.toInt(), rossi.toInt());
    // After the reload the list stays on the edited customer and shows its new name, with the
    // filter still on.
    EXPECT_EQ(elenco.clienti().value(QStringLiteral("ID")).toInt(), rossi.toInt());
    EXPECT_EQ(elenco.clienti().value(QStringLiteral("RAGIONE_SOCIALE")),
              QVariant(QStringLiteral("Mario Rossi Jr")));
    EXPECT_TRUE(elenco.clienti().isFiltered());

    // On an empty list neither opens anything.
    scrivi(figlio<QLineEdit>(&elenco, QStringLiteral("ECercaClienti")), QStringLiteral("nessuno"));
    QTest::mouseClick(figlio<QPushButton>(&elenco, QStringLiteral("BModificaCliente")), Qt::LeftButton);
    QTest::mouseClick(figlio<QPushButton>(&elenco, QStringLiteral("BEliminaCliente")), Qt::LeftButton);
    // With no current row neither button calls the hook or asks anything.
    EXPECT_EQ(aperture.size(), 2);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ClientiTest, ListEliminaAsksAndReloadsTheSharedCustomers)
{
    PaginaClienti pagina(*dm, dialogs);
    // The page's search hides the customer deleted from the list.
    QTest::keyClicks(pagina.ECercaClienti(), QStringLiteral("Verdi"));
    TFElencoClienti elenco(*dm, dialogs);
    elenco.show();
    ASSERT_TRUE(elenco.clienti().locate(QStringLiteral("ID"), bianchi));

    // No leaves the customer in place, with the question naming the current customer.
    dialogs.queueAnswer(Answer::No);
    QTest::mouseClick(figlio<QPushButton>(&elenco, QStringLiteral("BEliminaCliente")), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions(), QStringList{QStringLiteral("Eliminare il cliente \"Bianchi Srl\"?")});
    EXPECT_EQ(numeroClienti(), 5);

    dialogs.queueAnswer(Answer::Yes);
    QTest::mouseClick(figlio<QPushButton>(&elenco, QStringLiteral("BEliminaCliente")), Qt::LeftButton);
    // Yes deletes the row from the database and from the list's dataset.
    EXPECT_EQ(numeroClienti(), 4);
    EXPECT_EQ(campo(bianchi, QStringLiteral("ID")), QVariant());
    EXPECT_FALSE(elenco.clienti().locate(QStringLiteral("ID"), bianchi));
    // The shared dataset reloaded after the delete but keeps the page's filter.
    EXPECT_EQ(nomi(dm->TClienti), QStringList{QStringLiteral("Verdi & Figli")})
        << "the page keeps its search";
    // Clearing the page's search shows every row again; bianchi missing then shows the shared
    // dataset was re-read, not only filtered.
    pagina.TabSheet2Exit();
    EXPECT_FALSE(dm->TClienti.locate(QStringLiteral("ID"), bianchi))
        << "the shared customers were read again";
}

TEST_F(ClientiTest, ListGridLayoutIsRestoredWhenShownAndStoredWhenClosed)
{
    {
        TFElencoClienti elenco(*dm, dialogs);
        elenco.show();
        figlio<ui::DBGrid>(&elenco, QStringLiteral("DBGClienti"))
            ->setColumnVisible(QStringLiteral("FAX"), false);
        elenco.close();
    }
    const QString file = dm->cartellaProgramma() + QStringLiteral("/dbgrid");
    // The layout is stored in an INI file named dbgrid in the program folder under a group for
    // this grid.
    EXPECT_TRUE(
        QSettings(file, QSettings::IniFormat).childGroups().contains(QStringLiteral("dbgridelencoclienti")));

    TFElencoClienti elenco(*dm, dialogs);
    auto* griglia = figlio<ui::DBGrid>(&elenco, QStringLiteral("DBGClienti"));
    // Before show the grid has its default layout; show applies the stored one, hiding FAX and
    // leaving WEB visible.
    EXPECT_TRUE(griglia->isColumnVisible(QStringLiteral("FAX")));
    elenco.show();
    EXPECT_FALSE(griglia->isColumnVisible(QStringLiteral("FAX")));
    EXPECT_TRUE(griglia->isColumnVisible(QStringLiteral("WEB")));
}

TEST_F(ClientiTest, EmailAndWebCellsOpenAsLinks)
{
    TFElencoClienti elenco(*dm, dialogs);
    elenco.show();
    auto* griglia = figlio<ui::DBGrid>(&elenco, QStringLiteral("DBGClienti"));
    ASSERT_TRUE(elenco.clienti().locate(QStringLiteral("ID"), bianchi));
    // Clicks 8 pixels in from the cell's left edge, where the address text starts, on the current
    // row.
    auto clicSulTesto = [&](const QString& campo) {
        const int riga = griglia->currentIndex().row();
        const QRect cella = griglia->visualRect(griglia->model()->index(riga, griglia->columnOf(campo)));
        QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {},
                          QPoint(cella.left() + 8, cella.center().y()));
    };
    clicSulTesto(QStringLiteral("EMAIL"));
    clicSulTesto(QStringLiteral("WEB"));
    // The e-mail cell opens as a mailto link and the web cell with http added; the dialogs object
    // records the opened links.
    EXPECT_EQ(dialogs.urls(), (QStringList{"mailto:info@bianchi.it", "http://www.bianchi.it"}));

    // Outside the text, or on a cell without an address, a click only selects.
    const QRect cella = griglia->visualRect(
        griglia->model()->index(griglia->currentIndex().row(), griglia->columnOf(QStringLiteral("EMAIL"))));
    // Two pixels from the right edge is beyond the text of the address, so the click only selects.
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, QPoint(cella.right() - 2, cella.center().y()));
    ASSERT_TRUE(elenco.clienti().locate(QStringLiteral("ID"), verdi));
    // verdi has no e-mail, so clicking its cell opens nothing and the count of opened links stays
    // at 2.
    clicSulTesto(QStringLiteral("EMAIL"));
    EXPECT_EQ(dialogs.urls().size(), 2);
}

TEST_F(ClientiTest, ScegliClienteShowsTheListModallyAndReturnsTheChoice)
{
    // What the document editor's "Elenco" runs: the user picks a customer in the modal list.
    QTimer::singleShot(0, [&] {
        auto* elenco = qobject_cast<TFElencoClienti*>(QApplication::activeModalWidget());
        ASSERT_NE(elenco, nullptr);
        ASSERT_TRUE(elenco->clienti().locate(QStringLiteral("ID"), aquila));
        QTest::mouseClick(figlio<QPushButton>(elenco, QStringLiteral("BSeleziona")), Qt::LeftButton);
    });
    const std::optional<QVariant> scelto = TFElencoClienti::ScegliCliente(*dm, dialogs, nullptr);
    ASSERT_TRUE(scelto.has_value());
    EXPECT_EQ(scelto->toInt(), aquila.toInt());

    // Escape in the modal list makes ScegliCliente return no choice.
    QTimer::singleShot(0, [] {
        if (QWidget* elenco = QApplication::activeModalWidget())
            QTest::keyClick(elenco, Qt::Key_Escape);
    });
    EXPECT_FALSE(TFElencoClienti::ScegliCliente(*dm, dialogs, nullptr).has_value());
}

TEST_F(ClientiTest, ApriRunsTheEditWindowModallyAndReturnsTheSavedCustomer)
{
    // As for the list: the zero timer runs inside the modal loop of Apri and edits the open
    // window.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<TFCliente*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Modifica Cliente - Mario Rossi"));
        scrivi(figlio<QLineEdit>(w, QStringLiteral("ETelefono2")), QStringLiteral("333 1234567"));
        QTest::mouseClick(figlio<QPushButton>(w, QStringLiteral("BSalva")), Qt::LeftButton);
    });
    // Apri returns the ID of the saved customer, here rossi's own ID since it was edited.
    const std::optional<QVariant> salvato = TFCliente::Apri(*dm, dialogs, nullptr, Modo::Modifica, rossi);
    ASSERT_TRUE(salvato.has_value());
    EXPECT_EQ(salvato->toInt(), rossi.toInt());
    EXPECT_EQ(campo(rossi, QStringLiteral("TEL2")), QVariant(QStringLiteral("333 1234567")));
    // After Apri returns, flushing deferred deletes leaves no edit window among the top-level
    // widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFCliente*>(w), nullptr) << "the window deletes itself when it closes";

    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::keyClick(w, Qt::Key_Escape);
    });
    // Escape on an untouched new window closes it without a save, so Apri returns nothing and no
    // row is added.
    EXPECT_FALSE(TFCliente::Apri(*dm, dialogs, nullptr, Modo::Nuovo).has_value());
    EXPECT_EQ(numeroClienti(), 5);

    // A customer that is gone opens no window at all.
    EXPECT_FALSE(TFCliente::Apri(*dm, dialogs, nullptr, Modo::Modifica, QVariant(999999)).has_value());
    // The message for the missing customer is the only dialog recorded, so the Escape above asked
    // nothing.
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("Il cliente non è più presente in archivio.")});
}

// ---------------------------------------------------------------------------------------------------------
// Main window's page

TEST_F(ClientiTest, PageShowsEveryCustomerWithItsColumns)
{
    PaginaClienti pagina(*dm, dialogs);
    ui::DBGrid* griglia = pagina.DBGClienti();
    ASSERT_NE(griglia, nullptr);
    EXPECT_EQ(griglia->objectName(), QStringLiteral("DBGClienti"));
    QStringList colonne;
    for (int i = 0; i < griglia->model()->columnCount(); ++i)
        colonne << griglia->model()->headerData(i, Qt::Horizontal).toString();
    // The page's grid shows VAT number and fiscal code, which the list window's grid does not.
    EXPECT_EQ(colonne, (QStringList{"Ragione Sociale", "Indirizzo", "Città", "Prov", "Cap", "Partita Iva",
                                    "Codice Fiscale", "Telefono 1", "Fax", "E-Mail", "Web"}));
    EXPECT_EQ(griglia->model()->rowCount(), 5);
    EXPECT_FALSE(griglia->isEditable());
    EXPECT_EQ(griglia->selectionMode(), QAbstractItemView::ExtendedSelection);
    for (const char* nome : {"BNuovoCliente", "BModificaCliente", "BEliminaCliente", "BStampaClienti"})
        EXPECT_NE(pagina.findChild<QPushButton*>(QString::fromLatin1(nome)), nullptr) << nome;
}

TEST_F(ClientiTest, PageShowFocusesTheSearchAndExitClearsIt)
{
    PaginaClienti pagina(*dm, dialogs);
    pagina.show();
    QTest::keyClicks(pagina.ECercaClienti(), QStringLiteral("Rossi"));
    // Focus is moved to the grid first so the last check proves TabSheet2Show puts it back in the
    // search box.
    pagina.DBGClienti()->setFocus();
    ASSERT_TRUE(dm->TClienti.isFiltered());

    // Leaving the page empties the search box and removes the filter on the shared dataset.
    pagina.TabSheet2Exit();
    EXPECT_TRUE(pagina.ECercaClienti()->text().isEmpty());
    EXPECT_FALSE(dm->TClienti.isFiltered());
    EXPECT_EQ(dm->TClienti.count(), 5);

    pagina.TabSheet2Show();
    EXPECT_EQ(pagina.focusWidget(), pagina.ECercaClienti());
}

TEST_F(ClientiTest, PageActionsOpenTheEditWindowOnTheCurrentCustomer)
{
    PaginaClienti pagina(*dm, dialogs);
    // A fixed size gives the grid a visible area, so the double click below lands on a cell.
    pagina.resize(1000, 400);
    pagina.show();
    QList<QPair<Modo, QVariant>> aperture;
    // Stubbed hooks record each open and each print instead of showing windows.
    pagina.apriScheda = [&](Modo modo, const QVariant& id) -> std::optional<QVariant> {
        aperture.append({modo, id});
        return std::nullopt;
    };
    int stampe = 0;
    pagina.stampa = [&] { ++stampe; };
    ui::DBGrid* griglia = pagina.DBGClienti();
    // The current row is verdi, so every open for edit must receive verdi's ID.
    ASSERT_TRUE(dm->TClienti.locate(QStringLiteral("ID"), verdi));

    QTest::mouseClick(figlio<QPushButton>(&pagina, QStringLiteral("BNuovoCliente")), Qt::LeftButton);
    QTest::mouseClick(figlio<QPushButton>(&pagina, QStringLiteral("BModificaCliente")), Qt::LeftButton);
    QTest::keyClick(griglia, Qt::Key_Return);
    doppioClic(griglia->viewport(),
               griglia->visualRect(griglia->model()->index(griglia->currentIndex().row(), 0)).center());
    QTest::mouseClick(figlio<QPushButton>(&pagina, QStringLiteral("BStampaClienti")), Qt::LeftButton);

    // Nuovo gets an invalid ID; the button, Return and double click each open Modifica on the
    // current row.
    const QList<QPair<Modo, QVariant>> attese = {
        {Modo::Nuovo, QVariant()}, {Modo::Modifica, verdi}, {Modo::Modifica, verdi}, {Modo::Modifica, verdi}};
    ASSERT_EQ(aperture.size(), attese.size());
    for (int i = 0; i < attese.size(); ++i) {
        EXPECT_EQ(aperture[i].first, attese[i].first) << i;
        // IDs are compared as integers; the invalid ID of Nuovo reads as 0.
        EXPECT_EQ(aperture[i].second.toInt(), attese[i].second.toInt()) << i;
    }
    EXPECT_EQ(stampe, 1);

    // An empty list opens nothing and asks nothing.
    QTest::keyClicks(pagina.ECercaClienti(), QStringLiteral("nessuno"));
    QTest::mouseClick(figlio<QPushButton>(&pagina, QStringLiteral("BModificaCliente")), Qt::LeftButton);
    QTest::mouseClick(figlio<QPushButton>(&pagina, QStringLiteral("BEliminaCliente")), Qt::LeftButton);
    EXPECT_EQ(aperture.size(), attese.size());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ClientiTest, PageNuovoThroughTheRealWindowAddsTheCustomerToTheGrid)
{
    PaginaClienti pagina(*dm, dialogs);
    // The hook drives a real edit window and returns nullopt, yet the grid still gains the new
    // row, so the page's update does not depend on the value the hook returns.
    pagina.apriScheda = [&](Modo modo, const QVariant&) -> std::optional<QVariant> {
        EXPECT_EQ(modo, Modo::Nuovo);
        QPointer<TFCliente> w = scheda(modo);
        scrivi(figlio<QLineEdit>(w, QStringLiteral("EDenominazione")), QStringLiteral("Azzurri Snc"));
        QTest::mouseClick(figlio<QPushButton>(w, QStringLiteral("BSalva")), Qt::LeftButton);
        return std::nullopt;
    };
    QTest::mouseClick(figlio<QPushButton>(&pagina, QStringLiteral("BNuovoCliente")), Qt::LeftButton);
    EXPECT_EQ(pagina.DBGClienti()->model()->rowCount(), 6);
    // The grid stands on the newly saved customer.
    EXPECT_EQ(pagina.DBGClienti()->currentIndex().data().toString(), QStringLiteral("Azzurri Snc"));
}

TEST_F(ClientiTest, DeletingACustomerLeavesItsDocumentsUnchanged)
{
    {
        // Inserts one document for bianchi in its own transaction, with the customer's data copied
        // into the document's columns.
        db::Transaction t(dm->Database);
        t.start();
        db::Query documento(
            t, QStringLiteral("INSERT INTO TFATTURE (RND, ID_CLIENTE, NUMERO, DATA, TIPODOC, "
                              "RAGIONE_SOCIALE, CITTA, PIVA, CFISCALE, IMPORTO) VALUES ('123', :ID, 1, "
                              "'2024-05-02', 0, 'Bianchi Srl', 'Milano', '01234567890', "
                              "'01234567890', 100)"));
        documento.setParam(QStringLiteral("ID"), bianchi);
        documento.exec();
        t.commit();
    }
    // Joins the document's customer columns into one string so a single comparison shows none of
    // them changed.
    const QString documento =
        QStringLiteral("SELECT ID_CLIENTE || '|' || RAGIONE_SOCIALE || '|' || CITTA || '|' || "
                       "PIVA || '|' || CFISCALE || '|' || IMPORTO FROM TFATTURE");
    const QVariant prima = leggi(documento);
    ASSERT_TRUE(prima.isValid());

    PaginaClienti pagina(*dm, dialogs);
    ASSERT_TRUE(dm->TClienti.locate(QStringLiteral("ID"), bianchi));
    // No first, then Yes; both questions are recorded, and only the second deletes.
    dialogs.queueAnswer(Answer::No);
    QTest::mouseClick(figlio<QPushButton>(&pagina, QStringLiteral("BEliminaCliente")), Qt::LeftButton);
    EXPECT_EQ(numeroClienti(), 5);

    dialogs.queueAnswer(Answer::Yes);
    QTest::mouseClick(figlio<QPushButton>(&pagina, QStringLiteral("BEliminaCliente")), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions(), (QStringList{QStringLiteral("Eliminare il cliente \"Bianchi Srl\"?"),
                                                QStringLiteral("Eliminare il cliente \"Bianchi Srl\"?")}));
    EXPECT_EQ(campo(bianchi, QStringLiteral("ID")), QVariant());
    EXPECT_EQ(dm->TClienti.count(), 4);
    // The document survives the delete with the same customer ID and copied data.
    EXPECT_EQ(leggi(documento), prima);
    EXPECT_EQ(leggi(QStringLiteral("SELECT COUNT(*) FROM TFATTURE")).toInt(), 1);
}

// Pictures of the three windows for a person to look at; written only when BREVORA_SCREENSHOTS names a
// folder.
TEST_F(ClientiTest, Screenshots)
{
    // Without the environment variable set the test is skipped.
    const QString cartella = qEnvironmentVariable("BREVORA_SCREENSHOTS");
    if (cartella.isEmpty())
        GTEST_SKIP() << "set BREVORA_SCREENSHOTS to a folder to write the pictures";
    QDir().mkpath(cartella);
    {
        // Fills more fields so the pictures show populated boxes and grid columns.
        db::Dataset& c = dm->TClienti;
        ASSERT_TRUE(c.locate(QStringLiteral("ID"), bianchi));
        c.edit();
        c.setValue(QStringLiteral("INDIRIZZO"), QStringLiteral("Via Roma 12"));
        c.setValue(QStringLiteral("CAP"), QStringLiteral("20121"));
        c.setValue(QStringLiteral("PROVINCIA"), QStringLiteral("MI"));
        c.setValue(QStringLiteral("TEL1"), QStringLiteral("02 1234567"));
        c.setValue(QStringLiteral("FAX"), QStringLiteral("02 7654321"));
        c.setValue(QStringLiteral("NOTE"), QStringLiteral("Pagamento a 30 giorni data fattura."));
        c.post();
        ASSERT_TRUE(c.locate(QStringLiteral("ID"), rossi));
        c.setValue(QStringLiteral("EMAIL"), QStringLiteral("mario.rossi@example.it"));
        c.post();
    }
    QPointer<TFCliente> w = scheda(Modo::Modifica, bianchi);
    EXPECT_TRUE(w->grab().save(cartella + QStringLiteral("/TFCliente.png")));
    // Closing discards without a question, since the window was only opened and not changed.
    w->close();

    TFElencoClienti elenco(*dm, dialogs);
    elenco.show();
    EXPECT_TRUE(elenco.grab().save(cartella + QStringLiteral("/TFElencoClienti.png")));

    PaginaClienti pagina(*dm, dialogs);
    pagina.resize(1360, 420);
    pagina.show();
    EXPECT_TRUE(pagina.grab().save(cartella + QStringLiteral("/PaginaClienti.png")));
}

} // namespace
