// The article windows on a real database: the edit window's save routine and close rule, the searches
// of the list and of the main window's page, "Seleziona" and the callback it calls, and the edit window
// working on the right article while a search hides part of the shared dataset.
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "db/Dataset.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/DBGrid.h"

#include "app/UDM.h"
#include "masterdata/PaginaArticoli.h"
#include "masterdata/UArticolo.h"
#include "masterdata/UElencoArticoli.h"

#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

using Answer = ui::Dialogs::Answer;
using Modo = TFArticolo::Modo;

// Natural order of the table: the order of insertion.
const char* const kArticoli[] = {
    "'A1', 'Consulenza oraria', 22, 50",    "'B2', 'Sviluppo software', 22, 80",
    "'MIELE', 'Miele dell''ape', 10, 12.5", "'DUP', 'Duplicato uno', 22, 10",
    "'DUP', 'Duplicato due', 22, 20",       "'D''AMICO', 'Fornitura', 22, 5",
    "'K1', 'Corso  base', 22, 100", // two blanks
    "'K2', 'Corso base', 22, 90",           "NULL, 'Senza codice', 22, NULL",
};
// The nine seeded rows. Dataset and table counts are checked against this number, so a new entry
// in kArticoli shifts every such expectation: for example, one pending or saved new article makes
// kNumeroArticoli + 1, which is 10.
constexpr int kNumeroArticoli = int(std::size(kArticoli));

// The tests compare the full list of texts that ScriptedDialogs records, so any change to this
// question's wording in the edit window makes the closing tests fail.
const QString kDomandaChiusura = QStringLiteral(
    "Sono state effettuate delle modifiche sulla scheda dell'articolo, salvare le modifiche apportate?");

// One call of the list's "Seleziona" callback, with its four arguments kept as received, so a test
// can count the calls and check each value.
struct Scelta
{
    QVariant id;
    QString codice;
    QString descrizione;
    double prezzo = -1;
};

// Every test starts from a fresh temporary program folder, a new data module and the nine rows
// above. Its message boxes go to ScriptedDialogs, which records each text and answers questions
// from a queue.
class ArticoliTest : public ::testing::Test
{
protected:
    // The rows go in through one transaction, which is committed before TArticoli is refreshed, so
    // the shared dataset starts on exactly the committed rows. Each kArticoli entry is pasted into
    // the SQL text, so it carries its own quoting, with '' for an apostrophe.
    void SetUp() override
    {
        dm = folder.startDataModule();
        db::Transaction t(dm->Database);
        t.start();
        for (const char* valori : kArticoli)
            db::Query::execute(
                t, QStringLiteral("INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, IVA, PREZZO) VALUES (%1)")
                       .arg(QString::fromUtf8(valori)));
        t.commit();
        dm->TArticoli.refresh();
    }

    void TearDown() override
    {
        // Windows left open settle their records while the data module is still there.
        for (const QPointer<QWidget>& w : std::as_const(finestre))
            delete w.data();
        // No event loop runs between a test's end and the fixture's destruction. Flushing
        // DeferredDelete here makes windows that scheduled their own deletion go now, not after
        // the data module is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    //! An edit window prepared on the shared dataset and shown, as the caller of Apri would have it.
    TFArticolo* scheda(Modo modo, const QVariant& id = QVariant())
    {
        // The window gets no parent; the fixture tracks it in finestre so that TearDown can delete
        // it if it is still alive. EXPECT rather than ASSERT lets the caller still receive the
        // window when prepara returns false.
        auto* w = new TFArticolo(*dm, dialogs);
        // A QPointer becomes null when the window deletes itself, so finestre never holds a
        // dangling pointer.
        finestre << w;
        EXPECT_TRUE(w->prepara(modo, id));
        w->show();
        return w;
    }

    TFELencoArticoli* elenco(TFELencoArticoli::AggiungiArticolo aggiungi = {})
    {
        // The default argument is an empty callback, so unless a test passes one, "Seleziona" has
        // no caller to hand the article to.
        auto* w = new TFELencoArticoli(*dm, dialogs);
        finestre << w;
        w->preparaElenco(std::move(aggiungi));
        w->show();
        return w;
    }

    // Reads through its own transaction, apart from every dataset, so checks see only what the
    // database has committed. It returns the first column of the first row, or an invalid QVariant
    // when there is no row, and tests use isValid() as an existence test.
    QVariant leggi(const QString& sql, const QVariant& parametro = QVariant())
    {
        db::Transaction t(dm->Database);
        t.start();
        db::Query q(t, sql);
        // The :P parameter is bound only when one is given; the COUNT query in righe has none.
        if (parametro.isValid())
            q.setParam(QStringLiteral("P"), parametro);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }
    int righe() { return leggi(QStringLiteral("SELECT COUNT(*) FROM TARTICOLI")).toInt(); }
    // Seeded descriptions are unique, and each test types new ones that are unique too, so the
    // first match is the article meant.
    QVariant idDi(const QString& descrizione)
    {
        return leggi(QStringLiteral("SELECT ID FROM TARTICOLI WHERE DESCRIZIONE = :P"), descrizione);
    }
    QVariant campo(const QString& colonna, const QVariant& id)
    {
        // Only the ID is bound; the column name is pasted into the SQL text, so callers pass only
        // literal column names.
        return leggi(QStringLiteral("SELECT %1 FROM TARTICOLI WHERE ID = :P").arg(colonna), id);
    }

    //! The descriptions of the rows a dataset shows, in order.
    static QStringList descrizioni(db::Dataset& dati)
    {
        // Walks the rows the dataset currently shows, by index from 0 to count() - 1. Under a
        // search, the hidden rows are therefore left out of the list.
        QStringList elenco;
        const int colonna = dati.fieldIndex(QStringLiteral("DESCRIZIONE"));
        for (int i = 0; i < dati.count(); ++i)
            elenco << dati.valueAt(i, colonna).toString();
        return elenco;
    }

    // Members are destroyed in reverse order: finestre, then dialogs, then dm, and the folder
    // last. The data module is thus gone before its folder is removed.
    TempProgramFolder folder;
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dialogs;
    QList<QPointer<QWidget>> finestre;
};

template <typename T> T* controllo(QWidget* w, const char* nome)
{
    // findChild searches all descendants by object name. It returns nullptr when no child has that
    // name or when it is not of type T, which is why tests ASSERT on the result before using it.
    return w->findChild<T*>(QString::fromLatin1(nome));
}

//! Replaces the text of a box as the user does: select everything, then type (or delete).
void scrivi(QLineEdit* box, const QString& testo)
{
    // Typing goes through key events, so handlers tied to textEdited run, for example the search
    // filter; setText would not emit that signal.
    box->setFocus();
    box->selectAll();
    // For an empty text, one Backspace deletes the whole selection. It is skipped on a box that is
    // already empty, where it would change nothing.
    if (testo.isEmpty()) {
        if (!box->text().isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        return;
    }
    QTest::keyClicks(box, testo);
}

//! A real double click: press and release, then the double-click press and its release.
void doppioClic(ui::DBGrid* griglia, const QPoint& punto)
{
    // Every event goes to the viewport, which is where an item view receives its mouse input;
    // clicks sent to the grid widget itself would not reach the view's handlers.
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseRelease(griglia->viewport(), Qt::LeftButton, {}, punto);
}

// ---- Edit window: the save routine -------------------------------------------------------------------

struct CasoSalva
{
    // Printed through SCOPED_TRACE, so a failure names its case.
    const char* nome;
    const char* articolo;    //!< description of the article edited; nullptr for a new article
    const char* codice;      //!< typed into "Codice"
    const char* descrizione; //!< typed into "Descrizione"
    const char* messaggio;   //!< the refusal, nullptr when the article is saved
    const char* focus;       //!< the box that gets the focus after a refusal
};

// All cases share one fixture, so a case that saves leaves its row for the cases after it, and the
// order matters. "A1" to "B2" is refused only because it runs before "Sviluppo software" turns its
// code into "b2"; since case differs, "B2" would then be free and the save would succeed.
TEST_F(ArticoliTest, SaveRoutineChecksCodeAndDescriptionInOrder)
{
    // The "DUP" edit shows that a code equal to the article's own is accepted even though
    // "Duplicato due" also carries it. Taking a code from any other row is refused.
    const CasoSalva casi[] = {
        {"codice vuoto", nullptr, "", "Nuovo servizio", "Immettere il codice!", "ECodiceA"},
        {"codice di soli spazi", nullptr, "   ", "Nuovo servizio", "Immettere il codice!", "ECodiceA"},
        {"descrizione vuota", nullptr, "N1", "", "Immettere la descrizione!", "EDescrizioneA"},
        {"descrizione di soli spazi", nullptr, "N1", "   ", "Immettere la descrizione!", "EDescrizioneA"},
        {"entrambi vuoti: prima il codice", nullptr, "", "", "Immettere il codice!", "ECodiceA"},
        {"codice di un altro articolo", nullptr, "A1", "Nuovo servizio",
         "Attenzione codice articolo già utilizzato", "ECodiceA"},
        {"codice con apostrofo già usato", nullptr, "D'AMICO", "Nuovo servizio",
         "Attenzione codice articolo già utilizzato", "ECodiceA"},
        {"codice con apostrofo libero", nullptr, "D'AMICO2", "Fornitura bis", nullptr, nullptr},
        {"lo stesso codice in minuscolo è un altro codice", nullptr, "a1", "Consulenza serale", nullptr,
         nullptr},
        {"spazi davanti: un altro codice, salvato con gli spazi", nullptr, "  A1", "Consulenza festiva",
         nullptr, nullptr},
        {"spazi in coda: il database li ignora nel confronto", nullptr, "A1  ", "Consulenza notturna",
         "Attenzione codice articolo già utilizzato", "ECodiceA"},
        {"modifica che tiene il proprio codice, anche se doppio", "Duplicato uno", "DUP",
         "Duplicato uno rivisto", nullptr, nullptr},
        {"modifica che prende il codice di un altro", "Consulenza oraria", "B2", "Consulenza oraria",
         "Attenzione codice articolo già utilizzato", "ECodiceA"},
        {"modifica che cambia le maiuscole del proprio codice", "Sviluppo software", "b2",
         "Sviluppo software", nullptr, nullptr},
        {"modifica che svuota il codice", "Consulenza oraria", "", "Consulenza oraria",
         "Immettere il codice!", "ECodiceA"},
        {"modifica che svuota la descrizione", "Consulenza oraria", "A1", " ", "Immettere la descrizione!",
         "EDescrizioneA"},
    };
    for (const CasoSalva& c : casi) {
        SCOPED_TRACE(c.nome);
        // Clearing the dialogs means shown() holds only this case's texts.
        dialogs.clear();
        const QVariant id = c.articolo ? idDi(QString::fromUtf8(c.articolo)) : QVariant();
        // Read before the window opens, so that after a refusal the stored code can be shown to be
        // untouched.
        const QVariant codicePrima = c.articolo ? campo(QStringLiteral("CODICE"), id) : QVariant();
        const int righePrima = righe();

        // A successful save may close and delete the window. The QPointer then turns null, which
        // is why the success branch accepts !w.
        QPointer<TFArticolo> w = scheda(c.articolo ? Modo::Modifica : Modo::Nuovo, id);
        auto* codice = controllo<QLineEdit>(w, "ECodiceA");
        auto* descrizione = controllo<QLineEdit>(w, "EDescrizioneA");
        auto* salva = controllo<QPushButton>(w, "BSalva");
        ASSERT_TRUE(codice && descrizione && salva);
        scrivi(codice, QString::fromUtf8(c.codice));
        scrivi(descrizione, QString::fromUtf8(c.descrizione));
        QTest::mouseClick(salva, Qt::LeftButton);

        // On a refusal, exactly one message is shown, focus goes to the box the message is about,
        // and the record stays in Insert or Edit so the user can correct it.
        if (c.messaggio) {
            EXPECT_EQ(dialogs.shown(), QStringList{QString::fromUtf8(c.messaggio)});
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            ASSERT_NE(w->focusWidget(), nullptr);
            EXPECT_EQ(w->focusWidget()->objectName(), QString::fromLatin1(c.focus));
            EXPECT_NE(dm->TArticoli.state(), db::Dataset::State::Browse) << "the record stays pending";
            EXPECT_EQ(righe(), righePrima);
            if (c.articolo) {
                EXPECT_EQ(campo(QStringLiteral("CODICE"), id), codicePrima);
            }
            // No answer is queued here, so this close relies on the window not asking after a
            // refused save, as AfterAFailedSaveClosingDiscardsWithoutAsking checks.
            w->close();
        } else {
            EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.shown().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(!w || !w->isVisible());
            EXPECT_EQ(dm->TArticoli.state(), db::Dataset::State::Browse);
            // A new article is found by its description, which each new case makes unique.
            const QVariant salvato = c.articolo ? id : idDi(QString::fromUtf8(c.descrizione));
            ASSERT_TRUE(salvato.isValid());
            // Stored exactly as typed, blanks and letter case included.
            EXPECT_EQ(campo(QStringLiteral("CODICE"), salvato).toString(), QString::fromUtf8(c.codice));
            EXPECT_EQ(campo(QStringLiteral("DESCRIZIONE"), salvato).toString(),
                      QString::fromUtf8(c.descrizione));
            // A new article adds one row; an edit adds none.
            EXPECT_EQ(righe(), righePrima + (c.articolo ? 0 : 1));
        }
    }
}

// A new article is pre-filled with IVA 20 and PREZZO 0, which shows as "0,00" with a comma
// decimal. These defaults do not count as edits, so invariato() stays true.
TEST_F(ArticoliTest, NewArticleHasVat20AndPriceZeroUntilAPriceIsTyped)
{
    QPointer<TFArticolo> w = scheda(Modo::Nuovo);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nuovo Articolo"));
    EXPECT_EQ(dm->TArticoli.state(), db::Dataset::State::Insert);
    EXPECT_EQ(dm->TArticoli.value(QStringLiteral("IVA")).toInt(), 20);
    EXPECT_EQ(dm->TArticoli.value(QStringLiteral("PREZZO")).toDouble(), 0.0);
    EXPECT_EQ(controllo<QLineEdit>(w, "EPrezzoA")->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(w->invariato()) << "the defaults are not the user's edits";

    scrivi(controllo<QLineEdit>(w, "ECodiceA"), QStringLiteral("N1"));
    scrivi(controllo<QLineEdit>(w, "EDescrizioneA"), QStringLiteral("Senza prezzo"));
    // F10 saves from inside a box, with no click on "Salva".
    QTest::keyClick(controllo<QLineEdit>(w, "EDescrizioneA"), Qt::Key_F10);
    const QVariant id = idDi(QStringLiteral("Senza prezzo"));
    EXPECT_EQ(campo(QStringLiteral("IVA"), id).toInt(), 20);
    EXPECT_EQ(campo(QStringLiteral("PREZZO"), id).toDouble(), 0.0);

    // The first window closed when it saved, so w is reused for a second new article.
    w = scheda(Modo::Nuovo);
    scrivi(controllo<QLineEdit>(w, "ECodiceA"), QStringLiteral("N2"));
    scrivi(controllo<QLineEdit>(w, "EDescrizioneA"), QStringLiteral("Con prezzo"));
    // "1.234,5" is read with the dot as thousands separator and the comma as decimal mark: 1 234
    // plus 0.5 gives 1234.5.
    scrivi(controllo<QLineEdit>(w, "EPrezzoA"), QStringLiteral("1.234,5"));
    QTest::keyClick(controllo<QLineEdit>(w, "EPrezzoA"), Qt::Key_F10);
    EXPECT_EQ(campo(QStringLiteral("PREZZO"), idDi(QStringLiteral("Con prezzo"))).toDouble(), 1234.5);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ArticoliTest, EditWindowShowsTheArticleAndRemembersItsCode)
{
    // Without an id, scheda edits the current record of the shared dataset, so locate chooses the
    // article first.
    ASSERT_TRUE(dm->TArticoli.locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Miele dell'ape")));
    QPointer<TFArticolo> w = scheda(Modo::Modifica);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Modifica Articolo - Miele dell'ape"));
    EXPECT_EQ(controllo<QLineEdit>(w, "ECodiceA")->text(), QStringLiteral("MIELE"));
    EXPECT_EQ(controllo<QLineEdit>(w, "EDescrizioneA")->text(), QStringLiteral("Miele dell'ape"));
    // A price of 12.5 is shown with two decimals and a comma: "12,50".
    EXPECT_EQ(controllo<QLineEdit>(w, "EPrezzoA")->text(), QStringLiteral("12,50"));
    EXPECT_EQ(dm->TArticoli.state(), db::Dataset::State::Edit);
    w->close();

    // An article without a code is compared as an empty code: saving it unchanged is refused for the
    // empty code, not for a clash with itself.
    ASSERT_TRUE(dm->TArticoli.locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Senza codice")));
    w = scheda(Modo::Modifica);
    EXPECT_EQ(controllo<QLineEdit>(w, "ECodiceA")->text(), QString());
    // A NULL price shows an empty box, not "0,00" as for a new article.
    EXPECT_EQ(controllo<QLineEdit>(w, "EPrezzoA")->text(), QString());
    QTest::mouseClick(controllo<QPushButton>(w, "BSalva"), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("Immettere il codice!")});
}

// A price that is not a number goes through dialogs.errors(), not through the message that refuses
// a code or description. The window stays open with focus on the price, and the stored 50 is kept.
TEST_F(ArticoliTest, PriceThatIsNoNumberIsRefusedAtSave)
{
    QPointer<TFArticolo> w = scheda(Modo::Modifica, idDi(QStringLiteral("Consulenza oraria")));
    auto* prezzo = controllo<QLineEdit>(w, "EPrezzoA");
    scrivi(prezzo, QStringLiteral("12a"));
    QTest::keyClick(prezzo, Qt::Key_F10);
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("'12a' non è un valore numerico valido.")});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->focusWidget(), prezzo);
    EXPECT_EQ(campo(QStringLiteral("PREZZO"), idDi(QStringLiteral("Consulenza oraria"))).toDouble(), 50.0);
}

// ---- Edit window: closing -----------------------------------------------------------------------------

struct CasoChiusura
{
    const char* nome;
    // Queued before Escape; the close question takes it from the queue.
    Answer risposta;
    const char* codice;          //!< typed before closing
    bool aperta;                 //!< the window is still open afterwards
    const char* descrizioneInDb; //!< the edited article's description in the database afterwards
    QStringList mostrati;        //!< every text shown, the question first
};

// Each case edits both description and code, then closes with Escape. Cancel keeps the window
// open, No discards, and Yes saves. In the last case the empty code makes the Yes save fail, so
// its refusal follows the question and the window stays open.
TEST_F(ArticoliTest, CloseWithEditsAsksYesNoCancel)
{
    const CasoChiusura casi[] = {
        {"Annulla lascia la finestra aperta",
         Answer::Cancel,
         "A1",
         true,
         "Consulenza oraria",
         {kDomandaChiusura}},
        {"No scarta le modifiche", Answer::No, "A1", false, "Consulenza oraria", {kDomandaChiusura}},
        {"Sì salva e chiude", Answer::Yes, "A1", false, "Consulenza modificata", {kDomandaChiusura}},
        {"Sì con un salvataggio rifiutato resta aperta",
         Answer::Yes,
         "",
         true,
         "Consulenza oraria",
         {kDomandaChiusura, QStringLiteral("Immettere il codice!")}},
    };
    for (const CasoChiusura& c : casi) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        const QVariant id = idDi(QStringLiteral("Consulenza oraria"));
        ASSERT_TRUE(id.isValid());
        QPointer<TFArticolo> w = scheda(Modo::Modifica, id);
        auto* descrizione = controllo<QLineEdit>(w, "EDescrizioneA");
        scrivi(descrizione, QStringLiteral("Consulenza modificata"));
        // The code is typed after the description, so in the last case the description is valid
        // and the save fails only on the empty code.
        scrivi(controllo<QLineEdit>(w, "ECodiceA"), QString::fromUtf8(c.codice));
        EXPECT_FALSE(w->invariato());

        dialogs.queueAnswer(c.risposta);
        QTest::keyClick(descrizione, Qt::Key_Escape);
        EXPECT_EQ(dialogs.shown(), c.mostrati);
        EXPECT_EQ(w && w->isVisible(), c.aperta);
        EXPECT_EQ(campo(QStringLiteral("DESCRIZIONE"), id).toString(), QString::fromUtf8(c.descrizioneInDb));
        // A window left open is closed with No, so the next case starts with the shared dataset in
        // Browse.
        if (c.aperta) {
            EXPECT_EQ(dm->TArticoli.state(), db::Dataset::State::Edit);
            // After Cancel or a refused Yes, the edits still count. This differs from a refused
            // click on "Salva", after which invariato() is true.
            EXPECT_FALSE(w->invariato()) << "the question comes again at the next close";
            dialogs.queueAnswer(Answer::No);
            w->close();
            EXPECT_FALSE(w && w->isVisible());
        }
        // The shared dataset shows what the database holds.
        EXPECT_EQ(dm->TArticoli.state(), db::Dataset::State::Browse);
        ASSERT_TRUE(dm->TArticoli.locate(QStringLiteral("ID"), id));
        EXPECT_EQ(dm->TArticoli.value(QStringLiteral("DESCRIZIONE")).toString(),
                  QString::fromUtf8(c.descrizioneInDb));
        // Only a Yes that saved changed the description. Restoring it directly in the database and
        // refreshing the dataset lets the next case find "Consulenza oraria" again by idDi.
        if (c.risposta == Answer::Yes && !c.aperta) {
            // Put back for the next case.
            db::Transaction t(dm->Database);
            t.start();
            db::Query::execute(
                t, QStringLiteral("UPDATE TARTICOLI SET DESCRIZIONE = 'Consulenza oraria' WHERE ID = %1")
                       .arg(id.toInt()));
            t.commit();
            dm->TArticoli.refresh();
        }
    }
    // Six answers are queued, one per case plus a No for each of the two windows left open, and
    // all must have been used.
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

// Typing only a code is already an edit, so the close asks. Answering No cancels the pending
// insert: both the dataset and the table are back to nine rows.
TEST_F(ArticoliTest, NewArticleClosedWithNoLeavesNoRow)
{
    QPointer<TFArticolo> w = scheda(Modo::Nuovo);
    scrivi(controllo<QLineEdit>(w, "ECodiceA"), QStringLiteral("N1"));
    dialogs.queueAnswer(Answer::No);
    w->close();
    EXPECT_EQ(dialogs.questions(), QStringList{kDomandaChiusura});
    EXPECT_EQ(dm->TArticoli.count(), kNumeroArticoli);
    EXPECT_EQ(righe(), kNumeroArticoli);
}

// After a refused save, invariato() is true, so the next close neither asks nor saves. The pending
// insert is dropped, not stored.
TEST_F(ArticoliTest, AfterAFailedSaveClosingDiscardsWithoutAsking)
{
    QPointer<TFArticolo> w = scheda(Modo::Nuovo);
    auto* descrizione = controllo<QLineEdit>(w, "EDescrizioneA");
    scrivi(descrizione, QStringLiteral("Senza codice nuovo"));
    QTest::mouseClick(controllo<QPushButton>(w, "BSalva"), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("Immettere il codice!")});
    EXPECT_TRUE(w->invariato());

    // No answer is queued: a question here fails the test.
    QTest::keyClick(descrizione, Qt::Key_Escape);
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(dm->TArticoli.state(), db::Dataset::State::Browse);
    EXPECT_EQ(dm->TArticoli.count(), kNumeroArticoli);
    EXPECT_EQ(righe(), kNumeroArticoli);
}

// F9, "Annulla" and an untouched Escape all close without any message. Each leaves the database
// and the current row of the shared dataset on the original values.
TEST_F(ArticoliTest, F9AndAnnullaDiscardWithoutAskingAndUntouchedWindowClosesSilently)
{
    const QVariant id = idDi(QStringLiteral("Sviluppo software"));
    QPointer<TFArticolo> w = scheda(Modo::Modifica, id);
    scrivi(controllo<QLineEdit>(w, "EDescrizioneA"), QStringLiteral("Cambiata"));
    QTest::keyClick(controllo<QLineEdit>(w, "EDescrizioneA"), Qt::Key_F9);
    EXPECT_FALSE(w && w->isVisible());

    w = scheda(Modo::Modifica, id);
    scrivi(controllo<QLineEdit>(w, "EPrezzoA"), QStringLiteral("99"));
    QTest::mouseClick(controllo<QPushButton>(w, "BAnnulla"), Qt::LeftButton);
    EXPECT_FALSE(w && w->isVisible());

    w = scheda(Modo::Modifica, id);
    QTest::keyClick(controllo<QLineEdit>(w, "ECodiceA"), Qt::Key_Escape);
    EXPECT_FALSE(w && w->isVisible());

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(campo(QStringLiteral("DESCRIZIONE"), id).toString(), QStringLiteral("Sviluppo software"));
    EXPECT_EQ(campo(QStringLiteral("PREZZO"), id).toDouble(), 80.0);
    EXPECT_EQ(dm->TArticoli.state(), db::Dataset::State::Browse);
    EXPECT_EQ(dm->TArticoli.value(QStringLiteral("DESCRIZIONE")).toString(),
              QStringLiteral("Sviluppo software"));
}

// The window is never shown. Destroying its parent destroys it too, and the pending insert,
// counted as a tenth row while it lasts, is cancelled.
TEST_F(ArticoliTest, WindowClosedByItsParentCancelsItsRecord)
{
    auto padre = std::make_unique<QWidget>();
    auto* w = new TFArticolo(*dm, dialogs, padre.get());
    ASSERT_TRUE(w->prepara(Modo::Nuovo));
    EXPECT_EQ(dm->TArticoli.count(), kNumeroArticoli + 1);
    padre.reset();
    EXPECT_EQ(dm->TArticoli.state(), db::Dataset::State::Browse);
    EXPECT_EQ(dm->TArticoli.count(), kNumeroArticoli);
}

// ---- Searches ----------------------------------------------------------------------------------------

struct CasoRicerca
{
    const char* testo;
    QStringList attese; //!< descriptions shown, in order; empty list = none
    // Whether the dataset reports an active filter; text of only blanks removes it.
    bool filtrato;
};

// The same cases run on the main page, which filters the shared TArticoli, and on the list, which
// filters its own dataset. Text is matched anywhere in description or code, as typed, without
// trimming and regardless of letter case: "  base" finds only the description with two blanks, "
// base" finds both, and "d'amico" finds the code D'AMICO.
TEST_F(ArticoliTest, SearchFiltersDescriptionAndCodeOnTheTextAsTyped)
{
    const QStringList tutte = {QStringLiteral("Consulenza oraria"), QStringLiteral("Sviluppo software"),
                               QStringLiteral("Miele dell'ape"),    QStringLiteral("Duplicato uno"),
                               QStringLiteral("Duplicato due"),     QStringLiteral("Fornitura"),
                               QStringLiteral("Corso  base"),       QStringLiteral("Corso base"),
                               QStringLiteral("Senza codice")};
    const CasoRicerca casi[] = {
        {"cons", {QStringLiteral("Consulenza oraria")}, true},
        {"l'ape", {QStringLiteral("Miele dell'ape")}, true},
        {"d'amico", {QStringLiteral("Fornitura")}, true},
        {"  base", {QStringLiteral("Corso  base")}, true},
        {" base", {QStringLiteral("Corso  base"), QStringLiteral("Corso base")}, true},
        {"dup", {QStringLiteral("Duplicato uno"), QStringLiteral("Duplicato due")}, true},
        {"zzz", {}, true},
        {"   ", tutte, false},
        {"", tutte, false},
    };

    PaginaArticoli pagina(*dm, dialogs);
    pagina.show();
    QPointer<TFELencoArticoli> lista = elenco();
    struct Dove
    {
        const char* nome;
        QLineEdit* box;
        // A reference, so each entry checks the very dataset that its search box filters.
        db::Dataset& dati;
    } dove[] = {{"pagina principale", pagina.ricerca(), dm->TArticoli},
                {"elenco articoli", controllo<QLineEdit>(lista, "ECercaArticoli"), lista->articoli()}};
    for (const Dove& d : dove) {
        ASSERT_NE(d.box, nullptr);
        EXPECT_EQ(d.box->objectName(), QStringLiteral("ECercaArticoli"));
        for (const CasoRicerca& c : casi) {
            SCOPED_TRACE(std::string(d.nome) + ": [" + c.testo + "]");
            scrivi(d.box, QString::fromUtf8(c.testo));
            EXPECT_EQ(descrizioni(d.dati), c.attese);
            EXPECT_EQ(d.dati.isFiltered(), c.filtrato);
        }
        scrivi(d.box, QStringLiteral("l'ape"));
        // The filter text shows the apostrophe doubled inside the LIKE pattern.
        EXPECT_EQ(d.dati.filter(), QStringLiteral("DESCRIZIONE LIKE '%l''ape%' OR CODICE LIKE '%l''ape%'"));
        // Clearing the box removes the filter before the next window is checked.
        scrivi(d.box, QString());
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// ---- List window: "Seleziona" --------------------------------------------------------------------------

TEST_F(ArticoliTest, SelezionaHandsTheArticleToTheCallerOnceAndCloses)
{
    // Each way of selecting gets its own new list, since a successful selection closes the window.
    const char* modi[] = {"pulsante", "doppio clic", "Invio nella griglia", "Invio nella ricerca"};
    for (const char* modo : modi) {
        SCOPED_TRACE(modo);
        QList<Scelta> scelte;
        QPointer<TFELencoArticoli> w =
            elenco([&](const QVariant& id, const QString& codice, const QString& descrizione, double prezzo) {
                scelte << Scelta{id, codice, descrizione, prezzo};
            });
        auto* griglia = controllo<ui::DBGrid>(w, "DBGArticoli");
        ASSERT_NE(griglia, nullptr);
        ASSERT_TRUE(w->articoli().locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Miele dell'ape")));
        const QString scelta(QString::fromUtf8(modo));
        if (scelta == QLatin1String("pulsante")) {
            QTest::mouseClick(controllo<QPushButton>(w, "BSeleziona"), Qt::LeftButton);
        } else if (scelta == QLatin1String("doppio clic")) {
            // Column 1 is "Descrizione", and the row is the list's current record, so the double
            // click lands on the located article.
            const QRect cella = griglia->visualRect(griglia->model()->index(w->articoli().recordIndex(), 1));
            doppioClic(griglia, cella.center());
        } else if (scelta == QLatin1String("Invio nella griglia")) {
            griglia->setFocus();
            QTest::keyClick(griglia, Qt::Key_Return);
        } else {
            QTest::keyClick(controllo<QLineEdit>(w, "ECercaArticoli"), Qt::Key_Return);
        }
        // ASSERT rather than EXPECT, since the checks below index scelte[0]; a size of 2 would
        // mean the callback ran twice for one action.
        ASSERT_EQ(scelte.size(), 1);
        EXPECT_EQ(scelte[0].id, idDi(QStringLiteral("Miele dell'ape")));
        EXPECT_EQ(scelte[0].codice, QStringLiteral("MIELE"));
        EXPECT_EQ(scelte[0].descrizione, QStringLiteral("Miele dell'ape"));
        EXPECT_EQ(scelte[0].prezzo, 12.5);
        EXPECT_FALSE(w && w->isVisible());
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// On a list that the search has emptied, "Seleziona" calls nothing and only closes the window.
TEST_F(ArticoliTest, SelezionaOnAnEmptyListOnlyCloses)
{
    int chiamate = 0;
    QPointer<TFELencoArticoli> w =
        elenco([&](const QVariant&, const QString&, const QString&, double) { ++chiamate; });
    scrivi(controllo<QLineEdit>(w, "ECercaArticoli"), QStringLiteral("nessun articolo simile"));
    ASSERT_EQ(w->articoli().count(), 0);
    QTest::mouseClick(controllo<QPushButton>(w, "BSeleziona"), Qt::LeftButton);
    EXPECT_EQ(chiamate, 0);
    EXPECT_FALSE(w && w->isVisible());
}

// A NULL code reaches the callback as an empty string and a NULL price as 0.0.
TEST_F(ArticoliTest, SelezionaOfAnArticleWithoutCodeAndPrice)
{
    QList<Scelta> scelte;
    QPointer<TFELencoArticoli> w =
        elenco([&](const QVariant& id, const QString& codice, const QString& descrizione, double prezzo) {
            scelte << Scelta{id, codice, descrizione, prezzo};
        });
    ASSERT_TRUE(w->articoli().locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Senza codice")));
    QTest::mouseClick(controllo<QPushButton>(w, "BSeleziona"), Qt::LeftButton);
    ASSERT_EQ(scelte.size(), 1);
    EXPECT_EQ(scelte[0].codice, QString());
    EXPECT_EQ(scelte[0].prezzo, 0.0);
}

// ---- List window: Nuovo, Modifica, Elimina, layout --------------------------------------------------------

TEST_F(ArticoliTest, ListNuovoReloadsBothDatasetsAndStandsOnTheNewArticle)
{
    QPointer<TFELencoArticoli> w = elenco();
    // The hook receives the prepared edit window and runs within the button click, so the list's
    // reaction has already happened when mouseClick returns.
    w->mostraScheda = [&](TFArticolo& s) {
        s.show();
        EXPECT_EQ(s.modo(), Modo::Nuovo);
        scrivi(controllo<QLineEdit>(&s, "ECodiceA"), QStringLiteral("N1"));
        scrivi(controllo<QLineEdit>(&s, "EDescrizioneA"), QStringLiteral("Articolo dall'elenco"));
        QTest::mouseClick(controllo<QPushButton>(&s, "BSalva"), Qt::LeftButton);
    };
    QTest::mouseClick(controllo<QPushButton>(w, "BNuovoArticolo"), Qt::LeftButton);
    const QVariant id = idDi(QStringLiteral("Articolo dall'elenco"));
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(w->articoli().count(), kNumeroArticoli + 1);
    EXPECT_EQ(w->articoli().value(QStringLiteral("ID")), id);
    // The shared dataset was read again with its last row current.
    EXPECT_EQ(dm->TArticoli.count(), kNumeroArticoli + 1);
    // Ten rows with indices 0 to 9; the new article is the last one, index 9, in insertion order.
    EXPECT_EQ(dm->TArticoli.recordIndex(), kNumeroArticoli);
    EXPECT_EQ(dm->TArticoli.value(QStringLiteral("ID")), id);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The list opens its own current row, "Duplicato due". Exactly one "Duplicato uno" afterwards
// shows that the other row with the same code "DUP" was left alone.
TEST_F(ArticoliTest, ListModificaEditsTheListRowAndShowsTheChange)
{
    QPointer<TFELencoArticoli> w = elenco();
    ASSERT_TRUE(w->articoli().locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Duplicato due")));
    QString titolo;
    w->mostraScheda = [&](TFArticolo& s) {
        s.show();
        titolo = s.windowTitle();
        scrivi(controllo<QLineEdit>(&s, "EDescrizioneA"), QStringLiteral("Duplicato secondo"));
        QTest::keyClick(controllo<QLineEdit>(&s, "EDescrizioneA"), Qt::Key_F10);
    };
    QTest::mouseClick(controllo<QPushButton>(w, "BModificaArticolo"), Qt::LeftButton);
    EXPECT_EQ(titolo, QStringLiteral("Modifica Articolo - Duplicato due"));
    EXPECT_EQ(w->articoli().value(QStringLiteral("DESCRIZIONE")).toString(),
              QStringLiteral("Duplicato secondo"));
    EXPECT_EQ(descrizioni(w->articoli()).count(QStringLiteral("Duplicato uno")), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The No answer keeps the row and the Yes answer deletes it. The question is asked each time, and
// clearing the dialogs first makes questions() hold exactly one.
TEST_F(ArticoliTest, ListEliminaAsksAndDeletesThroughItsOwnDataset)
{
    QPointer<TFELencoArticoli> w = elenco();
    const QString domanda = QStringLiteral("Eliminare l'articolo selezionato \"Miele dell'ape\"?");
    for (Answer risposta : {Answer::No, Answer::Yes}) {
        dialogs.clear();
        // Located again on each turn so that both answers act on the same article.
        ASSERT_TRUE(w->articoli().locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Miele dell'ape")));
        dialogs.queueAnswer(risposta);
        QTest::mouseClick(controllo<QPushButton>(w, "BEliminaArticolo"), Qt::LeftButton);
        EXPECT_EQ(dialogs.questions(), QStringList{domanda});
    }
    EXPECT_FALSE(idDi(QStringLiteral("Miele dell'ape")).isValid());
    EXPECT_EQ(w->articoli().count(), kNumeroArticoli - 1);
    // The shared dataset is read again only later.
    EXPECT_EQ(dm->TArticoli.count(), kNumeroArticoli);
}

// Once "zzz" empties the list, "Modifica" and "Elimina" open no window, ask nothing and leave the
// list open.
TEST_F(ArticoliTest, ListButtonsDoNothingOnAnEmptyList)
{
    QPointer<TFELencoArticoli> w = elenco();
    w->mostraScheda = [&](TFArticolo&) { ADD_FAILURE() << "no edit window expected"; };
    scrivi(controllo<QLineEdit>(w, "ECercaArticoli"), QStringLiteral("zzz"));
    QTest::mouseClick(controllo<QPushButton>(w, "BModificaArticolo"), Qt::LeftButton);
    QTest::mouseClick(controllo<QPushButton>(w, "BEliminaArticolo"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(w->isVisible());
}

// Hiding PREZZO and closing with Escape stores the grid layout in the ini file "dbgrid" in the
// program folder, under "dbgridelencoarticoli". A new list reads it back when it is shown.
TEST_F(ArticoliTest, ListLayoutIsRestoredWhenShownAndStoredWhenClosed)
{
    QPointer<TFELencoArticoli> w = elenco();
    auto* griglia = controllo<ui::DBGrid>(w, "DBGArticoli");
    ASSERT_NE(griglia, nullptr);
    griglia->setColumnVisible(QStringLiteral("PREZZO"), false);
    QTest::keyClick(controllo<QLineEdit>(w, "ECercaArticoli"), Qt::Key_Escape);
    EXPECT_FALSE(w && w->isVisible());

    const QString file = dm->cartellaProgramma() + QStringLiteral("/dbgrid");
    EXPECT_TRUE(
        QSettings(file, QSettings::IniFormat).childGroups().contains(QStringLiteral("dbgridelencoarticoli")));

    w = elenco();
    griglia = controllo<ui::DBGrid>(w, "DBGArticoli");
    EXPECT_FALSE(griglia->isColumnVisible(QStringLiteral("PREZZO")));
    EXPECT_TRUE(griglia->isColumnVisible(QStringLiteral("DESCRIZIONE")));
}

// ---- A search on the shared dataset never makes the edit window change another article --------------------

TEST_F(ArticoliTest, PageModificaUnderSearchEditsTheChosenRowAndKeepsTheSearch)
{
    // "Corso" leaves two rows, and moveTo(1) makes "Corso base" current. Unfiltered, index 1 is
    // "Sviluppo software".
    PaginaArticoli pagina(*dm, dialogs);
    pagina.show();
    scrivi(pagina.ricerca(), QStringLiteral("Corso"));
    ASSERT_EQ(dm->TArticoli.count(), 2);
    ASSERT_TRUE(dm->TArticoli.moveTo(1)); // "Corso base", not the first row in either order
    const QVariant id = idDi(QStringLiteral("Corso base"));

    QString codice;
    pagina.mostraScheda = [&](TFArticolo& s) {
        s.show();
        codice = controllo<QLineEdit>(&s, "ECodiceA")->text();
        scrivi(controllo<QLineEdit>(&s, "EDescrizioneA"), QStringLiteral("Corso base rivisto"));
        QTest::mouseClick(controllo<QPushButton>(&s, "BSalva"), Qt::LeftButton);
    };
    QTest::mouseClick(controllo<QPushButton>(&pagina, "BModificaArticolo"), Qt::LeftButton);

    // "K2" shows that the window loaded the chosen row and not the row at the same position in the
    // unfiltered table, which has code "B2".
    EXPECT_EQ(codice, QStringLiteral("K2"));
    EXPECT_EQ(campo(QStringLiteral("DESCRIZIONE"), id).toString(), QStringLiteral("Corso base rivisto"));
    // These are the rows at positions 0 and 1 of the unfiltered table and the search's other row,
    // the ones a mix-up of positions would reach.
    for (const char* intatta : {"Consulenza oraria", "Sviluppo software", "Corso  base"})
        EXPECT_TRUE(idDi(QString::fromUtf8(intatta)).isValid()) << intatta;
    // The search is back, standing on the edited article.
    EXPECT_TRUE(dm->TArticoli.isFiltered());
    EXPECT_EQ(pagina.ricerca()->text(), QStringLiteral("Corso"));
    // The edited description still contains "Corso", so it stays in the reapplied search, still
    // current.
    EXPECT_EQ(descrizioni(dm->TArticoli),
              (QStringList{QStringLiteral("Corso  base"), QStringLiteral("Corso base rivisto")}));
    EXPECT_EQ(dm->TArticoli.value(QStringLiteral("ID")), id);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// "Formazione" does not contain "Svil", so seeing only "Sviluppo software" afterwards shows the
// search was reapplied after the save.
TEST_F(ArticoliTest, PageNuovoUnderSearchKeepsTheSearchAfterwards)
{
    PaginaArticoli pagina(*dm, dialogs);
    pagina.show();
    scrivi(pagina.ricerca(), QStringLiteral("Svil"));
    pagina.mostraScheda = [&](TFArticolo& s) {
        s.show();
        scrivi(controllo<QLineEdit>(&s, "ECodiceA"), QStringLiteral("N1"));
        scrivi(controllo<QLineEdit>(&s, "EDescrizioneA"), QStringLiteral("Formazione"));
        QTest::mouseClick(controllo<QPushButton>(&s, "BSalva"), Qt::LeftButton);
    };
    QTest::mouseClick(controllo<QPushButton>(&pagina, "BNuovoArticolo"), Qt::LeftButton);
    EXPECT_TRUE(idDi(QStringLiteral("Formazione")).isValid());
    EXPECT_EQ(descrizioni(dm->TArticoli), QStringList{QStringLiteral("Sviluppo software")});
}

// The page's search hides "Miele dell'ape" from the shared dataset. The list still edits and
// deletes it through its own dataset, and the page keeps showing its single filtered row.
TEST_F(ArticoliTest, ListEditsAndDeletesAnArticleTheMainPageSearchHides)
{
    PaginaArticoli pagina(*dm, dialogs);
    pagina.show();
    scrivi(pagina.ricerca(), QStringLiteral("Svil"));
    ASSERT_EQ(dm->TArticoli.count(), 1);

    QPointer<TFELencoArticoli> w = elenco();
    ASSERT_TRUE(w->articoli().locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Miele dell'ape")));
    const QVariant miele = w->articoli().value(QStringLiteral("ID"));
    QString codice;
    w->mostraScheda = [&](TFArticolo& s) {
        s.show();
        codice = controllo<QLineEdit>(&s, "ECodiceA")->text();
        scrivi(controllo<QLineEdit>(&s, "EPrezzoA"), QStringLiteral("13"));
        QTest::mouseClick(controllo<QPushButton>(&s, "BSalva"), Qt::LeftButton);
    };
    QTest::mouseClick(controllo<QPushButton>(w, "BModificaArticolo"), Qt::LeftButton);
    EXPECT_EQ(codice, QStringLiteral("MIELE"));
    EXPECT_EQ(campo(QStringLiteral("PREZZO"), miele).toDouble(), 13.0);
    EXPECT_EQ(campo(QStringLiteral("PREZZO"), idDi(QStringLiteral("Sviluppo software"))).toDouble(), 80.0);
    EXPECT_EQ(w->articoli().value(QStringLiteral("PREZZO")).toDouble(), 13.0);
    EXPECT_EQ(descrizioni(dm->TArticoli), QStringList{QStringLiteral("Sviluppo software")});

    dialogs.queueAnswer(Answer::Yes);
    QTest::mouseClick(controllo<QPushButton>(w, "BEliminaArticolo"), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions(),
              QStringList{QStringLiteral("Eliminare l'articolo selezionato \"Miele dell'ape\"?")});
    EXPECT_FALSE(campo(QStringLiteral("ID"), miele).isValid());
    EXPECT_TRUE(dm->TArticoli.isFiltered());
    EXPECT_EQ(descrizioni(dm->TArticoli), QStringList{QStringLiteral("Sviluppo software")});
}

// ---- Main window page -------------------------------------------------------------------------------------

TEST_F(ArticoliTest, PageEnterAndDoubleClickOpenTheCurrentArticle)
{
    // The resize gives the grid room, so the cell clicked later lies inside the viewport.
    PaginaArticoli pagina(*dm, dialogs);
    pagina.resize(800, 400);
    pagina.show();
    auto* griglia = pagina.griglia();
    ASSERT_NE(griglia, nullptr);
    EXPECT_EQ(griglia->objectName(), QStringLiteral("DBGArticoli"));
    QStringList aperte;
    // The hook closes each window so that the next action can open another.
    pagina.mostraScheda = [&](TFArticolo& s) {
        EXPECT_EQ(s.modo(), Modo::Modifica);
        aperte << controllo<QLineEdit>(&s, "EDescrizioneA")->text();
        s.close();
    };
    // Return opens the current row, index 2, "Miele dell'ape". The double click on row 1 then
    // opens "Sviluppo software", so the click also moves the current record.
    ASSERT_TRUE(dm->TArticoli.moveTo(2));
    griglia->setFocus();
    QTest::keyClick(griglia, Qt::Key_Return);
    const QRect cella = griglia->visualRect(griglia->model()->index(1, 0));
    doppioClic(griglia, cella.center());
    EXPECT_EQ(aperte, (QStringList{QStringLiteral("Miele dell'ape"), QStringLiteral("Sviluppo software")}));
}

// The question names the description, and only Yes deletes. With "zzz" leaving no row, "Elimina"
// and "Modifica" do nothing.
TEST_F(ArticoliTest, PageEliminaAsksWithTheDescriptionAndDeletesOnYes)
{
    PaginaArticoli pagina(*dm, dialogs);
    pagina.show();
    ASSERT_TRUE(dm->TArticoli.locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Fornitura")));
    const QVariant id = dm->TArticoli.value(QStringLiteral("ID"));
    auto* elimina = controllo<QPushButton>(&pagina, "BEliminaArticolo");
    ASSERT_NE(elimina, nullptr);

    dialogs.queueAnswer(Answer::No);
    QTest::mouseClick(elimina, Qt::LeftButton);
    EXPECT_TRUE(campo(QStringLiteral("ID"), id).isValid());
    dialogs.queueAnswer(Answer::Yes);
    QTest::mouseClick(elimina, Qt::LeftButton);
    EXPECT_FALSE(campo(QStringLiteral("ID"), id).isValid());
    EXPECT_EQ(dm->TArticoli.count(), kNumeroArticoli - 1);
    const QString domanda = QStringLiteral("Eliminare l'articolo selezionato \"Fornitura\"?");
    EXPECT_EQ(dialogs.questions(), (QStringList{domanda, domanda}));

    // Nothing to change or delete when the search shows no row.
    dialogs.clear();
    pagina.mostraScheda = [&](TFArticolo&) { ADD_FAILURE() << "no edit window expected"; };
    scrivi(pagina.ricerca(), QStringLiteral("zzz"));
    QTest::mouseClick(elimina, Qt::LeftButton);
    QTest::mouseClick(controllo<QPushButton>(&pagina, "BModificaArticolo"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ArticoliTest, PageStampaCallsTheHookAndShowingThePageFocusesTheSearch)
{
    PaginaArticoli pagina(*dm, dialogs);
    pagina.show();
    // Focus is assigned only inside the active window, so focusWidget() can be checked only after
    // this call.
    QApplication::setActiveWindow(&pagina);
    int stampe = 0;
    // With no stampa hook set, the click must do nothing.
    QTest::mouseClick(controllo<QPushButton>(&pagina, "BStampaArticoli"), Qt::LeftButton); // no hook: nothing
    pagina.stampa = [&] { ++stampe; };
    QTest::mouseClick(controllo<QPushButton>(&pagina, "BStampaArticoli"), Qt::LeftButton);
    EXPECT_EQ(stampe, 1);
    pagina.griglia()->setFocus();
    // Focus was first moved to the grid, so the search box having it afterwards is the effect of
    // TabSheet3Show.
    pagina.TabSheet3Show();
    EXPECT_EQ(pagina.focusWidget(), pagina.ricerca());
    // The page's grid keeps its layout in a section apart from the list's "dbgridelencoarticoli".
    EXPECT_EQ(PaginaArticoli::SezioneLayout, QStringLiteral("dbgridarticoli"));
}

// ---- How the windows look ---------------------------------------------------------------------------------

void salva(QWidget& w, const QString& nome)
{
    // Screenshots are saved only when BREVORA_SHOTS names a folder; otherwise nothing is written.
    const QString cartella = qEnvironmentVariable("BREVORA_SHOTS");
    if (cartella.isEmpty())
        return;
    QDir().mkpath(cartella);
    // grab() renders the widget into a pixmap, saved as PNG under the given name.
    w.grab().save(cartella + QLatin1Char('/') + nome + QStringLiteral(".png"));
}

TEST_F(ArticoliTest, WindowsCarryTheirControlsAndCaptions)
{
    QPointer<TFArticolo> articolo = scheda(Modo::Modifica, idDi(QStringLiteral("Miele dell'ape")));
    const struct
    {
        const char* box;
        const char* etichetta;
    } campi[] = {{"ECodiceA", "Codice"}, {"EDescrizioneA", "Descrizione"}, {"EPrezzoA", "Prezzo"}};
    for (const auto& c : campi) {
        auto* box = controllo<QLineEdit>(articolo, c.box);
        ASSERT_NE(box, nullptr) << c.box;
        bool trovata = false;
        // A box counts as labelled only when a label both has it as buddy and shows the expected
        // text.
        for (QLabel* l : articolo->findChildren<QLabel*>())
            trovata = trovata || (l->buddy() == box && l->text() == QString::fromUtf8(c.etichetta));
        EXPECT_TRUE(trovata) << c.box;
    }
    EXPECT_EQ(controllo<QLineEdit>(articolo, "ECodiceA")->maxLength(), 50);
    EXPECT_EQ(controllo<QLineEdit>(articolo, "EDescrizioneA")->maxLength(), 500);
    EXPECT_EQ(controllo<QPushButton>(articolo, "BSalva")->text(), QStringLiteral("Salva (F10)"));
    EXPECT_EQ(controllo<QPushButton>(articolo, "BAnnulla")->text(), QStringLiteral("Annulla (F9)"));
    // Tab order: Codice, Descrizione, Prezzo, Salva, Annulla.
    QStringList ordine;
    QWidget* w = controllo<QLineEdit>(articolo, "ECodiceA");
    // Starting from "Codice", each step moves along the focus chain, skipping widgets with NoFocus
    // such as labels, until five focusable widgets are collected.
    for (int i = 0; i < 5; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus)
            w = w->nextInFocusChain();
        ordine << w->objectName();
    }
    EXPECT_EQ(ordine, (QStringList{QStringLiteral("ECodiceA"), QStringLiteral("EDescrizioneA"),
                                   QStringLiteral("EPrezzoA"), QStringLiteral("BSalva"),
                                   QStringLiteral("BAnnulla")}));
    salva(*articolo, QStringLiteral("TFArticolo"));

    QPointer<TFELencoArticoli> lista = elenco();
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Elenco Articoli"));
    EXPECT_TRUE(lista->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    for (const char* nome : {"BNuovoArticolo", "BModificaArticolo", "BEliminaArticolo", "BSeleziona"})
        EXPECT_NE(controllo<QPushButton>(lista, nome), nullptr) << nome;
    // The search box's background is painted as the RGB colour (255, 255, 196).
    EXPECT_EQ(controllo<QLineEdit>(lista, "ECercaArticoli")->palette().color(QPalette::Base),
              QColor(255, 255, 196));
    auto* griglia = controllo<ui::DBGrid>(lista, "DBGArticoli");
    ASSERT_NE(griglia, nullptr);
    QStringList titoli;
    // The model exposes exactly three columns, in this order; the "Seleziona" double click relies
    // on column 1 being "Descrizione".
    for (int i = 0; i < griglia->model()->columnCount(); ++i)
        titoli << griglia->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(titoli, (QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione"),
                                   QStringLiteral("Prezzo")}));
    EXPECT_EQ(griglia->selectionMode(), QAbstractItemView::ExtendedSelection);
    salva(*lista, QStringLiteral("TFELencoArticoli"));

    PaginaArticoli pagina(*dm, dialogs);
    pagina.resize(1000, 420);
    pagina.show();
    for (const char* nome : {"BNuovoArticolo", "BModificaArticolo", "BEliminaArticolo", "BStampaArticoli"})
        EXPECT_NE(controllo<QPushButton>(&pagina, nome), nullptr) << nome;
    EXPECT_NE(pagina.findChild<QGroupBox*>(), nullptr);
    salva(pagina, QStringLiteral("PaginaArticoli"));
}

} // namespace
