/*
 * Drives the invoice editor window (TFFattura) through the EditorFattura fixture with simulated
 * keys, clicks and typed text, then checks its widgets, its header dataset (documento) and lines
 * dataset (righe), and the rows written to TFATTURE and TDETTFATTURE. Each test opens a window
 * with apri, passing a document kind and, for a stored document, its key, and finds controls by
 * object name. Questions the editor asks are answered by queueing an answer on dialogs() before
 * the action that triggers them; shown(), questions() and errors() then record what appeared. Data
 * is prepared with esegui, impostazioni and documento and read back with conta and letto. Tests
 * that leave the window modified queue No before closing, so the closing question is answered and
 * nothing is written.
 */
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include "db/Dataset.h"
#include "db/Query.h"
#include "ui/DBGrid.h"
#include "ui/DateEdit.h"

#include "app/TipiDocumento.h"

#include "documents/EditorFattura.h"
#include "documents/NuovoRnd.h"

// ---------------------------------------------------------------------------------------------------------
// Opening a new document

TEST_F(EditorFattura, NewDocumentTakesItsCaptionsNumberAndDefaultsFromTheSettingsForEachKind)
{
    // The suffix B must be in TSUFFISSI so the suffix combo can show it as the current entry once
    // the settings name it as the default suffix.
    ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('B')")));
    // Defaults every new document must show: VAT, rivalsa, ritenuta and trattenuta rates, payment
    // method, suffix, and one note per kind, NOTE_DOC0 to NOTE_DOC4, matched to tipo 0 to 4 in the
    // table below.
    ASSERT_TRUE(impostazioni(QStringLiteral(
        "IVAPREDEFINITA = '10', ALIQUOTARIVALSA = 2, RITENUTAACCONTOPERCENTUALE = 23, "
        "RITENUTAACCONTOSUIMPONIBILE = 50, TRATTENUTAPERCENTUALE = 13.5, TRATTENUTASUIMPONIBILE = 75, "
        "RITENUTAACCONTOPREDDOC = 1, TRATTENUTAPREDDOC = 0, MODPAGAMENTO = 'Contrassegno', SUFFISSINUM = 'B', "
        "NOTE_DOC0 = 'nota fattura', NOTE_DOC1 = 'nota proforma', NOTE_DOC2 = 'nota ricevuta', "
        "NOTE_DOC3 = 'nota preventivo', NOTE_DOC4 = 'nota credito'")));
    // Series of their own: the receipts with suffix B already reach 4; other suffixes and kinds do not count.
    documento(4, QDate::currentDate(), TipiDocumento::Ricevuta, QStringLiteral("B"));
    // Same kind, but no suffix: its number 9 must not raise the number proposed for the B series.
    documento(9, QDate::currentDate(), TipiDocumento::Ricevuta, QString());
    // Another kind with another suffix: invoice number 7 in series A leaves new invoices with
    // suffix B at 1.
    documento(7, QDate::currentDate(), TipiDocumento::Fattura, QStringLiteral("A"));

    // One row per document kind in TipiDocumento order. Only the receipt (tipo 2) expects 5, one
    // past the receipt with suffix B already at 4; every other kind has no document in its B
    // series and starts at 1.
    const struct
    {
        int tipo;
        const char* titolo;
        bool generaVisibile;
        const char* saldato;
        const char* note;
        int numero;
    } casi[] = {
        {0, "Nuova Fattura", false, "Saldato", "nota fattura", 1},
        {1, "Nuovo Fattura Proforma", true, "Saldato", "nota proforma", 1},
        {2, "Nuova Ricevuta Fiscale", false, "Saldato", "nota ricevuta", 5},
        {3, "Nuovo Preventivo", true, "Accettato", "nota preventivo", 1},
        {4, "Nuova Nota di credito", false, "Saldato", "nota credito", 1},
    };
    // Keeps the table in step with the number of kinds, so adding a kind without adding a row here
    // fails the test.
    ASSERT_EQ(std::size(casi), size_t(TipiDocumento::kNumeroTipi));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.titolo);
        // Opened without a key, the window starts a new document of this kind.
        TFFattura& w = apri(c.tipo);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.titolo));

        // BGenera exists for every kind but is visible only for the proforma and the quote;
        // SavingANewDocumentWritesRowAndLinesAndThenClosesWithoutAsking checks that it becomes
        // enabled after the first save.
        auto* genera = pulsante("BGenera");
        ASSERT_NE(genera, nullptr);
        EXPECT_EQ(genera->isVisibleTo(&w), c.generaVisibile);
        if (c.generaVisibile) {
            EXPECT_FALSE(genera->isEnabled()) << "enabled only after the first save";
            EXPECT_EQ(genera->text(), QStringLiteral("Genera Fattura"));
        }
        auto* saldato = controllo<QCheckBox>("CBSaldato");
        ASSERT_NE(saldato, nullptr);
        // The paid box is captioned Accettato for the quote and Saldato for every other kind, and
        // always starts cleared.
        EXPECT_EQ(saldato->text(), QString::fromUtf8(c.saldato));
        EXPECT_FALSE(saldato->isChecked());

        auto* numero = controllo<QLineEdit>("ENumero");
        auto* suffisso = controllo<QComboBox>("CBSuffisso");
        auto* data = controllo<ui::DateEdit>("EData");
        auto* note = controllo<QPlainTextEdit>("MNote");
        auto* pagamento = controllo<QComboBox>("CBModPagamento");
        auto* iva = controllo<QComboBox>("CBImpostaPerc");
        auto* rivalsaPerc = controllo<QComboBox>("CBRivalsaPerc");
        auto* ritenutaPerc = controllo<QComboBox>("CBRitenutaPerc");
        auto* ritenutaSul = controllo<QComboBox>("CBRitenutaSul");
        auto* ritenuta = controllo<QCheckBox>("CBRitenuta");
        auto* trattenuta = controllo<QCheckBox>("CBTrattenuta");
        auto* rivalsa = controllo<QCheckBox>("CBRivalsa");
        auto* spese = controllo<QCheckBox>("CBSpeseAnticipate");
        auto* legge = controllo<QComboBox>("CBLeggeEsenzione");
        auto* netti = controllo<QCheckBox>("CBPrezziNetti");
        // All fifteen controls must exist before any text is read; the ASSERT inside the loop ends
        // the whole test at the first missing one.
        for (QWidget* x : std::initializer_list<QWidget*>{numero, suffisso, data, note, pagamento, iva, rivalsaPerc,
                                                           ritenutaPerc, ritenutaSul, ritenuta, trattenuta, rivalsa,
                                                           spese, legge, netti})
            ASSERT_NE(x, nullptr);

        EXPECT_EQ(numero->text(), QString::number(c.numero));
        EXPECT_EQ(suffisso->currentText(), QStringLiteral("B"));
        EXPECT_EQ(data->date(), QDate::currentDate());
        EXPECT_EQ(note->toPlainText(), QString::fromUtf8(c.note));
        EXPECT_EQ(pagamento->currentText(), QStringLiteral("Contrassegno"));
        EXPECT_EQ(iva->currentText(), QStringLiteral("10"));
        EXPECT_EQ(rivalsaPerc->currentText(), QStringLiteral("2"));
        EXPECT_EQ(ritenutaPerc->currentText(), QStringLiteral("23"));
        EXPECT_EQ(ritenutaSul->currentText(), QStringLiteral("50"));
        // RITENUTAACCONTOPREDDOC = 1 checks the withholding box by default, while
        // TRATTENUTAPREDDOC = 0 leaves the trattenuta box cleared.
        EXPECT_TRUE(ritenuta->isChecked());
        EXPECT_FALSE(trattenuta->isChecked());
        EXPECT_FALSE(rivalsa->isChecked());
        EXPECT_FALSE(spese->isChecked());
        // The exemption law box stays disabled while the advance expenses box is cleared;
        // TaxOptionsAloneDoNotMarkTheDocumentModified shows it enabling and disabling with that
        // box.
        EXPECT_FALSE(legge->isEnabled());
        EXPECT_FALSE(netti->isChecked());

        // The trattenuta rate and base are checked on the dataset: 13.5 and 75 come straight from
        // TRATTENUTAPERCENTUALE and TRATTENUTASUIMPONIBILE in the settings.
        db::Dataset& doc = w.documento();
        EXPECT_EQ(doc.value(QStringLiteral("TIPODOC")).toInt(), c.tipo);
        EXPECT_EQ(doc.value(QStringLiteral("SUFFISSO")).toString(), QStringLiteral("B"));
        EXPECT_EQ(doc.value(QStringLiteral("TRATTENUTPERC")).toDouble(), 13.5);
        EXPECT_EQ(doc.value(QStringLiteral("TRATTENUTASUL")).toDouble(), 75.0);
        // Flags and amounts must start at 0, not NULL; isNull is tested apart because a NULL would
        // also convert to 0.0 and pass the second check.
        for (const char* zero : {"SALDATO", "RIVALSACK", "SPESEANTICIPATECK", "TRATTENUTACK", "IMPONIBILE",
                                 "IMPORTO", "IMPORTOTOTALE"}) {
            SCOPED_TRACE(zero);
            EXPECT_FALSE(doc.value(QString::fromLatin1(zero)).isNull());
            EXPECT_EQ(doc.value(QString::fromLatin1(zero)).toDouble(), 0.0);
        }
        // The key is ten digits, a literal 0, then one to three digits, the shape
        // ANewKeyAlreadyUsedByADocumentOrByLinesIsDrawnAgain builds from its ten-digit prefix, a
        // '0' and the drawn number.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{10}0\\d{1,3}$")).match(rnd()).hasMatch()) << rnd().toStdString();
        EXPECT_EQ(w.righe().count(), 0);
        EXPECT_FALSE(modificato());

        // Nothing was changed: closing asks nothing and leaves no trace.
        const QString chiave = rnd();
        // The key was taken before close() so the query below looks for this window's document
        // after the window is gone.
        w.close();
        EXPECT_FALSE(w.isVisible());
        // No row with that key means an unchanged new document is discarded on close, not stored.
        EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE RND = '%1'").arg(chiave)), 0);
    }
    // Checked once after the loop: opening and closing all five kinds showed no message or
    // question at all.
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorFattura, ProfessionModeNamesTheInvoiceParcella)
{
    // TIPODOC = 1 in the settings switches invoice and proforma captions to the Parcella wording;
    // the receipt keeps its own.
    ASSERT_TRUE(impostazioni(QStringLiteral("TIPODOC = 1")));
    const struct
    {
        int tipo;
        const char* titolo;
    } casi[] = {
        {0, "Nuova Parcella"},
        {1, "Nuovo Preannuncio di Parcella"},
        {2, "Nuova Ricevuta Fiscale"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.titolo);
        TFFattura& w = apri(c.tipo);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.titolo));
        // NomeTipoCorrente holds the caption from its second word on: section(' ', 1) turns "Nuovo
        // Preannuncio di Parcella" into "Preannuncio di Parcella".
        EXPECT_EQ(stato().NomeTipoCorrente, QString::fromUtf8(c.titolo).section(QLatin1Char(' '), 1));
        ASSERT_NE(pulsante("BGenera"), nullptr);
        EXPECT_EQ(pulsante("BGenera")->text(), QStringLiteral("Genera Parcella"));
        w.close();
    }
}

TEST_F(EditorFattura, CaptionsOfRivalsaAndEnasarcoFollowTheWordingSettings)
{
    // Custom words for both captions, used only when the matching wording flag selects them.
    ASSERT_TRUE(
        impostazioni(QStringLiteral("RIVALSAPERSONALIZZATA = 'Cassa', TRATTENUTAPERSONALIZZATA = 'Fondo'")));
    // The flags are tried as 1, 0, NULL and 2; only 1 takes the custom words, and every other
    // value, NULL and 2 included, falls back to the fixed captions.
    const struct
    {
        const char* dicitura;
        const char* rivalsa;
        const char* trattenuta;
    } casi[] = {
        {.dicitura = "1", .rivalsa = "Cassa %", .trattenuta = "Fondo %"},
        {.dicitura = "0", .rivalsa = "Rivalsa %", .trattenuta = "Enasarco %"},
        {.dicitura = "NULL", .rivalsa = "Rivalsa %", .trattenuta = "Enasarco %"},
        {.dicitura = "2", .rivalsa = "Rivalsa %", .trattenuta = "Enasarco %"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dicitura);
        // %1 is inserted without quotes, so the case "NULL" writes an SQL NULL rather than the
        // text NULL.
        ASSERT_TRUE(impostazioni(QStringLiteral("RIVALSA_DICITURA = %1, TRATTENUTA_DICITURA = %1")
                                     .arg(QString::fromLatin1(c.dicitura))));
        // The settings are written before apri so that the window opened here reads this case's
        // wording.
        apri(0);
        ASSERT_NE(controllo<QCheckBox>("CBRivalsa"), nullptr);
        ASSERT_NE(controllo<QCheckBox>("CBTrattenuta"), nullptr);
        EXPECT_EQ(controllo<QCheckBox>("CBRivalsa")->text(), QString::fromLatin1(c.rivalsa));
        EXPECT_EQ(controllo<QCheckBox>("CBTrattenuta")->text(), QString::fromLatin1(c.trattenuta));
    }
}

TEST_F(EditorFattura, ExistingDocumentOpensInEditingWithItsLinesAndGenerateEnabled)
{
    // documento stores a proforma numbered 3 and returns its key; opening with that key edits the
    // stored document instead of starting a new one.
    const QString chiave = documento(3, QDate(2013, 3, 5), TipiDocumento::Proforma);
    TFFattura& w = apri(TipiDocumento::Proforma, chiave);
    // With a key the caption begins with Modifica instead of Nuovo or Nuova, followed by the
    // kind's name.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Modifica Fattura Proforma"));
    ASSERT_NE(pulsante("BGenera"), nullptr);
    EXPECT_TRUE(pulsante("BGenera")->isVisibleTo(&w));
    // Unlike a new document, a stored proforma can generate at once, since it already has a saved
    // row.
    EXPECT_TRUE(pulsante("BGenera")->isEnabled());
    EXPECT_EQ(testo("ENumero"), QStringLiteral("3"));
    ASSERT_NE(controllo<ui::DateEdit>("EData"), nullptr);
    EXPECT_EQ(controllo<ui::DateEdit>("EData")->date(), QDate(2013, 3, 5));
    // The customer name and the single line Consulenza come from the rows documento wrote for this
    // key.
    EXPECT_EQ(testo("CBIntestario"), QStringLiteral("Bianchi Snc"));
    ASSERT_EQ(w.righe().count(), 1);
    EXPECT_EQ(w.righe().value(QStringLiteral("DESCRIZIONE")).toString(), QStringLiteral("Consulenza"));
    // The header is put straight into Edit state, yet loading it does not set the modified flag.
    EXPECT_EQ(w.documento().state(), db::Dataset::State::Edit);
    EXPECT_FALSE(modificato());
    w.close();
    EXPECT_FALSE(w.isVisible());
}

// ---------------------------------------------------------------------------------------------------------
// Suffix and payment lists

TEST_F(EditorFattura, WithoutSuffixesTheListIsEmptyAndTheSettingsSuffixIsKept)
{
    // The settings name suffix X, which is not in an empty TSUFFISSI.
    ASSERT_TRUE(impostazioni(QStringLiteral("SUFFISSINUM = 'X'")));
    apri(0);
    auto* suffisso = controllo<QComboBox>("CBSuffisso");
    ASSERT_NE(suffisso, nullptr);
    // An empty table gives a combo with no entries, not even a blank one, while the dataset still
    // takes X from the settings.
    EXPECT_EQ(suffisso->count(), 0);
    EXPECT_EQ(editor().documento().value(QStringLiteral("SUFFISSO")).toString(), QStringLiteral("X"));
}

TEST_F(EditorFattura, SuffixListStartsBlankThenSortedAndPickingOneProposesTheNextNumberOfItsSeries)
{
    // Inserted out of order, so the expected list proves the combo sorts them.
    ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('B');\n"
                                      "INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('A');\n"
                                      "INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('C');")));
    // Series A already reaches 3, so choosing A must propose 4, while the no-suffix series has
    // nothing yet and proposes 1.
    documento(3, QDate::currentDate(), 0, QStringLiteral("A"));
    apri(0);
    auto* suffisso = controllo<QComboBox>("CBSuffisso");
    auto* numero = controllo<QLineEdit>("ENumero");
    ASSERT_NE(suffisso, nullptr);
    ASSERT_NE(numero, nullptr);
    // A blank first entry lets a document have no suffix; it is selected at open, giving number 1.
    EXPECT_EQ(voci(*suffisso), (QStringList{"", "A", "B", "C"}));
    EXPECT_EQ(suffisso->currentIndex(), 0);
    EXPECT_EQ(numero->text(), QStringLiteral("1"));
    EXPECT_FALSE(modificato());

    // Down on a focused, closed combo moves to the next entry the way a user would, without
    // opening the popup.
    suffisso->setFocus();
    QTest::keyClick(suffisso, Qt::Key_Down);
    EXPECT_EQ(suffisso->currentText(), QStringLiteral("A"));
    EXPECT_EQ(editor().documento().value(QStringLiteral("SUFFISSO")).toString(), QStringLiteral("A"));
    EXPECT_EQ(numero->text(), QStringLiteral("4"));
    // Choosing a suffix writes SUFFISSO and a new number, so the document now counts as changed.
    EXPECT_TRUE(modificato());

    // Back to the blank entry: an empty suffix is stored and the no-suffix series proposes 1
    // again.
    QTest::keyClick(suffisso, Qt::Key_Up);
    EXPECT_EQ(editor().documento().value(QStringLiteral("SUFFISSO")).toString(), QString());
    EXPECT_EQ(numero->text(), QStringLiteral("1"));

    // The document is modified, so closing asks DomandaChiusura; No discards the changes.
    dialogs().queueAnswer(Answer::No);
    editor().close();
    EXPECT_EQ(dialogs().questions(), QStringList{DomandaChiusura});
}

TEST_F(EditorFattura, PickingAnotherSuffixInAnExistingDocumentProposesANewNumber)
{
    // Series A reaches 6 in the stored data; the opened document is number 2 without a suffix.
    ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('A')")));
    documento(6, QDate(2013, 4, 1), 0, QStringLiteral("A"));
    const QString chiave = documento(2, QDate(2013, 5, 1));
    apri(0, chiave);
    auto* suffisso = controllo<QComboBox>("CBSuffisso");
    ASSERT_NE(suffisso, nullptr);
    EXPECT_EQ(suffisso->currentText(), QString());
    suffisso->setFocus();
    // Even a stored document gets a new number when its suffix changes: moving to A proposes 7,
    // one past A's 6.
    QTest::keyClick(suffisso, Qt::Key_Down);
    EXPECT_EQ(testo("ENumero"), QStringLiteral("7"));
    EXPECT_TRUE(modificato());
    dialogs().queueAnswer(Answer::No);
    editor().close();
    // Answering No on close keeps the stored number 2, because the proposal existed only in the
    // window.
    EXPECT_EQ(letto(QStringLiteral("SELECT NUMERO FROM TFATTURE WHERE RND = '%1'").arg(chiave)).toInt(), 2);
}

TEST_F(EditorFattura, PaymentListOfANewDocumentIsSortedWithTheSettingsMethodSelected)
{
    // The other six methods are already in TPAGAMENTI, so the list shows seven methods, sorted,
    // after a blank entry.
    ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TPAGAMENTI (DESCRIZIONE) VALUES ('Bonifico')")));
    ASSERT_TRUE(impostazioni(QStringLiteral("MODPAGAMENTO = 'Contanti'")));
    apri(0);
    auto* pagamento = controllo<QComboBox>("CBModPagamento");
    ASSERT_NE(pagamento, nullptr);
    EXPECT_EQ(voci(*pagamento), (QStringList{"", "Bonifico", "Carta di Credito", "Contanti", "Contrassegno",
                                             "Ri.Ba. 30/60gg", "Ri.Ba. 60/90gg", "Rimessa Diretta"}));
    EXPECT_EQ(pagamento->currentText(), QStringLiteral("Contanti"));
    // The settings method is both selected in the combo and stored in MOD_PAGAMENTO of the new
    // document.
    EXPECT_EQ(editor().documento().value(QStringLiteral("MOD_PAGAMENTO")).toString(), QStringLiteral("Contanti"));
}

TEST_F(EditorFattura, WithoutPaymentMethodsTheListIsEmptyAndTypedTextIsTaken)
{
    // With TPAGAMENTI empty the combo gets no entries at all, not even the blank one, yet it stays
    // editable.
    ASSERT_TRUE(esegui(QStringLiteral("DELETE FROM TPAGAMENTI")));
    apri(0);
    auto* pagamento = controllo<QComboBox>("CBModPagamento");
    ASSERT_NE(pagamento, nullptr);
    EXPECT_EQ(pagamento->count(), 0);
    // Typing goes through the combo's line edit; the text is stored as typed and marks the
    // document changed.
    digita(pagamento->lineEdit(), QStringLiteral("Bonifico"));
    EXPECT_EQ(editor().documento().value(QStringLiteral("MOD_PAGAMENTO")).toString(), QStringLiteral("Bonifico"));
    EXPECT_TRUE(modificato());
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(EditorFattura, ExistingDocumentKeepsADeletedPaymentMethodSortedAmongTheOthers)
{
    // The stored method is not in TPAGAMENTI. Opening the document adds it to the list at its
    // sorted place, between Ri.Ba. 60/90gg and Rimessa Diretta, without any warning.
    const QString chiave =
        documento(1, QDate(2013, 5, 1), 0, QString(), QStringLiteral("Ri.Ba. all'incasso"));
    apri(0, chiave);
    auto* pagamento = controllo<QComboBox>("CBModPagamento");
    ASSERT_NE(pagamento, nullptr);
    EXPECT_EQ(voci(*pagamento), (QStringList{"", "Carta di Credito", "Contanti", "Contrassegno", "Ri.Ba. 30/60gg",
                                             "Ri.Ba. 60/90gg", "Ri.Ba. all'incasso", "Rimessa Diretta"}));
    EXPECT_EQ(pagamento->currentText(), QStringLiteral("Ri.Ba. all'incasso"));
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------------------------------------------------
// Customer box

TEST_F(EditorFattura, ChoosingACustomerCopiesItsDataAndClearingTheBoxKeepsThem)
{
    // Gives the second customer a full address so that every copied field can be checked one by
    // one.
    ASSERT_TRUE(esegui(QStringLiteral("UPDATE TCLIENTI SET INDIRIZZO = 'Corso Italia 5', PROVINCIA = 'MI', "
                                      "CAP = '20100', PIVA = '09876543210', CFISCALE = 'VRDLGU80A01F205X' "
                                      "WHERE RAGIONE_SOCIALE = 'Verdi Spa'")));
    apri(0);
    auto* box = controllo<QComboBox>("CBIntestario");
    ASSERT_NE(box, nullptr);
    // The customer combo has no blank entry, unlike the suffix and payment combos.
    EXPECT_EQ(voci(*box), (QStringList{"Rossi Srl", "Verdi Spa"}));
    db::Dataset& doc = editor().documento();

    // Picking from the list (Down in the closed box) takes the first customer over.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), QStringLiteral("Rossi Srl"));
    // The customer's id, m_rossi, is stored in ID_CLIENTE along with the name and city copied from
    // its record.
    EXPECT_EQ(doc.value(QStringLiteral("ID_CLIENTE")).toInt(), m_rossi);
    EXPECT_EQ(doc.value(QStringLiteral("RAGIONE_SOCIALE")).toString(), QStringLiteral("Rossi Srl"));
    EXPECT_EQ(doc.value(QStringLiteral("CITTA")).toString(), QStringLiteral("Roma"));
    EXPECT_TRUE(modificato());

    // Typing another customer's name takes that one over.
    stato().Modificato = false;
    // The modified flag was reset just before, so the check below proves this second choice marks
    // the document changed by itself.
    scegliCliente(QStringLiteral("Verdi Spa"));
    // Every field copied from the second customer; the same list is read again after the box is
    // cleared.
    const struct
    {
        const char* campo;
        const char* valore;
    } attesi[] = {
        {"RAGIONE_SOCIALE", "Verdi Spa"}, {"INDIRIZZO", "Corso Italia 5"}, {"CITTA", "Milano"},
        {"PROVINCIA", "MI"},              {"CAP", "20100"},                {"PIVA", "09876543210"},
        {"CFISCALE", "VRDLGU80A01F205X"},
    };
    for (const auto& a : attesi) {
        SCOPED_TRACE(a.campo);
        EXPECT_EQ(doc.value(QString::fromLatin1(a.campo)).toString(), QString::fromUtf8(a.valore));
    }
    EXPECT_EQ(doc.value(QStringLiteral("ID_CLIENTE")).toInt(), m_verdi);
    EXPECT_TRUE(modificato());

    // Emptying the box drops only the link in ID_CLIENTE; the copied name and address stay in the
    // document.
    digita(box->lineEdit(), QString());
    EXPECT_TRUE(box->currentText().isEmpty());
    EXPECT_TRUE(doc.value(QStringLiteral("ID_CLIENTE")).isNull());
    for (const auto& a : attesi) {
        SCOPED_TRACE(a.campo);
        EXPECT_EQ(doc.value(QString::fromLatin1(a.campo)).toString(), QString::fromUtf8(a.valore));
    }
    // Clearing the customer raises no message; the missing customer is reported only at save time.
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

// ---------------------------------------------------------------------------------------------------------
// Checks before saving

TEST_F(EditorFattura, MissingFieldsAreRefusedOneAtATimeWithTheFocusOnTheField)
{
    apri(0);
    auto* numero = controllo<QLineEdit>("ENumero");
    auto* data = controllo<ui::DateEdit>("EData");
    auto* box = controllo<QComboBox>("CBIntestario");
    auto* pagine = controllo<QTabWidget>("PCDocumento");
    ASSERT_NE(numero, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(pagine, nullptr);
    ASSERT_NE(griglia(), nullptr);
    ASSERT_NE(pulsante("BSalva"), nullptr);

    // Number and date are emptied; the date mask then shows only its separators.
    digita(numero, QString());
    digita(data, QString());
    EXPECT_EQ(data->maskedText(), QStringLiteral("  /  /    "));
    // Another page is brought forward so the final check proves that the failed line check moves
    // the lines page to the front.
    pagine->setCurrentIndex(1);

    // Steps in the order the save checks them. Each save shows only the first failing message,
    // moves focus to its field and writes nothing; correggi then fixes that field so the next save
    // stops at the following check, with the date typed as ddMMyyyy digits into the mask.
    const struct
    {
        const QString& messaggio;
        QWidget* fuoco;
        std::function<void()> correggi;
    } passi[] = {
        {MsgNumero, numero, [&] { digita(numero, QStringLiteral("5")); }},
        {MsgData, data, [&] { digita(data, QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))); }},
        {MsgIntestatario, box, [&] { scegliCliente(QStringLiteral("Rossi Srl")); }},
        {MsgDettaglio, griglia(), [&] { aggiungiArticolo(); }},
    };
    for (const auto& p : passi) {
        SCOPED_TRACE(p.messaggio.toStdString());
        // Cleared each step so shown() holds only the message of this save.
        dialogs().clear();
        clic("BSalva");
        EXPECT_EQ(dialogs().shown(), QStringList{p.messaggio});
        EXPECT_TRUE(haFuoco(p.fuoco)) << nomeFuoco().toStdString();
        EXPECT_TRUE(editor().isVisible());
        EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0);
        p.correggi();
    }
    EXPECT_EQ(pagine->currentWidget(), controllo<QWidget>("TSRighe")) << "the lines page comes to the front";

    // With every field fixed the save passes without a message and stores number 5, the value
    // typed at the first step.
    dialogs().clear();
    clic("BSalva");
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(letto(QStringLiteral("SELECT NUMERO FROM TFATTURE WHERE RND = '%1'").arg(rnd())).toInt(), 5);
}

TEST_F(EditorFattura, ANumberAlreadyUsedAsksAndSavesNothingWhateverTheAnswer)
{
    // Number 1 of the no-suffix series already exists, so each new complete invoice below proposes
    // 2.
    documento(1, QDate::currentDate());
    const struct
    {
        const char* nome;
        Answer risposta;
        const char* numeroDopo;
    } casi[] = {
        {"Yes proposes the next number", Answer::Yes, "2"},
        {"No changes nothing", Answer::No, "1"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        dialogs().clear();
        nuovaFatturaCompleta();
        auto* numero = controllo<QLineEdit>("ENumero");
        ASSERT_NE(numero, nullptr);
        EXPECT_EQ(numero->text(), QStringLiteral("2"));
        // Typing 1 again makes the number collide with the stored document.
        digita(numero, QStringLiteral("1"));

        // The answer is queued before the click because the question comes up during the save.
        dialogs().queueAnswer(c.risposta);
        clic("BSalva");
        EXPECT_EQ(dialogs().shown(), QStringList{DomandaNumero});
        // Yes puts the next free number, 2, in the field and in the dataset; No leaves 1. Either
        // way the save stops, so both tables still hold only the prepared document and its line.
        EXPECT_EQ(numero->text(), QString::fromLatin1(c.numeroDopo));
        EXPECT_EQ(editor().documento().value(QStringLiteral("NUMERO")).toInt(), QString::fromLatin1(c.numeroDopo).toInt());
        EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 1) << "nothing saved";
        EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE")), 1);
        EXPECT_TRUE(modificato());
        // The window is still modified, so closing asks again and No discards it.
        dialogs().queueAnswer(Answer::No);
        editor().close();
    }

    // After Yes the proposed number is free, and the next save writes it.
    dialogs().clear();
    nuovaFatturaCompleta();
    digita(controllo<QLineEdit>("ENumero"), QStringLiteral("1"));
    dialogs().queueAnswer(Answer::Yes);
    // The first click asks and, answered Yes, proposes 2 without saving; the second click finds 2
    // free and saves without asking, so exactly one question appears.
    clic("BSalva");
    clic("BSalva");
    EXPECT_EQ(dialogs().shown(), QStringList{DomandaNumero});
    EXPECT_EQ(letto(QStringLiteral("SELECT NUMERO FROM TFATTURE WHERE RND = '%1'").arg(rnd())).toInt(), 2);
}

TEST_F(EditorFattura, ADateOutsideItsNeighboursIsRefusedWithTheFocusOnTheNumber)
{
    // The neighbours of a new number 2 are number 1 and number 3, and its date must lie between
    // their dates.
    documento(1, QDate(2013, 3, 10));
    documento(3, QDate(2013, 3, 20));
    nuovaFatturaCompleta();
    auto* numero = controllo<QLineEdit>("ENumero");
    auto* data = controllo<ui::DateEdit>("EData");
    ASSERT_NE(numero, nullptr);
    ASSERT_NE(data, nullptr);
    digita(numero, QStringLiteral("2"));
    digita(data, QStringLiteral("21032013"));
    // Typed as ddMMyyyy, the digits give the day after number 3's date, which is out of order.
    ASSERT_EQ(data->date(), QDate(2013, 3, 21));

    clic("BSalva");
    // The refusal shows MsgProgressione, puts focus on the number rather than the date, and leaves
    // only the two prepared rows.
    EXPECT_EQ(dialogs().shown(), QStringList{MsgProgressione});
    EXPECT_TRUE(haFuoco(numero)) << nomeFuoco().toStdString();
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 2);

    // The last day before the next number is still in order.
    dialogs().clear();
    // The same date as number 3 is accepted, so the upper bound includes the next number's own
    // date.
    digita(data, QStringLiteral("20032013"));
    clic("BSalva");
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(letto(QStringLiteral("SELECT DATA FROM TFATTURE WHERE RND = '%1'").arg(rnd())).toDate(),
              QDate(2013, 3, 20));
}

TEST_F(EditorFattura, SavingAnUnchangedExistingDocumentRunsNoNumberingCheck)
{
    // A number used twice and a date out of order, as an older program could leave them; such an archive
    // has no series index until the user corrects the number.
    ASSERT_TRUE(esegui(QStringLiteral("DROP INDEX TFATTURE_SERIE")));
    documento(1, QDate(2013, 3, 20));
    documento(2, QDate(2013, 3, 25));
    // The opened document is number 2 dated before number 1, and shares number 2 with another row.
    const QString chiave = documento(2, QDate(2013, 3, 10));
    apri(0, chiave);
    // Retyping the same number leaves it unchanged, so the save runs neither the duplicate nor the
    // date order check.
    digita(controllo<QLineEdit>("ENumero"), QStringLiteral("2"));
    auto* note = controllo<QPlainTextEdit>("MNote");
    ASSERT_NE(note, nullptr);
    note->setFocus();
    // Only the notes change; they are stored, and the modified flag is cleared after the save.
    QTest::keyClicks(note, QStringLiteral("rivista"));
    clic("BSalva");
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(letto(QStringLiteral("SELECT NOTE FROM TFATTURE WHERE RND = '%1'").arg(chiave)).toString(),
              QStringLiteral("rivista"));
    EXPECT_FALSE(modificato());
}

TEST_F(EditorFattura, ABadVatRateStopsTheSaveWithTheConversionError)
{
    nuovaFatturaCompleta();
    // Only digits can be typed in the VAT box, so a bad rate can only come from the data.
    editor().documento().setValue(QStringLiteral("IMPOSTAPERC"), QStringLiteral("abc"));
    ASSERT_NE(controllo<QLineEdit>("ENumero"), nullptr);
    controllo<QLineEdit>("ENumero")->setFocus();
    // F10 saves; the save recalculates first, and converting 'abc' fails during that
    // recalculation.
    QTest::keyClick(&editor(), Qt::Key_F10);
    // The failure is reported through errors() with the conversion message, and the save goes no
    // further.
    EXPECT_EQ(dialogs().errors(), QStringList{QStringLiteral("'abc' non è un valore numerico valido.")});
    EXPECT_EQ(dialogs().shown().size(), 1) << "no check runs after the failed recalculation";
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0);
    EXPECT_TRUE(editor().isVisible());
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(EditorFattura, TheVatBoxTakesOnlyDigitsFromTheKeyboard)
{
    apri(0);
    auto* iva = controllo<QComboBox>("CBImpostaPerc");
    ASSERT_NE(iva, nullptr);
    // Letters, the comma and the percent sign are dropped; only 1 and 0 reach the box, giving 10.
    digita(iva->lineEdit(), QStringLiteral("a1,b0%"));
    EXPECT_EQ(iva->currentText(), QStringLiteral("10"));
    EXPECT_EQ(editor().documento().value(QStringLiteral("IMPOSTAPERC")).toString(), QStringLiteral("10"));
}

TEST_F(EditorFattura, TaxOptionsAloneDoNotMarkTheDocumentModified)
{
    apri(0);
    auto* rivalsa = controllo<QCheckBox>("CBRivalsa");
    auto* spese = controllo<QCheckBox>("CBSpeseAnticipate");
    auto* legge = controllo<QComboBox>("CBLeggeEsenzione");
    auto* rivalsaPerc = controllo<QComboBox>("CBRivalsaPerc");
    auto* iva = controllo<QComboBox>("CBImpostaPerc");
    for (QWidget* x : std::initializer_list<QWidget*>{rivalsa, spese, legge, rivalsaPerc, iva})
        ASSERT_NE(x, nullptr);
    // Clicks at x 5 and half the height of the box, so the click lands on the check box and
    // toggles it.
    auto spunta = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2)); };

    spunta(rivalsa);
    spunta(spese);
    EXPECT_TRUE(legge->isEnabled()) << "the legal reference goes with the advance expenses";
    digita(legge->lineEdit(), QStringLiteral("Art. 10 D.p.r. 633/72"));
    digita(rivalsaPerc->lineEdit(), QStringLiteral("4"));
    digita(iva->lineEdit(), QStringLiteral("10"));

    db::Dataset& doc = editor().documento();
    EXPECT_EQ(doc.value(QStringLiteral("RIVALSACK")).toInt(), 1);
    EXPECT_EQ(doc.value(QStringLiteral("SPESEANTICIPATECK")).toInt(), 1);
    EXPECT_EQ(doc.value(QStringLiteral("LEGGEESENZIONE")).toString(), QStringLiteral("Art. 10 D.p.r. 633/72"));
    EXPECT_EQ(doc.value(QStringLiteral("RIVALSAPERC")).toInt(), 4);
    EXPECT_EQ(doc.value(QStringLiteral("IMPOSTAPERC")).toString(), QStringLiteral("10"));
    // Every value above reached the dataset, yet none of them set the modified flag.
    EXPECT_FALSE(modificato());

    // Clearing advance expenses disables the law box and empties its text.
    spunta(spese);
    EXPECT_FALSE(legge->isEnabled());
    EXPECT_TRUE(legge->currentText().isEmpty());

    // The document is unmodified, so closing asks nothing.
    editor().close();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------------------------------------------------
// Saving and closing

TEST_F(EditorFattura, SavingANewDocumentWritesRowAndLinesAndThenClosesWithoutAsking)
{
    ASSERT_TRUE(impostazioni(QStringLiteral("MODPAGAMENTO = 'Contanti'")));
    // One row per kind. The credit note (tipo 4) stores a taxable amount of -100 for the same
    // article of 100, and only the proforma and the quote have a generate button to check.
    const struct
    {
        int tipo;
        double imponibile;
        bool genera;
    } casi[] = {
        {0, 100, false}, {1, 100, true}, {2, 100, false}, {3, 100, true}, {4, -100, false},
    };
    ASSERT_EQ(std::size(casi), size_t(TipiDocumento::kNumeroTipi));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.tipo);
        // nuovaFatturaCompleta(c.tipo) opens a new document of this kind filled enough to pass
        // every save check.
        nuovaFatturaCompleta(c.tipo);
        const QString chiave = rnd();
        // F10 saves, as the button does.
        ASSERT_NE(controllo<QLineEdit>("ENumero"), nullptr);
        controllo<QLineEdit>("ENumero")->setFocus();
        QTest::keyClick(&editor(), Qt::Key_F10);
        EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(modificato());
        EXPECT_TRUE(editor().isVisible()) << "the window stays open after a save";
        EXPECT_TRUE(editor().windowTitle().startsWith(QStringLiteral("Nuov"))) << "the caption keeps its word";
        if (c.genera) {
            ASSERT_NE(pulsante("BGenera"), nullptr);
            EXPECT_TRUE(pulsante("BGenera")->isEnabled());
        }

        // A transaction of its own reads the stored row; it is rolled back because it only reads.
        db::Transaction tr(dm().Database);
        tr.start();
        db::Query q(tr, QStringLiteral("SELECT NUMERO, DATA, SUFFISSO, TIPODOC, ID_CLIENTE, RAGIONE_SOCIALE, "
                                       "MOD_PAGAMENTO, IMPONIBILE, IMPOSTAPERC FROM TFATTURE WHERE RND = :RND"));
        q.setParam(QStringLiteral("RND"), chiave);
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(QStringLiteral("NUMERO")).toInt(), 1);
        EXPECT_EQ(q.value(QStringLiteral("DATA")).toDate(), QDate::currentDate());
        EXPECT_FALSE(q.value(QStringLiteral("SUFFISSO")).isNull()) << "the document keeps empty texts";
        EXPECT_EQ(q.value(QStringLiteral("SUFFISSO")).toString(), QString());
        EXPECT_EQ(q.value(QStringLiteral("TIPODOC")).toInt(), c.tipo);
        EXPECT_EQ(q.value(QStringLiteral("ID_CLIENTE")).toInt(), m_rossi);
        EXPECT_EQ(q.value(QStringLiteral("RAGIONE_SOCIALE")).toString(), QStringLiteral("Rossi Srl"));
        EXPECT_EQ(q.value(QStringLiteral("MOD_PAGAMENTO")).toString(), QStringLiteral("Contanti"));
        // Exact comparison is fine here: 100 and -100 are represented exactly as doubles.
        EXPECT_EQ(q.value(QStringLiteral("IMPONIBILE")).toDouble(), c.imponibile);
        EXPECT_FALSE(q.next()) << "one row";
        tr.rollback();
        // The line keeps IMPORTO 100 even in the credit note; only the header's taxable amount is
        // negated.
        EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '%1' AND ID_ARTICOLO = %2 AND IMPORTO = 100")
                            .arg(chiave)
                            .arg(m_articolo)),
                  1);

        editor().close();
        EXPECT_FALSE(editor().isVisible());
        EXPECT_TRUE(dm().TFatture.locate(QStringLiteral("RND"), chiave)) << "the shared list was read again";
    }
    EXPECT_TRUE(dialogs().questions().isEmpty());
    // Five saved documents, one per kind, each numbered 1: every kind has a series of its own.
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), TipiDocumento::kNumeroTipi);
}

TEST_F(EditorFattura, SavingAgainUpdatesTheRowAndItsLines)
{
    // The first save leaves the window open, so the second save below works on the same document
    // and key.
    nuovaFatturaCompleta();
    clic("BSalva");
    const QString chiave = rnd();
    // A second line of 50 brings the taxable amount to 100 + 50 = 150.
    aggiungiArticolo(50);
    auto* note = controllo<QPlainTextEdit>("MNote");
    ASSERT_NE(note, nullptr);
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("seconda"));
    clic("BSalva");
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 1);
    // One header row with two lines under the same key: the second save updated the row rather
    // than inserting another.
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(chiave)), 2);
    EXPECT_EQ(letto(QStringLiteral("SELECT IMPONIBILE FROM TFATTURE WHERE RND = '%1'").arg(chiave)).toDouble(), 150.0);
    EXPECT_EQ(letto(QStringLiteral("SELECT NOTE FROM TFATTURE WHERE RND = '%1'").arg(chiave)).toString(),
              QStringLiteral("seconda"));
}

TEST_F(EditorFattura, ClosingWithoutSavingLeavesNoTrace)
{
    // Ways to close: close() and Escape ask DomandaChiusura and get No, while the Annulla button
    // and the F9 key discard without asking.
    const struct
    {
        const char* nome;
        std::function<void()> chiudi;
        bool chiede;
    } casi[] = {
        {"close, answer No",
         [this] {
             dialogs().queueAnswer(Answer::No);
             editor().close();
         },
         true},
        {"Escape, answer No",
         [this] {
             dialogs().queueAnswer(Answer::No);
             QTest::keyClick(controllo<QLineEdit>("ENumero"), Qt::Key_Escape);
         },
         true},
        {"Annulla (F9) button", [this] { clic("BAnnulla"); }, false},
        {"F9 key", [this] { QTest::keyClick(controllo<QLineEdit>("ENumero"), Qt::Key_F9); }, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        dialogs().clear();
        nuovaFatturaCompleta();
        ASSERT_NE(controllo<QLineEdit>("ENumero"), nullptr);
        // Focus goes to a field so the keys sent by the Escape and F9 cases reach the window.
        controllo<QLineEdit>("ENumero")->setFocus();
        ASSERT_TRUE(modificato());
        c.chiudi();
        EXPECT_FALSE(editor().isVisible());
        EXPECT_EQ(dialogs().questions(), c.chiede ? QStringList{DomandaChiusura} : QStringList{});
        // None of the four ways stores the header or its lines.
        EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0);
        EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE")), 0);
    }
}

TEST_F(EditorFattura, AnsweringYesOnClosingSavesAndClosesOnlyWhenTheChecksPass)
{
    nuovaFatturaCompleta();
    auto* box = controllo<QComboBox>("CBIntestario");
    ASSERT_NE(box, nullptr);
    // An empty customer makes the save triggered by Yes fail on MsgIntestatario.
    digita(box->lineEdit(), QString());

    dialogs().queueAnswer(Answer::Yes);
    editor().close();
    // Yes on closing runs the save; its check fails, so both messages appear and the window stays
    // open.
    EXPECT_EQ(dialogs().shown(), (QStringList{DomandaChiusura, MsgIntestatario}));
    EXPECT_TRUE(editor().isVisible());

    dialogs().clear();
    scegliCliente(QStringLiteral("Verdi Spa"));
    dialogs().queueAnswer(Answer::Yes);
    editor().close();
    // With a customer chosen the same Yes saves and closes, showing nothing beyond the closing
    // question.
    EXPECT_EQ(dialogs().shown(), QStringList{DomandaChiusura});
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(letto(QStringLiteral("SELECT RAGIONE_SOCIALE FROM TFATTURE")).toString(), QStringLiteral("Verdi Spa"));
}

TEST_F(EditorFattura, ClosingWhileABoxHoldsTypedTextShowsNoError)
{
    // In each case text is typed into a combo, which keeps focus while F9 or Escape closes the
    // window; no error may be reported and nothing is stored.
    const struct
    {
        const char* nome;
        const char* box;
        const char* testo;
        std::function<void()> chiudi;
    } casi[] = {
        {"VAT rate, then F9", "CBImpostaPerc", "10",
         [this] { QTest::keyClick(controllo<QComboBox>("CBImpostaPerc")->lineEdit(), Qt::Key_F9); }},
        {"customer, then Escape and No", "CBIntestario", "Verdi Spa",
         [this] {
             dialogs().queueAnswer(Answer::No);
             QTest::keyClick(controllo<QComboBox>("CBIntestario")->lineEdit(), Qt::Key_Escape);
         }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        dialogs().clear();
        nuovaFatturaCompleta();
        auto* box = controllo<QComboBox>(c.box);
        ASSERT_NE(box, nullptr);
        digita(box->lineEdit(), QString::fromUtf8(c.testo));
        ASSERT_TRUE(haFuoco(box));
        c.chiudi();
        EXPECT_FALSE(editor().isVisible());
        EXPECT_TRUE(dialogs().errors().isEmpty()) << dialogs().errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0);
    }
}

TEST_F(EditorFattura, EscapeAfterANoteAsksAndCancelKeepsTheWindowWithTheNote)
{
    apri(0);
    auto* note = controllo<QPlainTextEdit>("MNote");
    ASSERT_NE(note, nullptr);
    ASSERT_NE(controllo<QTabWidget>("PCDocumento"), nullptr);
    controllo<QTabWidget>("PCDocumento")->setCurrentIndex(1);
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Consegna urgente"));
    EXPECT_TRUE(modificato());

    // Cancel on the closing question keeps the window, the typed note in both widget and dataset,
    // and the modified flag.
    dialogs().queueAnswer(Answer::Cancel);
    QTest::keyClick(note, Qt::Key_Escape);
    EXPECT_EQ(dialogs().questions(), QStringList{DomandaChiusura});
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Consegna urgente"));
    EXPECT_EQ(editor().documento().value(QStringLiteral("NOTE")).toString(), QStringLiteral("Consegna urgente"));
    EXPECT_TRUE(modificato());
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0);

    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(EditorFattura, DeletingEveryLineOfASavedDocumentIsRefused)
{
    const QString chiave = documento(1, QDate(2013, 5, 1));
    apri(0, chiave);
    ASSERT_EQ(editor().righe().count(), 1);
    // Deleting the only line is accepted in the window with no message; the empty document is
    // refused later, at save time, with MsgDettaglio.
    clic("BEliminaRiga");
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(editor().righe().locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Consulenza")));
    EXPECT_TRUE(haFuoco(griglia())) << nomeFuoco().toStdString();
    EXPECT_TRUE(modificato());
    EXPECT_EQ(testo("EImponibile"), QStringLiteral("0,00")) << "recalculated after the delete";

    clic("BSalva");
    EXPECT_EQ(dialogs().shown(), QStringList{MsgDettaglio});
    // The stored line survives both the refused save and the No on closing.
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(chiave)), 1);

    dialogs().queueAnswer(Answer::No);
    editor().close();
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(chiave)), 1);
}

TEST_F(EditorFattura, AFailingLineWriteLeavesTheDatabaseAsItWasAndTheWindowWithItsChanges)
{
    // A trigger that raises an exception on every insert into TDETTFATTURE makes writing any line
    // fail.
    ASSERT_TRUE(esegui(QStringLiteral("CREATE EXCEPTION E_RIGA_RIFIUTATA 'riga rifiutata';\n"
                                      "SET TERM ^ ;\n"
                                      "CREATE TRIGGER TDETTFATTURE_RIFIUTA FOR TDETTFATTURE ACTIVE BEFORE INSERT "
                                      "POSITION 5 AS BEGIN EXCEPTION E_RIGA_RIFIUTATA; END^\n"
                                      "SET TERM ; ^\n")));
    nuovaFatturaCompleta();
    clic("BSalva");
    // Exactly one error is shown, carrying the text of the trigger's exception.
    ASSERT_EQ(dialogs().errors().size(), 1);
    EXPECT_TRUE(dialogs().errors().first().contains(QStringLiteral("riga rifiutata")))
        << dialogs().errors().first().toStdString();
    // No header row either: the header is undone together with the failed lines.
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0) << "the row goes with its lines";
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE")), 0);
    EXPECT_TRUE(editor().isVisible());
    EXPECT_TRUE(modificato());
    // The window keeps its line, its customer and its modified flag, so the user can simply save
    // again.
    EXPECT_EQ(editor().righe().count(), 1);
    EXPECT_EQ(testo("CBIntestario"), QStringLiteral("Rossi Srl"));

    // With the trigger and exception dropped, the same window saves under the same key as number
    // 1.
    ASSERT_TRUE(esegui(QStringLiteral("DROP TRIGGER TDETTFATTURE_RIFIUTA;\nDROP EXCEPTION E_RIGA_RIFIUTATA;")));
    dialogs().clear();
    clic("BSalva");
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE RND = '%1' AND NUMERO = 1").arg(rnd())), 1);
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 1);
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(rnd())), 1);
    EXPECT_FALSE(modificato());
}

TEST_F(EditorFattura, ANewKeyAlreadyUsedByADocumentOrByLinesIsDrawnAgain)
{
    const QString secondi = QStringLiteral("1360000000");
    // A key is the prefix, a '0' and the drawn number: chiave(5) is 136000000005.
    auto chiave = [&](int estratto) { return secondi + QLatin1Char('0') + QString::number(estratto); };
    // The key for draw 5 is taken by a document row, the key for draw 17 only by line rows.
    ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TFATTURE (RND, NUMERO) VALUES ('%1', 1);\n"
                                      "INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE) VALUES ('%2', 'x');")
                           .arg(chiave(5), chiave(17))));
    QList<int> estrazioni = {5, 17, 170};
    // NuovoRnd gets a fixed prefix value and a fixed list of draws; it must reject 5 and 17 and
    // accept 170.
    const QString nuova = NuovoRnd(dm().TSDatabase, [&] { return secondi.toLongLong(); },
                                   [&] { return estrazioni.takeFirst(); });
    // 1360000000, then 0, then 170; the empty list shows all three draws were used.
    EXPECT_EQ(nuova, QStringLiteral("13600000000170"));
    EXPECT_TRUE(estrazioni.isEmpty());
}

// ---------------------------------------------------------------------------------------------------------
// Lines

// A stored line shows the code its article has in the list, whatever the line itself kept, and a line of no
// article (or of one deleted since) shows none; a code changed in the list shows once the list is read again.
TEST_F(EditorFattura, StoredLinesShowTheCodesOfTheirArticles)
{
    const int secondo = articolo(QStringLiteral("ART2"), QStringLiteral("Manutenzione"), 50);
    const QString rnd = documento(1, QDate(2026, 3, 5));
    // Replaces the lines with four cases: the second article's id with a stored code VECCHIO, no
    // article, the first article's id (m_articolo), and the id 99999, expected to match no
    // article.
    ASSERT_TRUE(esegui(QStringLiteral("DELETE FROM TDETTFATTURE WHERE RND_FATTURA = '%1';\n"
                                      "INSERT INTO TDETTFATTURE (RND_FATTURA, ID_ARTICOLO, CODICE, DESCRIZIONE, QTA, "
                                      "IMPORTO) VALUES ('%1', %2, 'VECCHIO', 'a', 1, 1);\n"
                                      "INSERT INTO TDETTFATTURE (RND_FATTURA, ID_ARTICOLO, DESCRIZIONE, QTA, IMPORTO) "
                                      "VALUES ('%1', NULL, 'b', 1, 1);\n"
                                      "INSERT INTO TDETTFATTURE (RND_FATTURA, ID_ARTICOLO, DESCRIZIONE, QTA, IMPORTO) "
                                      "VALUES ('%1', %3, 'c', 1, 1);\n"
                                      "INSERT INTO TDETTFATTURE (RND_FATTURA, ID_ARTICOLO, DESCRIZIONE, QTA, IMPORTO) "
                                      "VALUES ('%1', 99999, 'd', 1, 1);")
                           .arg(rnd, QString::number(secondo), QString::number(m_articolo))));
    apri(0, rnd);
    // Expected lookup codes in line order; an empty QVariant means the code column shows nothing.
    const QVariantList attesi = {QStringLiteral("ART2"), QVariant(), QStringLiteral("ART1"), QVariant()};
    ASSERT_EQ(editor().righe().count(), attesi.size());
    for (int i = 0; i < attesi.size(); ++i)
        EXPECT_EQ(riga(i, "lkp_codice"), attesi[i]) << i;

    // The code changes only in TARTICOLI; reopening the document shows ART2B on the first line.
    ASSERT_TRUE(esegui(QStringLiteral("UPDATE TARTICOLI SET CODICE = 'ART2B' WHERE ID = %1").arg(secondo)));
    apri(0, rnd);
    EXPECT_EQ(riga(0, "lkp_codice"), QVariant(QStringLiteral("ART2B")));
}

TEST_F(EditorFattura, AnArticleTakesItsPriceAsTaxableOrAsNetPrice)
{
    // The article's price 100 with a rate that turns 100 into 122. In normal mode 100 is the
    // taxable IMPORTO and the net is 122; with net prices 100 is the net and IMPORTO is 100 / 1.22
    // = 81.9672, kept to four decimals.
    const struct
    {
        const char* nome;
        bool netti;
        double importo;
        double netto;
    } casi[] = {
        {"normal mode", false, 100, 122},
        {"net prices", true, 81.9672, 100},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri(0);
        auto* netti = controllo<QCheckBox>("CBPrezziNetti");
        ASSERT_NE(netti, nullptr);
        if (c.netti)
            QTest::mouseClick(netti, Qt::LeftButton, {}, QPoint(5, netti->height() / 2));
        ASSERT_EQ(netti->isChecked(), c.netti);

        aggiungiArticolo();
        db::Dataset& righe = editor().righe();
        ASSERT_EQ(righe.count(), 1);
        EXPECT_EQ(righe.value(QStringLiteral("IMPORTO")).toDouble(), c.importo);
        EXPECT_EQ(righe.value(QStringLiteral("IMPORTO_NETTO")).toDouble(), c.netto);
        EXPECT_EQ(righe.value(QStringLiteral("ID_ARTICOLO")).toInt(), m_articolo);
        EXPECT_EQ(righe.value(QStringLiteral("QTA")).toDouble(), 1.0);
        EXPECT_EQ(righe.value(QStringLiteral("RND_FATTURA")).toString(), rnd());

        // The same through the code column of the grid.
        clic("BAggiungiRiga");
        ASSERT_EQ(righe.count(), 2);
        // Typing the code in column 0 of a new line fills the article's id, code, description and
        // both prices, as adding the article did.
        scriviCella(1, 0, QStringLiteral("ART1"));
        EXPECT_EQ(riga(1, "ID_ARTICOLO").toInt(), m_articolo);
        EXPECT_EQ(riga(1, "CODICE").toString(), QStringLiteral("ART1"));
        EXPECT_EQ(riga(1, "DESCRIZIONE").toString(), QStringLiteral("Consulenza tecnica"));
        EXPECT_EQ(riga(1, "IMPORTO").toDouble(), c.importo);
        EXPECT_EQ(riga(1, "IMPORTO_NETTO").toDouble(), c.netto);
        EXPECT_EQ(griglia()->model()->index(1, 0).data().toString(), QStringLiteral("ART1"));

        dialogs().queueAnswer(Answer::No);
        editor().close();
    }
    EXPECT_TRUE(dialogs().errors().isEmpty()) << dialogs().errors().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorFattura, ATypedPriceConvertsTheOtherPriceAndTextIsRefused)
{
    const QString nonNumero = QStringLiteral("'abc' non è un valore numerico valido.");
    // In normal mode a typed 50 gives a net of 50 × 1.22 = 61; in net mode a typed 122 gives 122 /
    // 1.22 = 100. A comma marks decimals and a dot groups thousands, so 1.234,50 is 1234.5 with
    // net 1506.09. Text is refused with the conversion error and leaves 0, and in net mode the
    // cell then shows nothing.
    const struct
    {
        const char* nome;
        bool netti;
        const char* digitato;
        double importo;
        double netto;
        const char* mostrato;
        bool rifiutato;
    } casi[] = {
        {"taxable price typed", false, "50", 50, 61, "€ 50,00", false},
        {"net price typed", true, "122", 100, 122, "€ 122,00", false},
        {"decimal comma", false, "12,50", 12.5, 15.25, "€ 12,50", false},
        {"thousands dot", false, "1.234,50", 1234.5, 1506.09, "€ 1.234,50", false},
        {"net, decimal comma", true, "12,20", 10, 12.2, "€ 12,20", false},
        {"net, thousands dot", true, "1.220,00", 1000, 1220, "€ 1.220,00", false},
        {"text", false, "abc", 0, 0, "€ 0,00", true},
        {"net, text", true, "abc", 0, 0, "", true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        dialogs().clear();
        apri(0);
        auto* netti = controllo<QCheckBox>("CBPrezziNetti");
        ASSERT_NE(netti, nullptr);
        if (c.netti)
            QTest::mouseClick(netti, Qt::LeftButton, {}, QPoint(5, netti->height() / 2));
        clic("BAggiungiRiga");
        // Column 3 takes the price; the net prices box decides whether it is read as the taxable
        // or the net price.
        scriviCella(0, 3, QString::fromLatin1(c.digitato));
        ASSERT_GE(editor().righe().count(), 1);
        // Near-equality, because prices converted through 1.22 are not exact in binary.
        EXPECT_DOUBLE_EQ(riga(0, "IMPORTO").toDouble(), c.importo);
        EXPECT_DOUBLE_EQ(riga(0, "IMPORTO_NETTO").toDouble(), c.netto);
        EXPECT_TRUE(riga(0, "ID_ARTICOLO").isNull());
        EXPECT_EQ(griglia()->model()->index(0, 3).data().toString(), QString::fromUtf8(c.mostrato));
        EXPECT_EQ(dialogs().errors(), c.rifiutato ? QStringList{nonNumero} : QStringList());
        dialogs().queueAnswer(Answer::No);
        editor().close();
    }
}

TEST_F(EditorFattura, ALineAmountIsQuantityTimesPriceNegatedInACreditNote)
{
    const struct
    {
        int tipo;
        double importo;
        const char* testo;
    } casi[] = {
        {TipiDocumento::Fattura, 25, "€ 25,00"},
        {TipiDocumento::NotaCredito, -25, "-€ 25,00"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.tipo);
        apri(c.tipo);
        clic("BAggiungiRiga");
        // Column 2 is the quantity, typed with a decimal comma, and column 3 the price.
        scriviCella(0, 2, QStringLiteral("2,5"));
        scriviCella(0, 3, QStringLiteral("10"));
        ASSERT_GE(editor().righe().count(), 1);
        EXPECT_EQ(riga(0, "QTA").toDouble(), 2.5);
        // CLC_IMPORTO is 2.5 × 10 = 25, negated to -25 in a credit note, and column 4 shows it
        // formatted.
        EXPECT_EQ(riga(0, "CLC_IMPORTO").toDouble(), c.importo);
        EXPECT_EQ(griglia()->model()->index(0, 4).data().toString(), QString::fromUtf8(c.testo));
        dialogs().queueAnswer(Answer::No);
        editor().close();
    }
}

TEST_F(EditorFattura, ClickingIntoTheEmptyLinesGridAddsNoLineAndChangesNothing)
{
    apri(0);
    ASSERT_NE(griglia(), nullptr);
    // The click lands inside the viewport of a grid with no rows.
    QTest::mouseClick(griglia()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(haFuoco(griglia())) << nomeFuoco().toStdString();
    EXPECT_EQ(editor().righe().state(), db::Dataset::State::Browse) << "a line appears only when the user adds one";
    EXPECT_FALSE(modificato());
    editor().close();
    EXPECT_TRUE(dialogs().questions().isEmpty()) << "nothing was changed";
    EXPECT_FALSE(editor().isVisible());
}

TEST_F(EditorFattura, DeleteLineOnAnEmptyGridDoesNothing)
{
    // With no line to delete, the button changes nothing and shows nothing.
    apri(0);
    clic("BEliminaRiga");
    EXPECT_EQ(editor().righe().count(), 0);
    EXPECT_FALSE(modificato());
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorFattura, AddLineRecalculatesFirstThenAppendsALineOfOneAtZero)
{
    apri(0);
    aggiungiArticolo();
    auto* imponibile = controllo<QLineEdit>("EImponibile");
    ASSERT_NE(imponibile, nullptr);
    EXPECT_EQ(imponibile->text(), QStringLiteral("0,00")) << "adding a line does not count it yet";
    stato().Modificato = false;

    // Adding a line recalculates first, so the article line now counts as 100,00; then a second
    // line with quantity 1 and price 0 is appended and selected at column 0, with the grid
    // focused.
    clic("BAggiungiRiga");
    EXPECT_EQ(imponibile->text(), QStringLiteral("100,00"));
    db::Dataset& righe = editor().righe();
    ASSERT_EQ(righe.count(), 2);
    EXPECT_EQ(righe.recordIndex(), 1);
    EXPECT_EQ(righe.value(QStringLiteral("QTA")).toDouble(), 1.0);
    EXPECT_EQ(righe.value(QStringLiteral("IMPORTO")).toDouble(), 0.0);
    EXPECT_FALSE(righe.value(QStringLiteral("IMPORTO")).isNull());
    EXPECT_EQ(righe.value(QStringLiteral("RND_FATTURA")).toString(), rnd());
    EXPECT_TRUE(modificato());
    EXPECT_TRUE(haFuoco(griglia())) << nomeFuoco().toStdString();
    EXPECT_EQ(griglia()->currentIndex().row(), 1);
    EXPECT_EQ(griglia()->currentIndex().column(), 0);
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(EditorFattura, F5RecalculatesTheTotals)
{
    apri(0);
    aggiungiArticolo();
    stato().Modificato = false;
    ASSERT_NE(controllo<QLineEdit>("ENumero"), nullptr);
    controllo<QLineEdit>("ENumero")->setFocus();
    // F5 sent to the number field recalculates: 100 taxable, 22 tax, and 122 for both total and
    // net.
    QTest::keyClick(controllo<QLineEdit>("ENumero"), Qt::Key_F5);
    EXPECT_EQ(testo("EImponibile"), QStringLiteral("100,00"));
    EXPECT_EQ(testo("EImposta"), QStringLiteral("22,00"));
    EXPECT_EQ(testo("ETotale"), QStringLiteral("122,00"));
    EXPECT_EQ(testo("EImportoNetto"), QStringLiteral("122,00"));
    EXPECT_TRUE(modificato()) << "a recalculation that changes a shown amount counts as a change";
    dialogs().queueAnswer(Answer::No);
    editor().close();
}
