// The payment-method and suffix lists of the settings window on a real database: the default list filled
// by its queries and kept or restored, picking a default into the settings row, "Aggiungi", "Modifica",
// "Conferma" and "Elimina" reaching the database, the grid giving way to the edit box only while an entry
// is typed, and a suffix refused by the database corrected or dropped.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "db/Dataset.h"
#include "ui/DBGrid.h"
#include "ui/WindowKeys.h"

#include "app/UDM.h"
#include "settings/ListaImpostazioni.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

using Answer = ui::Dialogs::Answer;
using Descrizione = ListaImpostazioni::Descrizione;

// Converting to std::string lets gtest print the text readably in failure messages.
std::string s(const QString& testo)
{
    return testo.toStdString();
}

// Wraps every combo entry in brackets, so the empty entry shows as '[]' and an empty combo gives
// an empty string. Entries '' and 'A' give '[] [A]'.
std::string voci(const QComboBox& combo)
{
    QStringList testi;
    for (int i = 0; i < combo.count(); ++i)
        testi << QLatin1Char('[') + combo.itemText(i) + QLatin1Char(']');
    return s(testi.join(QLatin1Char(' ')));
}

// The combo as filled from the seeded payment table: the empty entry first, then six methods in
// alphabetical order.
const QString kSeiModalita =
    QStringLiteral("[] [Carta di Credito] [Contanti] [Contrassegno] [Ri.Ba. 30/60gg] "
                   "[Ri.Ba. 60/90gg] [Rimessa Diretta]");

class ListaImpostazioniTest : public testing::Test
{
protected:
    void SetUp() override { dm = folder.startDataModule(); }

    void TearDown() override
    {
        lista.reset();
        // An answer left in the queue means a question the test expected was never asked.
        EXPECT_TRUE(dialogs.allAnswersUsed()) << "a queued answer was never asked for";
    }

    //! The list shown as a window of its own, opened as the settings window opens it.
    ListaImpostazioni& apri(const Descrizione& descrizione)
    {
        // The previous list is destroyed before the new one is built, so two lists never hold the
        // settings dataset at the same time.
        lista.reset();
        lista = std::make_unique<ListaImpostazioni>(*dm, dialogs, dm->TOpzioni, descrizione);
        // The fixed size is what makes the grid heights checked by inConsultazione and
        // inInserimento, 212 and 174 px, hold.
        lista->resize(560, 360);
        lista->show();
        // The window is shown and made active so that focus checks and simulated clicks and keys
        // reach its widgets.
        QApplication::setActiveWindow(lista.get());
        lista->apri();
        // d keeps the description, so the helpers find the controls and the table of the list just
        // opened.
        d = descrizione;
        return *lista;
    }

    template <class T> T* controllo(const QString& nome)
    {
        // A missing control fails the test but still returns null, so callers that carry on must
        // check the pointer, as premi does.
        T* trovato = lista->findChild<T*>(nome);
        EXPECT_NE(trovato, nullptr) << s(nome);
        return trovato;
    }
    ui::DBGrid* griglia() { return controllo<ui::DBGrid>(d.griglia); }
    QLineEdit* testo() { return controllo<QLineEdit>(d.testo); }
    QComboBox* predefinito() { return controllo<QComboBox>(d.predefinito); }
    void premi(const QString& nome)
    {
        auto* b = controllo<QPushButton>(nome);
        ASSERT_NE(b, nullptr);
        // Only a visible, enabled button counts as pressable. Several tests rely on this to show
        // that a button is still offered while it does nothing.
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << s(nome) << " cannot be pressed";
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void scrivi(const QString& voce)
    {
        // The box is cleared first, because keyClicks appends to whatever text the box already
        // holds.
        testo()->clear();
        QTest::keyClicks(testo(), voce);
    }
    //! Puts the cursor of the list on \a voce, as a click in the grid does.
    void seleziona(const QString& voce)
    {
        // locate moves the dataset cursor to a row with that description, and the test fails if no
        // such row exists.
        ASSERT_TRUE(lista->elenco().locate(QStringLiteral("DESCRIZIONE"), voce)) << s(voce);
    }

    //! Browsing: the grid at full height and usable, the edit box and its buttons out of reach.
    testing::AssertionResult inConsultazione()
    {
        if (lista->inInserimento())
            return testing::AssertionFailure() << "still entering";
        // The heights hold only at the 560 by 360 size set in apri. Any of the edit box, Conferma
        // or Annulla being visible means the list is not in browsing.
        if (griglia()->height() != 212 || !griglia()->isEnabled())
            return testing::AssertionFailure()
                   << "grid " << griglia()->height() << " px, enabled " << griglia()->isEnabled();
        for (const QString& nome : {d.testo, d.conferma, d.annulla})
            if (lista->findChild<QWidget*>(nome)->isVisible())
                return testing::AssertionFailure() << s(nome) << " is reachable";
        return testing::AssertionSuccess();
    }
    //! Entering: the grid shortened and disabled, the edit box shown and holding the focus.
    testing::AssertionResult inInserimento()
    {
        if (!lista->inInserimento())
            return testing::AssertionFailure() << "not entering";
        // Entering takes 38 px from the grid, 212 down to 174, and disables it. As the first
        // test's name says, the full-height grid covers the edit box, so this uncovers it.
        if (griglia()->height() != 174 || griglia()->isEnabled())
            return testing::AssertionFailure()
                   << "grid " << griglia()->height() << " px, enabled " << griglia()->isEnabled();
        for (const QString& nome : {d.testo, d.conferma, d.annulla})
            if (!lista->findChild<QWidget*>(nome)->isVisible())
                return testing::AssertionFailure() << s(nome) << " is hidden";
        if (QApplication::focusWidget() != testo())
            return testing::AssertionFailure() << "the focus is not in the edit box";
        return testing::AssertionSuccess();
    }

    QVariant leggi(const QString& sql) { return SqlDiretto::leggi(dm->Database, sql); }
    int righe() { return leggi(QStringLiteral("SELECT COUNT(*) FROM ") + d.tabella).toInt(); }
    int quante(const QString& voce)
    {
        // The value is bound as parameter D rather than pasted into the SQL, so entries with
        // quotes or slashes compare exactly. The table name comes from the description.
        return SqlDiretto::leggi(
                   dm->Database,
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DESCRIZIONE = :D").arg(d.tabella),
                   {{QStringLiteral("D"), voce}})
            .toInt();
    }
    QVariant predefinitoSalvato()
    {
        // Reads the default from the database rather than the dataset, to tell a value merely set
        // in the row from one actually saved.
        return leggi(QStringLiteral("SELECT %1 FROM TIMPOSTAZIONI").arg(d.campoPredefinito));
    }
    void aggiungiSuffisso(const QString& voce)
    {
        ASSERT_TRUE(SqlDiretto::esegui(dm->Database,
                                       QStringLiteral("INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES (:D)"),
                                       {{QStringLiteral("D"), voce}}));
    }

    TempProgramFolder folder;
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dialogs;
    std::unique_ptr<ListaImpostazioni> lista;
    Descrizione d;
};

// Both descriptions, for tests that run the same checks on each list.
const Descrizione kListe[] = {ListaImpostazioni::pagamenti(), ListaImpostazioni::suffissi()};

} // namespace

TEST_F(ListaImpostazioniTest, ControlsCarryTheirNamesAndCaptionsAndTheGridCoversTheEditBox)
{
    const struct
    {
        Descrizione descrizione;
        const char* colonna;
        const char* didascalia;
        const char* nomeTesto;
    } casi[] = {
        {ListaImpostazioni::pagamenti(), "MODALITA' PAGAMENTO", "Pagamento predefinito",
         "Modalità di pagamento"},
        {ListaImpostazioni::suffissi(), "SUFFISSO NUMERAZIONE",
         "Suffisso numerazione predefinito:", "Suffisso"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.colonna);
        // For each list: the five buttons exist, the grid's first header, the accessible name of
        // the edit box, and the caption of the label whose buddy is the default combo.
        apri(c.descrizione);
        for (const QString& nome : {d.aggiungi, d.modifica, d.elimina, d.conferma, d.annulla})
            EXPECT_NE(lista->findChild<QPushButton*>(nome), nullptr) << s(nome);
        ASSERT_NE(griglia(), nullptr);
        EXPECT_EQ(s(griglia()->model()->headerData(0, Qt::Horizontal).toString()), c.colonna);
        EXPECT_EQ(griglia()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(s(testo()->accessibleName()), c.nomeTesto);
        const auto etichette = lista->findChildren<QLabel*>();
        const auto etichetta = std::find_if(etichette.begin(), etichette.end(),
                                            [&](QLabel* l) { return l->buddy() == predefinito(); });
        ASSERT_NE(etichetta, etichette.end()) << "the default list has no caption";
        EXPECT_EQ(s((*etichetta)->text()), c.didascalia);
        EXPECT_FALSE(predefinito()->isEditable());
        EXPECT_TRUE(inConsultazione());
    }
    EXPECT_EQ(s(ListaImpostazioni::suffissi().elimina), "BElimininaNumerazione");
}

TEST_F(ListaImpostazioniTest, DefaultListHoldsAnEmptyEntryAndTheEntriesAndSelectsTheStoredDefault)
{
    const struct
    {
        const char* nome;
        Descrizione descrizione;
        const char* preparazione;
        const char* impostazione;
        std::string attese;
        // -1 means no entry is selected: either the stored default is missing from the list, or
        // the list is empty.
        int selezionata;
    } casi[] = {
        {"seeded payment methods, stored default", ListaImpostazioni::pagamenti(), "",
         "MODPAGAMENTO = 'Contanti'", s(kSeiModalita), 2},
        {"stored default no longer listed", ListaImpostazioni::pagamenti(), "", "MODPAGAMENTO = 'Bonifico'",
         s(kSeiModalita), -1},
        {"no stored default picks the empty entry", ListaImpostazioni::pagamenti(), "", "MODPAGAMENTO = NULL",
         s(kSeiModalita), 0},
        {"empty table: no entries at all", ListaImpostazioni::pagamenti(), "DELETE FROM TPAGAMENTI",
         "MODPAGAMENTO = NULL", "", -1},
        {"empty suffix table", ListaImpostazioni::suffissi(), "", "SUFFISSINUM = NULL", "", -1},
        {"one suffix", ListaImpostazioni::suffissi(), "INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('/B')",
         "SUFFISSINUM = '/B'", "[] [/B]", 1},
        {"suffixes in order", ListaImpostazioni::suffissi(),
         "INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('B'); INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('A')",
         "SUFFISSINUM = 'B'", "[] [A] [B]", 2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Suffixes are cleared before every row, but payment rows rely on the seeded table. The
        // fourth row empties TPAGAMENTI for good, which only the suffix rows after it can
        // tolerate.
        ASSERT_TRUE(SqlDiretto::esegui(dm->Database, QStringLiteral("DELETE FROM TSUFFISSI")));
        // An empty preparation string means there is nothing to run.
        if (*c.preparazione) {
            ASSERT_TRUE(SqlDiretto::esegui(dm->Database, QString::fromUtf8(c.preparazione)));
        }
        ASSERT_TRUE(SqlDiretto::impostazioni(*dm, QString::fromUtf8(c.impostazione)));
        apri(c.descrizione);
        EXPECT_EQ(voci(*predefinito()), c.attese);
        EXPECT_EQ(predefinito()->currentIndex(), c.selezionata);
        // Filling the list writes nothing into the settings row.
        EXPECT_EQ(dm->TOpzioni.state(), db::Dataset::State::Browse);
        lista.reset();
    }
}

TEST_F(ListaImpostazioniTest, PickingAnEntryWritesItsTextIntoTheSettingsRowWithoutStoringIt)
{
    ASSERT_TRUE(SqlDiretto::impostazioni(*dm, QStringLiteral("MODPAGAMENTO = 'Contanti'")));
    apri(ListaImpostazioni::pagamenti());
    predefinito()->setFocus();
    // Key_Down on the focused combo moves from 'Contanti', at index 2, to 'Contrassegno', at index
    // 3.
    QTest::keyClick(predefinito(), Qt::Key_Down);
    EXPECT_EQ(s(predefinito()->currentText()), "Contrassegno");
    // The choice is written into TOpzioni, which goes into Edit, while the database keeps the old
    // default until the window saves.
    EXPECT_EQ(s(dm->TOpzioni.value(d.campoPredefinito).toString()), "Contrassegno");
    EXPECT_EQ(dm->TOpzioni.state(), db::Dataset::State::Edit);
    EXPECT_EQ(s(predefinitoSalvato().toString()), "Contanti") << "the window stores it when it saves";

    // The empty entry, chosen as the accessibility bus would set it, means no default.
    predefinito()->setCurrentIndex(0);
    // Index 0 is the empty entry, and it is written as null rather than as an empty string.
    EXPECT_TRUE(dm->TOpzioni.value(d.campoPredefinito).isNull());
}

TEST_F(ListaImpostazioniTest, AggiungiShortensTheGridAndConfermaStoresTheEntryKeepingTheChosenDefault)
{
    ASSERT_TRUE(SqlDiretto::impostazioni(*dm, QStringLiteral("MODPAGAMENTO = 'Rimessa Diretta'")));
    apri(ListaImpostazioni::pagamenti());
    // The stored default is 'Rimessa Diretta', but the combo is moved to 'Contanti'. After
    // Conferma the refilled combo must keep this choice rather than go back to the stored one.
    predefinito()->setCurrentIndex(predefinito()->findText(QStringLiteral("Contanti")));

    premi(d.aggiungi);
    EXPECT_TRUE(inInserimento());
    EXPECT_TRUE(testo()->text().isEmpty());
    scrivi(QStringLiteral("Bonifico bancario"));
    premi(d.conferma);

    EXPECT_TRUE(inConsultazione());
    EXPECT_EQ(quante(QStringLiteral("Bonifico bancario")), 1);
    // The new entry sorts between the empty entry and 'Carta di Credito'.
    EXPECT_EQ(voci(*predefinito()), "[] [Bonifico bancario] [Carta di Credito] [Contanti] [Contrassegno] "
                                    "[Ri.Ba. 30/60gg] [Ri.Ba. 60/90gg] [Rimessa Diretta]");
    EXPECT_EQ(s(predefinito()->currentText()), "Contanti");
    // The grid shows the new entry where it was appended, at the end, until the list is opened again.
    EXPECT_EQ(lista->elenco().recordIndex(), lista->elenco().count() - 1);
    EXPECT_EQ(s(lista->elenco().value(QStringLiteral("DESCRIZIONE")).toString()), "Bonifico bancario");
    EXPECT_TRUE(dialogs.shown().isEmpty()) << s(dialogs.shown().join(QLatin1Char('\n')));
}

TEST_F(ListaImpostazioniTest, EmptyPaymentMethodIsStoredAsNull)
{
    apri(ListaImpostazioni::pagamenti());
    premi(d.aggiungi);
    // Conferma with nothing typed stores a row whose DESCRIZIONE is null, not an empty string.
    premi(d.conferma);
    EXPECT_TRUE(inConsultazione());
    EXPECT_EQ(leggi(QStringLiteral("SELECT COUNT(*) FROM TPAGAMENTI WHERE DESCRIZIONE IS NULL")).toInt(), 1);
}

TEST_F(ListaImpostazioniTest, ModificaRenamesTheEntryButNotTheStoredDefault)
{
    ASSERT_TRUE(SqlDiretto::impostazioni(*dm, QStringLiteral("MODPAGAMENTO = 'Contanti'")));
    apri(ListaImpostazioni::pagamenti());
    seleziona(QStringLiteral("Contanti"));
    // Selecting a row copies its description into the edit box even while browsing.
    EXPECT_EQ(s(testo()->text()), "Contanti");

    premi(d.modifica);
    EXPECT_TRUE(inInserimento());
    EXPECT_EQ(s(testo()->text()), "Contanti");
    scrivi(QStringLiteral("Contanti alla consegna"));
    premi(d.conferma);

    EXPECT_TRUE(inConsultazione());
    EXPECT_EQ(quante(QStringLiteral("Contanti")), 0);
    EXPECT_EQ(quante(QStringLiteral("Contanti alla consegna")), 1);
    EXPECT_EQ(righe(), 6);
    // After the rename no entry matches the default held in the settings row, so the combo selects
    // nothing. Neither the row nor the stored value changes.
    EXPECT_EQ(predefinito()->currentIndex(), -1) << "the renamed entry is no longer the default";
    EXPECT_EQ(s(dm->TOpzioni.value(d.campoPredefinito).toString()), "Contanti");
    EXPECT_EQ(s(predefinitoSalvato().toString()), "Contanti");
}

TEST_F(ListaImpostazioniTest, EliminaAsksAndDeletesTheDefaultWhichTheSettingsRowKeeps)
{
    ASSERT_TRUE(SqlDiretto::impostazioni(*dm, QStringLiteral("MODPAGAMENTO = 'Contanti'")));
    apri(ListaImpostazioni::pagamenti());
    seleziona(QStringLiteral("Contanti"));
    // Yes is queued before Elimina is pressed. The question text names the kind of list and the
    // entry.
    dialogs.queueAnswer(Answer::Yes);
    premi(d.elimina);

    EXPECT_EQ(dialogs.questions(), QStringList{QStringLiteral("Eliminare la modalità: Contanti?")});
    EXPECT_EQ(quante(QStringLiteral("Contanti")), 0);
    EXPECT_EQ(righe(), 5);
    // The settings row still holds the deleted default, so the refilled combo finds no match and
    // selects nothing.
    EXPECT_EQ(predefinito()->currentIndex(), -1);
    EXPECT_EQ(predefinito()->findText(QStringLiteral("Contanti")), -1);
    EXPECT_EQ(s(dm->TOpzioni.value(d.campoPredefinito).toString()), "Contanti");
    EXPECT_EQ(s(predefinitoSalvato().toString()), "Contanti");
}

TEST_F(ListaImpostazioniTest, EliminaAnsweredNoChangesNothingButRefillsTheDefaultList)
{
    aggiungiSuffisso(QStringLiteral("/A"));
    apri(ListaImpostazioni::suffissi());
    // This choice in the combo must survive the refill that Elimina performs.
    predefinito()->setCurrentIndex(predefinito()->findText(QStringLiteral("/A")));
    aggiungiSuffisso(QStringLiteral("/B")); // by another program: only a refill shows it

    dialogs.queueAnswer(Answer::No);
    // No row was chosen with seleziona, so Elimina acts on the row the list opened on, '/A', the
    // only row it was filled with.
    premi(d.elimina);

    EXPECT_EQ(dialogs.questions(), QStringList{QStringLiteral("Eliminare il suffisso: /A?")});
    EXPECT_EQ(righe(), 2);
    EXPECT_EQ(voci(*predefinito()), "[] [/A] [/B]");
    EXPECT_EQ(s(predefinito()->currentText()), "/A");
}

TEST_F(ListaImpostazioniTest, ModificaAndEliminaOnAnEmptyListDoNothing)
{
    apri(ListaImpostazioni::suffissi());
    // On an empty suffix table there is no row to edit or delete, so neither button enters editing
    // or shows anything.
    premi(d.modifica);
    premi(d.elimina);
    EXPECT_TRUE(inConsultazione());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << s(dialogs.shown().join(QLatin1Char('\n')));
}

TEST_F(ListaImpostazioniTest, DuplicateSuffixIsRefusedThenCorrectedAndConfirmed)
{
    aggiungiSuffisso(QStringLiteral("/A"));
    apri(ListaImpostazioni::suffissi());
    premi(d.aggiungi);
    scrivi(QStringLiteral("/A"));
    // The table refuses a second '/A'. The engine's message, which contains UNIQUE, is shown as an
    // error, and the entry stays open with its text so it can be corrected.
    premi(d.conferma);

    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors().first().contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive))
        << s(dialogs.errors().first());
    EXPECT_TRUE(inInserimento()) << "the refused entry stays open";
    EXPECT_EQ(s(testo()->text()), "/A");

    // Correcting the text and confirming again posts the pending row with no further error.
    scrivi(QStringLiteral("/B"));
    premi(d.conferma);
    EXPECT_TRUE(inConsultazione());
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_EQ(quante(QStringLiteral("/A")), 1);
    EXPECT_EQ(quante(QStringLiteral("/B")), 1);
    EXPECT_EQ(voci(*predefinito()), "[] [/A] [/B]");
}

TEST_F(ListaImpostazioniTest, DuplicateSuffixAbandonedLeavesNothingStoredAndTheGridUsable)
{
    const struct
    {
        const char* come;
        bool tasto;
    } casi[] = {{"Annulla", false}, {"Escape in the edit box", true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.come);
        ASSERT_TRUE(SqlDiretto::esegui(dm->Database, QStringLiteral("DELETE FROM TSUFFISSI")));
        aggiungiSuffisso(QStringLiteral("/A"));
        apri(ListaImpostazioni::suffissi());
        // The settings window closes on Escape; the entry being typed must see the key first.
        bool finestraChiusa = false;
        // A WindowKeys on the list reacts to Escape as the settings window does. finestraChiusa
        // records whether that Escape got through to it.
        auto* tasti = new ui::WindowKeys(lista.get());
        tasti->add(Qt::Key_Escape, [&] { finestraChiusa = true; });

        premi(d.aggiungi);
        scrivi(QStringLiteral("/A"));
        premi(d.conferma);
        ASSERT_EQ(dialogs.errors().size(), 1);
        // The errors are cleared so the checks below see only what leaving the entry shows.
        dialogs.clear();

        // Both ways of leaving must cancel the refused row. The dataset goes back to Browse with
        // one row in it and in the table, the focus returns to the grid, and the Escape never
        // reaches the window.
        if (c.tasto)
            QTest::keyClick(testo(), Qt::Key_Escape);
        else
            premi(d.annulla);

        EXPECT_TRUE(inConsultazione());
        EXPECT_FALSE(finestraChiusa);
        EXPECT_EQ(lista->elenco().state(), db::Dataset::State::Browse);
        EXPECT_EQ(lista->elenco().count(), 1);
        EXPECT_EQ(righe(), 1);
        EXPECT_EQ(QApplication::focusWidget(), griglia());

        // Once the entry is gone, Escape is the window's again.
        QTest::keyClick(griglia(), Qt::Key_Escape);
        // With no entry open, the same key reaches the window.
        EXPECT_TRUE(finestraChiusa);
        lista.reset();
    }
}

TEST_F(ListaImpostazioniTest, PendingEntryIsPostedWithTheValuesItHoldsOrDropped)
{
    apri(ListaImpostazioni::pagamenti());

    // Only "Conferma" takes the text of the edit box.
    premi(d.aggiungi);
    scrivi(QStringLiteral("Assegno"));
    // salvaInSospeso posts the pending row with the values it holds. The typed 'Assegno' never
    // reached that row, so the seventh row has a null description.
    lista->salvaInSospeso();
    EXPECT_TRUE(inConsultazione());
    EXPECT_EQ(righe(), 7);
    EXPECT_EQ(quante(QStringLiteral("Assegno")), 0);
    EXPECT_EQ(leggi(QStringLiteral("SELECT COUNT(*) FROM TPAGAMENTI WHERE DESCRIZIONE IS NULL")).toInt(), 1);

    premi(d.aggiungi);
    scrivi(QStringLiteral("Assegno"));
    // annullaInSospeso drops the new row, leaving seven rows both in the table and in the dataset.
    lista->annullaInSospeso();
    EXPECT_TRUE(inConsultazione());
    EXPECT_EQ(righe(), 7);
    EXPECT_EQ(lista->elenco().count(), 7);

    // Nothing pending: both do nothing.
    lista->salvaInSospeso();
    lista->annullaInSospeso();
    // With no entry open, both calls change nothing.
    EXPECT_EQ(righe(), 7);
}

TEST_F(ListaImpostazioniTest, ListButtonsLeaveAnEntryBeingTypedAlone)
{
    apri(ListaImpostazioni::pagamenti());
    premi(d.aggiungi);
    scrivi(QStringLiteral("Assegno"));
    // Aggiungi, Modifica and Elimina stay visible and enabled while an entry is typed, as premi
    // asserts. Yet pressing each in turn must leave the editing state and the typed text
    // untouched.
    for (const QString& nome : {d.aggiungi, d.modifica, d.elimina}) {
        SCOPED_TRACE(s(nome));
        premi(nome);
        EXPECT_TRUE(inInserimento());
        EXPECT_EQ(s(testo()->text()), "Assegno");
    }
    // Six rows are stored and seven are in the dataset: the appended row waits until Conferma
    // posts it with 'Assegno'.
    EXPECT_EQ(righe(), 6);
    EXPECT_EQ(lista->elenco().count(), 7) << "one new row, still pending";
    premi(d.conferma);
    EXPECT_EQ(quante(QStringLiteral("Assegno")), 1);
}

TEST_F(ListaImpostazioniTest, EditBoxFollowsTheCurrentRowAndTakesNoMoreThanTheColumn)
{
    for (const Descrizione& descrizione : kListe) {
        SCOPED_TRACE(s(descrizione.tabella));
        apri(descrizione);
        // The edit box's maxLength must equal the column length recorded in each description.
        EXPECT_EQ(testo()->maxLength(), descrizione.lunghezza);
        lista.reset();
    }
    aggiungiSuffisso(QStringLiteral("/A"));
    aggiungiSuffisso(QStringLiteral("/B"));
    apri(ListaImpostazioni::suffissi());
    griglia()->setFocus();
    // Key_Down in the grid moves the current row from '/A' to '/B', and the edit box follows it.
    QTest::keyClick(griglia(), Qt::Key_Down);
    EXPECT_EQ(s(testo()->text()), "/B");
}
