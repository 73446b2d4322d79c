// How the editor takes what the user types, clicks or sends through the accessibility bus: values being
// typed when a command key comes, new lines nobody filled, numbers typed the Italian way, the chosen
// customer, and controls named for screen readers.

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "ui/DBGrid.h"
#include "ui/DateEdit.h"

#include "documents/EditorFattura.h"

namespace {

// Grid model column indexes. A value typed under ColonnaQta ends up in the row's QTA and one under
// ColonnaPrezzo in its IMPORTO, as the tests below check. The Tab case treats the price column as
// the row's last cell.
constexpr int ColonnaQta = 2;
constexpr int ColonnaPrezzo = 3;

// Returns the Name text that Qt's accessibility layer gives a screen reader for the widget. With
// no interface it returns an empty string, so a missing interface fails the comparison instead of
// dereferencing null.
QString nomeAccessibile(QWidget* w)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name) : QString();
}

} // namespace

// Fixture that adds to EditorFattura a few reads of the invoice just saved, found through rnd(),
// and a stub for the article list that needs no dialog.
class EditorInput : public EditorFattura
{
protected:
    // Counts only the detail rows of the open document: TDETTFATTURE rows whose RND_FATTURA equals
    // rnd(). Rows left by other documents in the same database are not counted.
    int righeSalvate() { return conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(rnd())); }

    // Reads one column of this document's TFATTURE row as a double. The column name is pasted
    // straight into the SQL text, so callers must pass a real column name.
    double salvato(const char* colonna)
    {
        return letto(QStringLiteral("SELECT %1 FROM TFATTURE WHERE RND = '%2'")
                         .arg(QString::fromLatin1(colonna), rnd()))
            .toDouble();
    }

    //! The article list hands the editor the article of price 100.
    void elencoArticoliSceglie()
    {
        // Replaces the editor's article-list hook. Instead of opening a list, it calls the given
        // aggiungi at once with m_articolo, code ART1 and price 100, so a click on BServizi always
        // adds the same known line.
        editor().apriElencoArticoli = [this](const TFFattura::AggiungiArticolo& aggiungi) {
            aggiungi(m_articolo, QStringLiteral("ART1"), QStringLiteral("Consulenza tecnica"), 100);
        };
    }
};

// ---------------------------------------------------------------------------------------------------------
// Keys that act on the window

TEST_F(EditorInput, ACommandKeyTakesThePriceBeingTypedInACell)
{
    // One case per command key. chiede means the key raises a question, which gets a queued Yes.
    // salva means the invoice and its line must be in the database afterwards.
    const struct
    {
        const char* nome;
        Qt::Key tasto;
        bool chiede;
        bool salva;
    } casi[] = {
        {"F10 saves it", Qt::Key_F10, false, true},
        {"F5 counts it", Qt::Key_F5, false, false},
        {"Escape offers to save it", Qt::Key_Escape, true, true},
    };
    // Each case opens a fresh editor with a customer and an empty line. It then types 77 into the
    // price cell without committing it and sends the key to the cell editor itself, not to the
    // grid.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri(0);
        scegliCliente(QStringLiteral("Rossi Srl"));
        clic("BAggiungiRiga");
        QWidget* cella = digitaCella(0, ColonnaPrezzo, QStringLiteral("77"));
        ASSERT_NE(cella, nullptr);
        // Only Escape asks anything. The Yes is queued before the key so that the question finds
        // its answer when it is raised.
        if (c.chiede)
            dialogs().queueAnswer(Answer::Yes);
        QTest::keyClick(cella, c.tasto);

        // Whatever the key does next, the typed 77 must reach the row and the totals first.
        // EImponibile shows 77,00, with the Italian decimal comma.
        EXPECT_EQ(riga(0, "IMPORTO").toDouble(), 77.0);
        EXPECT_EQ(testo("EImponibile"), QStringLiteral("77,00"));
        if (c.salva) {
            EXPECT_EQ(righeSalvate(), 1);
            EXPECT_EQ(salvato("IMPONIBILE"), 77.0);
            EXPECT_EQ(letto(QStringLiteral("SELECT IMPORTO FROM TDETTFATTURE WHERE RND_FATTURA = '%1'")
                                .arg(rnd()))
                          .toDouble(),
                      77.0);
        }
        // F10 and F5 must ask nothing, and Escape must ask exactly once. Errors are joined into
        // the failure message so that a failing case shows them all.
        EXPECT_EQ(dialogs().questions().size(), c.chiede ? 1 : 0);
        EXPECT_TRUE(dialogs().errors().isEmpty()) << dialogs().errors().join(QLatin1Char('\n')).toStdString();
        // Escape answered Yes may already have closed the window. Otherwise it is closed here,
        // answering No to the close question, and the dialog log is cleared so the next case
        // counts from zero.
        if (editor().isVisible()) {
            dialogs().queueAnswer(Answer::No);
            editor().close();
        }
        dialogs().clear();
    }
}

// A price that cannot be read must stop the command key that would have committed it, instead of
// letting the save go on with the old value.
TEST_F(EditorInput, APriceRefusedAsTheKeyCommitsItStopsTheKey)
{
    apri(0);
    scegliCliente(QStringLiteral("Rossi Srl"));
    aggiungiArticolo();
    QWidget* cella = digitaCella(0, ColonnaPrezzo, QStringLiteral("abc"));
    ASSERT_NE(cella, nullptr);
    // F10 commits the open cell first. The refusal of 'abc' must also cancel the save, so no
    // TFATTURE row appears and the window stays open.
    QTest::keyClick(cella, Qt::Key_F10);
    EXPECT_EQ(dialogs().shown(), QStringList{QStringLiteral("'abc' non è un valore numerico valido.")});
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0) << "the save waits for a price it can take";
    // 100 is the price the line got from aggiungiArticolo before the failed edit; the refused text
    // leaves it untouched.
    EXPECT_EQ(riga(0, "IMPORTO").toDouble(), 100.0);
    EXPECT_TRUE(editor().isVisible());
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(EditorInput, EscapeWhileTypingInACellAsksAndCancelKeepsTheWindowWithTheValue)
{
    apri(0);
    scegliCliente(QStringLiteral("Rossi Srl"));
    clic("BAggiungiRiga");
    QWidget* cella = digitaCella(0, ColonnaQta, QStringLiteral("3"));
    ASSERT_NE(cella, nullptr);
    // Cancel is queued before Escape. The only question expected is DomandaChiusura, and Cancel
    // must undo neither the close attempt's side effects on the row nor the typed quantity.
    dialogs().queueAnswer(Answer::Cancel);
    QTest::keyClick(cella, Qt::Key_Escape);

    EXPECT_EQ(dialogs().questions(), QStringList{DomandaChiusura});
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(riga(0, "QTA").toDouble(), 3.0) << "the typed quantity is not undone";
    // Focus must come back to the grid so the user can go on typing. On failure the name of the
    // widget holding the focus is printed.
    EXPECT_TRUE(haFuoco(griglia())) << nomeFuoco().toStdString();
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

// ---------------------------------------------------------------------------------------------------------
// New lines

TEST_F(EditorInput, AnUntouchedNewLineIsDroppedWhicheverWayTheNextLineComes)
{
    // Each case asks for a second line in a different way while the first one added is still
    // untouched. righe is how many lines must remain afterwards.
    const struct
    {
        const char* nome;
        std::function<void()> poi;
        int righe;
    } casi[] = {
        {"Aggiungi Riga again", [this] { clic("BAggiungiRiga"); }, 1},
        {"Servizi/Articoli",
         [this] {
             elencoArticoliSceglie();
             clic("BServizi");
         },
         1},
        {"Down in the grid", [this] { QTest::keyClick(griglia(), Qt::Key_Down); }, 1},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri(0);
        scegliCliente(QStringLiteral("Rossi Srl"));
        clic("BAggiungiRiga");
        // In every case the result is a single line, so the untouched line never stays beside the
        // one the action brings.
        c.poi();
        EXPECT_EQ(editor().righe().count(), c.righe);
        dialogs().queueAnswer(Answer::No);
        editor().close();
    }
}

TEST_F(EditorInput, UntouchedNewLinesAreNeverSavedNorCountAsALine)
{
    apri(0);
    scegliCliente(QStringLiteral("Rossi Srl"));
    clic("BAggiungiRiga");
    clic("BAggiungiRiga");
    // Two untouched lines are all the document has. F10 therefore refuses with MsgDettaglio, as
    // for a document with no lines, and writes no TFATTURE row.
    QTest::keyClick(griglia(), Qt::Key_F10);
    EXPECT_EQ(dialogs().shown(), QStringList{MsgDettaglio});
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0);

    // An article line between untouched ones must save normally. Only that line is written, and no
    // detail row without a description reaches the table.
    dialogs().clear();
    clic("BAggiungiRiga");
    aggiungiArticolo();
    clic("BAggiungiRiga");
    QTest::keyClick(griglia(), Qt::Key_F10);
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(righeSalvate(), 1) << "only the article's line";
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE DESCRIZIONE IS NULL")), 0);
}

// Every case starts from one article line of 100 that has not been recalculated yet, so
// EImponibile shows 0,00. Seeing 100,00 after the append proves that the append recalculated
// first.
TEST_F(EditorInput, EveryWayOfAppendingALineRecalculatesFirst)
{
    const struct
    {
        const char* nome;
        std::function<void()> aggiungi;
    } casi[] = {
        {"Aggiungi Riga", [this] { clic("BAggiungiRiga"); }},
        {"Servizi/Articoli",
         [this] {
             elencoArticoliSceglie();
             clic("BServizi");
         }},
        {"Down on the last line",
         [this] {
             // The grid needs the focus for the key to reach it. Down on the only, and last, line
             // must append a new one.
             griglia()->setFocus();
             QTest::keyClick(griglia(), Qt::Key_Down);
         }},
        {"Tab past the last cell",
         [this] {
             ui::DBGrid* g = griglia();
             g->setFocus();
             // Tab pressed on the price column of the last row must move past the row's end and
             // append a line.
             g->setCurrentIndex(g->model()->index(0, ColonnaPrezzo));
             QTest::keyClick(g, Qt::Key_Tab);
         }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri(0);
        aggiungiArticolo();
        ASSERT_EQ(testo("EImponibile"), QStringLiteral("0,00"));
        c.aggiungi();
        // Two lines are expected: the article's line and the appended one.
        EXPECT_EQ(editor().righe().count(), 2);
        EXPECT_EQ(testo("EImponibile"), QStringLiteral("100,00"));
        dialogs().queueAnswer(Answer::No);
        editor().close();
    }
    // Checked once after all cases, so an error raised by any of the four ways fails here with its
    // text.
    EXPECT_TRUE(dialogs().errors().isEmpty()) << dialogs().errors().join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------------------------------------------------
// Numbers typed in the lines

TEST_F(EditorInput, AQuantityThatIsNoNumberIsRefusedAndKeepsItsValue)
{
    apri(0);
    aggiungiArticolo();
    // 'due' is not a number. The error quotes the typed text, and QTA keeps the 1 it had before.
    scriviCella(0, ColonnaQta, QStringLiteral("due"));
    EXPECT_EQ(dialogs().errors(), QStringList{QStringLiteral("'due' non è un valore numerico valido.")});
    EXPECT_EQ(riga(0, "QTA").toDouble(), 1.0);
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(EditorInput, ACellOpenedAndLeftUnchangedKeepsItsFourDecimals)
{
    apri(0);
    // The click at point (5, 5) lands on the check indicator. With net prices ticked, the article
    // of 100 is stored with a four-decimal IMPORTO.
    QTest::mouseClick(controllo<QCheckBox>("CBPrezziNetti"), Qt::LeftButton, {}, QPoint(5, 5));
    aggiungiArticolo();
    ASSERT_DOUBLE_EQ(riga(0, "IMPORTO").toDouble(), 81.9672);
    // Unticking the box again and resetting Modificato means any later change to the flag can come
    // only from visiting the cells.
    QTest::mouseClick(controllo<QCheckBox>("CBPrezziNetti"), Qt::LeftButton, {}, QPoint(5, 5));
    stato().Modificato = false;

    for (const int colonna : {ColonnaQta, ColonnaPrezzo}) {
        // An empty text opens the cell editor without typing anything. The price editor must show
        // all four decimals, 81,9672, so committing its text back loses nothing.
        QWidget* cella = digitaCella(0, colonna, QString());
        ASSERT_NE(cella, nullptr);
        if (colonna == ColonnaPrezzo) {
            EXPECT_EQ(qobject_cast<QLineEdit*>(cella)->text(), QStringLiteral("81,9672"));
        }
        // Leaving for another cell of the line commits the editor as it stands.
        griglia()->setCurrentIndex(griglia()->model()->index(0, 1));
        // Once the current index moves, no editor widget is left on the cell, which shows that the
        // commit took place.
        EXPECT_EQ(griglia()->indexWidget(griglia()->model()->index(0, colonna)), nullptr);
    }
    // Both visits changed nothing: IMPORTO keeps its four decimals, the net amount stays at 100
    // and the quantity at 1.
    EXPECT_DOUBLE_EQ(riga(0, "IMPORTO").toDouble(), 81.9672);
    EXPECT_DOUBLE_EQ(riga(0, "IMPORTO_NETTO").toDouble(), 100.0);
    EXPECT_EQ(riga(0, "QTA").toDouble(), 1.0);
    EXPECT_FALSE(modificato()) << "visiting cells changes nothing";

    // A fifth decimal typed by the user is not kept: 81,96721 is stored as 81.9672.
    scriviCella(0, ColonnaPrezzo, QStringLiteral("81,96721"));
    EXPECT_DOUBLE_EQ(riga(0, "IMPORTO").toDouble(), 81.9672) << "a typed price is kept to four decimals";
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

// ---------------------------------------------------------------------------------------------------------
// The customer

TEST_F(EditorInput, ACustomerTextThatNamesNoCustomerIsRefusedAsAnEmptyBox)
{
    // prima is an optional earlier valid choice, with nullptr meaning none. digitato is a text
    // that matches no customer in the list.
    const struct
    {
        const char* nome;
        const char* prima;
        const char* digitato;
    } casi[] = {
        {"free text", nullptr, "Nessuno Spa"},
        {"a chosen customer's name changed", "Rossi Srl", "Rossi Srl e figli"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        dialogs().clear();
        apri(0);
        aggiungiArticolo();
        if (c.prima)
            scegliCliente(QString::fromLatin1(c.prima));
        scegliCliente(QString::fromLatin1(c.digitato));
        // Save must treat the text as no customer at all: MsgIntestatario is shown, the focus goes
        // to CBIntestario and no row is written. The second case shows that editing a chosen name
        // drops the choice.
        clic("BSalva");
        EXPECT_EQ(dialogs().shown(), QStringList{MsgIntestatario});
        EXPECT_TRUE(haFuoco(controllo<QComboBox>("CBIntestario"))) << nomeFuoco().toStdString();
        EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0);
        dialogs().queueAnswer(Answer::No);
        editor().close();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Tax options

TEST_F(EditorInput, UncheckingAdvanceExpensesClearsTheStoredReference)
{
    apri(0);
    scegliCliente(QStringLiteral("Rossi Srl"));
    aggiungiArticolo();
    auto* spese = controllo<QCheckBox>("CBSpeseAnticipate");
    auto* legge = controllo<QComboBox>("CBLeggeEsenzione");
    ASSERT_NE(spese, nullptr);
    ASSERT_NE(legge, nullptr);
    // Ticking advance expenses enables the law box. setCurrentIndex alone does not emit
    // textActivated, so the signal is emitted by hand, as a user's pick would, to store
    // LEGGEESENZIONE.
    spese->click();
    ASSERT_TRUE(legge->isEnabled());
    legge->setCurrentIndex(0);
    legge->textActivated(legge->currentText());
    ASSERT_EQ(editor().documento().value(QStringLiteral("LEGGEESENZIONE")).toString(),
              QStringLiteral("Art. 10 D.p.r. 633/72"));

    // Unticking must both disable and empty the law box. Two saves in a row check that the stored
    // reference does not come back, and COALESCE turns a NULL column into '' for the comparison.
    spese->click();
    EXPECT_FALSE(legge->isEnabled());
    EXPECT_EQ(legge->currentText(), QString());
    clic("BSalva");
    clic("BSalva");
    EXPECT_EQ(legge->currentText(), QString()) << "it does not come back after a save";
    EXPECT_EQ(letto(QStringLiteral("SELECT COALESCE(LEGGEESENZIONE, '') FROM TFATTURE")).toString(), QString());
}

TEST_F(EditorInput, TheVatBoxKeepsOnlyDigitsHoweverTheTextArrives)
{
    // Key input drops each non-digit and keeps the digits, so x1a0 becomes 10. An inserted text
    // holding any non-digit is refused whole. In the last case the refused 0x sits between two
    // accepted inserts, leaving 10.
    const struct
    {
        const char* nome;
        std::function<void(QComboBox*)> scrivi;
        const char* atteso;
    } casi[] = {
        {"keys on the box", [](QComboBox* b) { QTest::keyClicks(b, QStringLiteral("x1a0")); }, "10"},
        {"keys on its line", [](QComboBox* b) { QTest::keyClicks(b->lineEdit(), QStringLiteral("x1a0")); }, "10"},
        {"pasted with a letter", [](QComboBox* b) { b->lineEdit()->insert(QStringLiteral("1a0")); }, ""},
        {"pasted digits around a refused paste",
         [](QComboBox* b) {
             b->lineEdit()->insert(QStringLiteral("1"));
             b->lineEdit()->insert(QStringLiteral("0x"));
             b->lineEdit()->insert(QStringLiteral("0"));
         },
         "10"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri(0);
        auto* iva = controllo<QComboBox>("CBImpostaPerc");
        ASSERT_NE(iva, nullptr);
        // The expected texts assume the box's line starts empty, so it is emptied before each
        // case.
        digita(iva->lineEdit(), QString());
        c.scrivi(iva);
        // The filter must act on both the text shown and the IMPOSTAPERC value held by the
        // document.
        EXPECT_EQ(iva->currentText(), QString::fromLatin1(c.atteso));
        EXPECT_EQ(editor().documento().value(QStringLiteral("IMPOSTAPERC")).toString(),
                  QString::fromLatin1(c.atteso));
        editor().close();
    }
}

TEST_F(EditorInput, EsenteFromTheVatListCanStillBeDeletedKeyByKey)
{
    apri(0);
    auto* iva = controllo<QComboBox>("CBImpostaPerc");
    ASSERT_NE(iva, nullptr);
    // Esente comes from the list, so it is not digits. The filter must still let the user delete
    // it.
    iva->setCurrentIndex(iva->findText(QStringLiteral("Esente")));
    iva->textActivated(QStringLiteral("Esente"));
    ASSERT_EQ(editor().documento().value(QStringLiteral("IMPOSTAPERC")).toString(), QStringLiteral("Esente"));
    iva->setFocus();
    // end(false) puts the cursor after the last letter without selecting. The six Backspaces
    // remove the six letters of Esente one by one.
    iva->lineEdit()->end(false);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(iva->lineEdit(), Qt::Key_Backspace);
    // Once the box is empty, a digit typed afterwards becomes the stored rate.
    QTest::keyClicks(iva->lineEdit(), QStringLiteral("4"));
    EXPECT_EQ(editor().documento().value(QStringLiteral("IMPOSTAPERC")).toString(), QStringLiteral("4"));
    editor().close();
}

// ---------------------------------------------------------------------------------------------------------
// Accessibility

TEST_F(EditorInput, ACheckBoxToggledByTheAccessibilityBusChangesTheDocument)
{
    // box is the object name, campo the document field it drives, and segnaModifica whether
    // toggling it must mark the document modified. Only CBSaldato does.
    const struct
    {
        const char* box;
        const char* campo;
        bool segnaModifica;
    } casi[] = {
        {"CBSaldato", "SALDATO", true},       {"CBRivalsa", "RIVALSACK", false},
        {"CBRitenuta", "RITENUTAACCCK", false}, {"CBTrattenuta", "TRATTENUTACK", false},
        {"CBSpeseAnticipate", "SPESEANTICIPATECK", false},
    };
    apri(0);
    scegliCliente(QStringLiteral("Rossi Srl"));
    aggiungiArticolo();
    // Saving first clears Modificato, so each case's modificato() check sees its own toggle. Each
    // case also saves again at its end.
    clic("BSalva");
    for (const auto& c : casi) {
        SCOPED_TRACE(c.box);
        auto* box = controllo<QCheckBox>(c.box);
        ASSERT_NE(box, nullptr);
        const bool prima = box->isChecked();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actionInterface(), nullptr);
        // The toggle goes through the accessibility action interface, as a screen reader sends it,
        // not through a mouse click.
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_NE(box->isChecked(), prima);
        // The field holds 1 when the box has just become checked and 0 when it has become
        // unchecked.
        EXPECT_EQ(editor().documento().value(QString::fromLatin1(c.campo)).toInt(), prima ? 0 : 1);
        EXPECT_EQ(modificato(), c.segnaModifica);
        clic("BSalva");
        // The save must write what the box shows and must not reset the box from older document
        // data.
        EXPECT_NE(box->isChecked(), prima) << "the save keeps what the box shows";
        EXPECT_EQ(letto(QStringLiteral("SELECT %1 FROM TFATTURE").arg(QString::fromLatin1(c.campo))).toInt(),
                  prima ? 0 : 1);
    }
    // CBSpeseAnticipate was toggled once from its starting state. The law box being enabled
    // afterwards shows that the box is now ticked.
    EXPECT_TRUE(controllo<QComboBox>("CBLeggeEsenzione")->isEnabled()) << "the advance-expense box enables it";
}

TEST_F(EditorInput, TextSetThroughTheAccessibilityBusChangesTheDocument)
{
    const struct
    {
        const char* box;
        const char* campo;
        const char* testo;
        // The expected value's type matters for the QVariant comparison: int for NUMERO, QDate for
        // DATA and QString for the rest.
        QVariant atteso;
    } casi[] = {
        {"ENumero", "NUMERO", "42", 42},
        {"EData", "DATA", "05/03/2026", QDate(2026, 3, 5)},
        {"CBModPagamento", "MOD_PAGAMENTO", "A vista", QStringLiteral("A vista")},
        {"CBImpostaPerc", "IMPOSTAPERC", "10", QStringLiteral("10")},
        {"CBIntestario", "RAGIONE_SOCIALE", "Verdi Spa", QStringLiteral("Verdi Spa")},
    };
    apri(0);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.box);
        // Modificato is reset in each case, so the single check after the loop proves only that
        // the last case, the customer box, marked the document.
        stato().Modificato = false;
        auto* w = editor().findChild<QWidget*>(QString::fromLatin1(c.box));
        ASSERT_NE(w, nullptr);
        // For an editable combo the text is set on its line edit, the child that holds the typed
        // text.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            w = combo->lineEdit();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        // The date text must be read day first, as the expected QDate shows.
        a->setText(QAccessible::Value, QString::fromLatin1(c.testo));
        EXPECT_EQ(editor().documento().value(QString::fromLatin1(c.campo)), c.atteso);
    }
    // Naming an existing customer through the bus also sets ID_CLIENTE to that customer's id, not
    // only the name.
    EXPECT_EQ(editor().documento().value(QStringLiteral("ID_CLIENTE")).toInt(), m_verdi);
    EXPECT_TRUE(modificato());
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(EditorInput, EveryInputIsNamedByItsCaption)
{
    const struct
    {
        const char* controllo;
        const char* nome;
    } casi[] = {
        {"ENumero", "Numero:"},
        {"CBSuffisso", "Suffisso"},
        {"EData", "Data:"},
        {"CBIntestario", "Intestatario:"},
        {"CBModPagamento", "Mod. Pagamento:"},
        {"CBRivalsaPerc", "Rivalsa %"},
        {"CBImpostaPerc", "Imposta (IVA) %"},
        {"CBLeggeEsenzione", "Riferimento di legge"},
        {"CBRitenutaPerc", "Ritenuta d'acconto %"},
        {"CBRitenutaSul", "Ritenuta d'acconto sul %"},
        {"CBTrattenutaPerc", "Enasarco %"},
        {"CBTrattenutaSul", "Enasarco sul %"},
        {"EImponibile", "Imponibile"},
        {"ETotale", "Totale (Imponibile,IVA,Spese)"},
        {"EImportoNetto", "Importo Netto"},
        {"MNote", "Note"},
    };
    apri(0);
    scegliCliente(QStringLiteral("Rossi Srl"));
    // For every control, its accessible Name must equal the caption shown beside it.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.controllo);
        auto* w = editor().findChild<QWidget*>(QString::fromLatin1(c.controllo));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(nomeAccessibile(w), QString::fromUtf8(c.nome));
        // A screen reader on an editable box sits on its line, which must carry the same name.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
            EXPECT_EQ(nomeAccessibile(combo->lineEdit()), QString::fromUtf8(c.nome));
        }
    }
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(EditorInput, TheCustomerBoxKeepsItsNameAfterTheCustomerList)
{
    apri(0);
    // The customer-list hook returns m_verdi as if the user had picked it. The check that follows
    // makes sure the box is filled without losing its accessible name.
    editor().apriElencoClienti = [this]() -> std::optional<QVariant> { return QVariant(m_verdi); };
    clic("BElenco");
    auto* box = controllo<QComboBox>("CBIntestario");
    ASSERT_NE(box, nullptr);
    // The box shows the picked customer's name, while both the box and its line keep the caption
    // Intestatario: as their name.
    EXPECT_EQ(box->currentText(), QStringLiteral("Verdi Spa"));
    EXPECT_EQ(nomeAccessibile(box), QStringLiteral("Intestatario:"));
    EXPECT_EQ(nomeAccessibile(box->lineEdit()), QStringLiteral("Intestatario:"));
    dialogs().queueAnswer(Answer::No);
    editor().close();
}
