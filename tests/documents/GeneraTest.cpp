/*
 * Drives the window that turns a stored document into an invoice, either built directly with
 * preparaGenera or reached through the editor's "Genera" button. For the button path, the fixture
 * replaces the editor's apriGenera and apriGenerato hooks, so the window runs synchronously inside
 * the click and the new invoice opens in a tracked editor. Each test seeds documents through the
 * base fixture and types a date and number with genera(). It then reads the database back with
 * colonna, righeDi and the count helpers, and compares the dialogs recorded by dialogs(). The
 * tests expect the checks in a fixed order: missing or non-numeric number, then a used number with
 * its question, then the date progression. Only after those comes the copy of row and lines, which
 * a failing line insert undoes as a whole.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ui/DateEdit.h"
#include "ui/NumberText.h"

#include "app/TipiDocumento.h"

#include "documents/EditorFattura.h"
#include "documents/UGenera.h"

namespace {

// The confirmation the tests expect after a successful generation, and also after the generated
// invoice is saved again.
const QString MsgCreato = QStringLiteral("Documento creato correttamente.");

//! The columns the copy carries from the source row to the invoice.
const QStringList ColonneCopiate = {
    QStringLiteral("ID_CLIENTE"),
    QStringLiteral("RAGIONE_SOCIALE"),
    QStringLiteral("INDIRIZZO"),
    QStringLiteral("CITTA"),
    QStringLiteral("PROVINCIA"),
    QStringLiteral("CAP"),
    QStringLiteral("PIVA"),
    QStringLiteral("CFISCALE"),
    QStringLiteral("NOTE"),
    QStringLiteral("BANCA"),
    QStringLiteral("MOD_PAGAMENTO"),
    QStringLiteral("IMPONIBILE"),
    QStringLiteral("IMPOSTAPERC"),
    QStringLiteral("IMPOSTA"),
    QStringLiteral("IMPORTO"),
    QStringLiteral("SALDATO"),
    QStringLiteral("RIVALSACK"),
    QStringLiteral("RIVALSAVATOT"),
    QStringLiteral("RIVALSAPERC"),
    QStringLiteral("SPESEANTICIPATECK"),
    QStringLiteral("SPESEANTICIPATE"),
    QStringLiteral("RITENUTAACCCK"),
    QStringLiteral("RITENUTAACCPERC"),
    QStringLiteral("RITENUTAACCSUL"),
    QStringLiteral("RITENUTATOTALE"),
    QStringLiteral("LEGGEESENZIONE"),
    QStringLiteral("IMPORTOTOTALE"),
    QStringLiteral("TRATTENUTACK"),
    QStringLiteral("TRATTENUTPERC"),
    QStringLiteral("TRATTENUTASUL"),
    QStringLiteral("TRATTENUTATOTALE"),
};

//! The amounts a save recalculates.
const QStringList Totali = {
    QStringLiteral("IMPONIBILE"),     QStringLiteral("RIVALSAVATOT"),     QStringLiteral("IMPOSTA"),
    QStringLiteral("RITENUTATOTALE"), QStringLiteral("TRATTENUTATOTALE"), QStringLiteral("IMPORTOTOTALE"),
    QStringLiteral("IMPORTO"),
};

// Dates are built in the current year because the window opens on today and numbering series run
// per calendar year, so seeded documents and the default date share one series.
int annoCorrente()
{
    return QDate::currentDate().year();
}

// Day and month in the current year: giorno(3, 20) is 20 March of this year.
QDate giorno(int mese, int giornoDelMese)
{
    return QDate(annoCorrente(), mese, giornoDelMese);
}

} // namespace

//! The generate window on a fresh database, opened directly on a stored source or through the editor's
//! "Genera" button.
class Genera : public EditorFattura
{
protected:
    // Closes the windows a test left behind before the base fixture tears down.
    void TearDown() override
    {
        // Either pointer may be null when the test never created that window, so null entries are
        // skipped.
        for (QWidget* w : {static_cast<QWidget*>(m_genera.get()), static_cast<QWidget*>(m_generato.get())})
            if (w)
                w->hide();
        // Released before the base teardown, so neither window, both built on the base fixture's
        // dm() and dialogs(), outlives it.
        m_genera.reset();
        m_generato.reset();
        EditorFattura::TearDown();
    }

    //! The window set up for copying \a rnd, shown as its caller shows it.
    TFGenera& apriGenera(const QString& rnd, const QStringList& suffissi = {})
    {
        // A window from an earlier call in the same test is hidden before the assignment below
        // destroys it; loops call this once per case.
        if (m_genera)
            m_genera->hide();
        // A new window per call, so each case starts from the proposal the window computes on
        // opening rather than from the previous case's typing.
        m_genera = std::make_unique<TFGenera>(dm(), dialogs());
        m_genera->preparaGenera(rnd, suffissi);
        m_genera->show();
        // Made active so key clicks and focus checks such as haFuoco act on this window and not on
        // the editor behind it.
        QApplication::setActiveWindow(m_genera.get());
        return *m_genera;
    }

    // Finds a child by object name; Qt returns null when no child of that type and name exists,
    // which callers assert against.
    template <class T> static T* in(QWidget& finestra, const char* nome)
    {
        return finestra.findChild<T*>(QString::fromLatin1(nome));
    }

    //! Types the date and the number into the window and presses its "Genera".
    static void genera(TFGenera& finestra, const QString& numero, const QDate& data = QDate())
    {
        // A failed ASSERT here returns only from this helper, so the calling test continues and
        // reports the failure.
        auto* campoData = in<ui::DateEdit>(finestra, "EData");
        auto* campoNumero = in<QLineEdit>(finestra, "ENumero");
        auto* pulsante = in<QPushButton>(finestra, "BGenera");
        ASSERT_NE(campoData, nullptr);
        ASSERT_NE(campoNumero, nullptr);
        ASSERT_NE(pulsante, nullptr);
        // An invalid date leaves the field as the window proposed it, today on opening; otherwise
        // the date is typed as ddMMyyyy digits and read back, so a mistyped date fails here rather
        // than in a later, less clear check.
        if (data.isValid()) {
            digita(campoData, data.toString(QStringLiteral("ddMMyyyy")));
            ASSERT_EQ(campoData->date(), data);
        }
        digita(campoNumero, numero);
        // The click runs the window's checks and copy synchronously, so its dialogs, visibility
        // and rndGenerato can be read as soon as it returns.
        QTest::mouseClick(pulsante, Qt::LeftButton);
    }

    //! What the editor's "Genera" does with the window: \a passi drive it while it is shown.
    void allaGenerazione(std::function<void(TFGenera&)> passi)
    {
        // Each press of the editor's Genera comes through this hook: it is counted, shown,
        // activated, driven by passi while visible, then hidden, so m_finestreAperte tells whether
        // the editor got as far as opening the window.
        editor().apriGenera = [this, passi](TFGenera& finestra) {
            ++m_finestreAperte;
            finestra.show();
            QApplication::setActiveWindow(&finestra);
            passi(finestra);
            finestra.hide();
        };
        // The new invoice opens in an editor as the main window opens it.
        editor().apriGenerato = [this](const QString& chiave) {
            // The key is kept so colonna and righeDi can read the stored invoice afterwards.
            m_chiaveGenerata = chiave;
            m_generato = std::make_unique<TFFattura>(dm(), dialogs(), stato());
            // Opened as an existing document, loaded by its key as an invoice, not as a new blank
            // one.
            m_generato->NuovoDocumento = false;
            m_generato->preparaDocumento(chiave, TipiDocumento::Fattura);
            m_generato->show();
        };
    }

    QVariant colonna(const QString& rnd, const QString& nome)
    {
        // Only the RND is bound as a parameter; the column name goes into the statement text, so
        // callers pass the fixed names used in this file.
        return SqlDiretto::leggi(dm().Database,
                                 QStringLiteral("SELECT ") + nome +
                                     QStringLiteral(" FROM TFATTURE WHERE RND = :RND"),
                                 {{QStringLiteral("RND"), rnd}});
    }

    // Counts rows with TIPODOC 0, which the tests treat as the invoices; source documents of the
    // other kinds are not counted.
    int fatture() { return conta(QStringLiteral("TFATTURE WHERE TIPODOC = 0")); }
    // Counts the lines of every document, source or copy, so an unchanged total shows that no line
    // was added.
    int righeInArchivio() { return conta(QStringLiteral("TDETTFATTURE")); }

    //! The lines of a document as text, one per line, in the order of their IDs.
    QStringList righeDi(const QString& rnd)
    {
        QStringList risultato;
        db::Transaction tr(dm().Database);
        tr.start();
        // Ordered by ID, so comparing two lists checks the order of the lines as well as their
        // content.
        db::Query q(tr, QStringLiteral("SELECT ID_ARTICOLO, CODICE, DESCRIZIONE, IMPORTO, IMPORTO_NETTO, QTA "
                                       "FROM TDETTFATTURE WHERE RND_FATTURA = :RND ORDER BY ID"));
        q.setParam(QStringLiteral("RND"), rnd);
        q.exec();
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.columnCount(); ++i)
                campi << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            // Columns are joined with '|', giving one comparable string per line.
            risultato << campi.join(QLatin1Char('|'));
        }
        return risultato;
    }

    //! A pro-forma with three lines, Rivalsa, withholding and Enasarco, stored as another program would.
    QString proformaCompleta(int numero, const QDate& data)
    {
        // The key is 7700 followed by the number, 77005 for numero 5, so pro-formas made here get
        // distinct RNDs.
        const QString rnd = QStringLiteral("7700%1").arg(numero);
        // The three lines cover a reference to the fixture's article, a line with no article or
        // code whose IMPORTO 122 differs from its IMPORTO_NETTO 100, and a fractional quantity
        // 0.5, so the copy comparison meets NULLs, differing amounts and decimals; the row carries
        // suffix B and TRATTENUTACK 1.
        EXPECT_TRUE(esegui(
            QStringLiteral(
                "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC, ID_CLIENTE, RAGIONE_SOCIALE, "
                "INDIRIZZO, CITTA, PROVINCIA, CAP, PIVA, CFISCALE, NOTE, BANCA, MOD_PAGAMENTO, IMPONIBILE, "
                "IMPOSTAPERC, IMPOSTA, IMPORTO, SALDATO, RIVALSACK, RIVALSAVATOT, RIVALSAPERC, "
                "SPESEANTICIPATECK, SPESEANTICIPATE, RITENUTAACCCK, RITENUTAACCPERC, RITENUTAACCSUL, "
                "RITENUTATOTALE, LEGGEESENZIONE, IMPORTOTOTALE, TRATTENUTACK, TRATTENUTPERC, TRATTENUTASUL, "
                "TRATTENUTATOTALE) VALUES ('%1', %2, 'B', '%3', 1, %4, 'Rossi Srl', 'Via dell''Orto 3', "
                "'Roma', 'RM', '00100', '01234567890', 'RSSMRA70A01H501U', 'Consegna a marzo', 'Banca "
                "d''Italia', "
                "'Bonifico', 350, '22', 80.08, 308.56, 0, 1, 14, 4, 1, 12.5, 1, 20, 100, 72.8, "
                "'Art. 15 D.p.r. 633/72', 456.58, 1, 8.5, 50, 14.875);\n"
                "INSERT INTO TDETTFATTURE (ID_ARTICOLO, RND_FATTURA, CODICE, DESCRIZIONE, QTA, IMPORTO, "
                "IMPORTO_NETTO) VALUES (%5, '%1', 'ART1', 'Consulenza tecnica', 2, 100, 100);\n"
                "INSERT INTO TDETTFATTURE (ID_ARTICOLO, RND_FATTURA, CODICE, DESCRIZIONE, QTA, IMPORTO, "
                "IMPORTO_NETTO) VALUES (NULL, '%1', NULL, 'Sopralluogo dell''impianto', 1, 122, 100);\n"
                "INSERT INTO TDETTFATTURE (ID_ARTICOLO, RND_FATTURA, CODICE, DESCRIZIONE, QTA, IMPORTO, "
                "IMPORTO_NETTO) VALUES (NULL, '%1', 'X', 'Trasferta', 0.5, 100, 100);")
                .arg(rnd, QString::number(numero), data.toString(QStringLiteral("yyyy-MM-dd")),
                     QString::number(m_rossi), QString::number(m_articolo))));
        return rnd;
    }

    // The window built by apriGenera, replaced on each call.
    std::unique_ptr<TFGenera> m_genera;
    // The editor the apriGenerato hook opens on the generated invoice; null until a generation
    // through the editor succeeds.
    std::unique_ptr<TFFattura> m_generato;
    // Empty until apriGenerato runs, so an empty key means no invoice reached an editor.
    QString m_chiaveGenerata;
    // Number of times the editor's hook opened the generate window.
    int m_finestreAperte = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Opening

TEST_F(Genera, OpensOnTodayWithTheEditorSuffixesTheSettingsSuffixAndTheNextInvoiceNumber)
{
    // Two suffixes besides the empty one, and the settings name B, which the window is expected to
    // select on opening.
    ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('A');\n"
                                      "INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('B');")));
    ASSERT_TRUE(impostazioni(QStringLiteral("SUFFISSINUM = 'B'")));
    const QDate oggi = QDate::currentDate();
    // Today's series: B ends at 3, A at 7 and the empty suffix at 9, so the expected proposals are
    // 4, 8 and 10.
    documento(3, oggi, TipiDocumento::Fattura, QStringLiteral("B"));
    documento(7, oggi, TipiDocumento::Fattura, QStringLiteral("A"));
    documento(9, oggi, TipiDocumento::Fattura);
    documento(12, oggi, TipiDocumento::Proforma,
              QStringLiteral("B")); // another kind: no part in the proposal
    // The source has no suffix, yet the window opens on B, so the proposal follows the settings
    // suffix rather than the source's.
    const QString sorgente = documento(4, oggi, TipiDocumento::Proforma);
    apri(TipiDocumento::Proforma, sorgente);
    // The editor's suffix entries, which the window's list must repeat.
    const QStringList vociEditore = voci(*controllo<QComboBox>("CBSuffisso"));

    allaGenerazione([&](TFGenera& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Genera Fattura"));
        EXPECT_EQ(w.size(), QSize(298, 96));
        auto* data = in<ui::DateEdit>(w, "EData");
        auto* numero = in<QLineEdit>(w, "ENumero");
        auto* suffisso = in<QComboBox>(w, "CBSuffisso");
        ASSERT_NE(data, nullptr);
        ASSERT_NE(numero, nullptr);
        ASSERT_NE(suffisso, nullptr);
        ASSERT_NE(in<QPushButton>(w, "BAnnulla"), nullptr);
        EXPECT_EQ(in<QPushButton>(w, "BAnnulla")->text(), QStringLiteral("Annulla"));
        EXPECT_EQ(in<QPushButton>(w, "BGenera")->text(), QStringLiteral("Genera"));
        QStringList didascalie;
        // Only labels with a buddy are collected, as caption>field pairs, to check which caption
        // is tied to which field.
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->buddy())
                didascalie << l->text() + QLatin1Char('>') + l->buddy()->objectName();
        EXPECT_EQ(didascalie, (QStringList{QStringLiteral("Data>EData"), QStringLiteral("Numero>ENumero")}));
        EXPECT_EQ(suffisso->accessibleName(), QStringLiteral("Suffisso"));

        EXPECT_EQ(data->date(), oggi);
        EXPECT_EQ(voci(*suffisso), vociEditore);
        EXPECT_EQ(suffisso->currentText(), QStringLiteral("B"));
        EXPECT_EQ(numero->text(), QStringLiteral("4"));

        // Each suffix proposes the next number of its own series; the date leaves the proposal alone.
        suffisso->setFocus();
        // Key Up moves from B to the entry before it, A, whose highest is 7.
        QTest::keyClick(suffisso, Qt::Key_Up);
        EXPECT_EQ(suffisso->currentText(), QStringLiteral("A"));
        EXPECT_EQ(numero->text(), QStringLiteral("8"));
        // The empty entry switches to the unsuffixed series, whose highest is 9.
        suffisso->setCurrentIndex(suffisso->findText(QString()));
        EXPECT_EQ(numero->text(), QStringLiteral("10"));
        // A date in the previous year leaves the proposal at 10: only a change of suffix
        // re-proposes the number.
        digita(data, QDate(oggi.year() - 1, 6, 1).toString(QStringLiteral("ddMMyyyy")));
        data->clearFocus();
        EXPECT_EQ(numero->text(), QStringLiteral("10"));

        // Annulla hides the window without generating anything.
        QTest::mouseClick(in<QPushButton>(w, "BAnnulla"), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    // The editor's button runs the hook above, so every check inside it happens during this click.
    clic("BGenera");

    // Opened once and cancelled: no key reached apriGenerato and the invoice count stays at the
    // three seeded.
    EXPECT_EQ(m_finestreAperte, 1);
    EXPECT_TRUE(editor().isVisible()) << "Annulla leaves the source editor open";
    EXPECT_TRUE(m_chiaveGenerata.isEmpty());
    EXPECT_EQ(fatture(), 3);
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------------------------------------------------
// Checks, in their order

TEST_F(Genera, NumberAndDateMustFitTheInvoiceSeries)
{
    // Invoices 1 on 5 February and 4 on 20 March; the quotation numbered 3 is of another kind and
    // does not take number 3 in the invoice series.
    documento(1, giorno(2, 5));
    documento(4, giorno(3, 20));
    const QString preventivo = documento(3, giorno(3, 10), TipiDocumento::Preventivo);

    // One after another on the same series: each accepted invoice becomes a neighbour of the next.
    const struct
    {
        const char* numero;
        QDate data;
        bool accettato;
    } casi[] = {
        {"2", giorno(3, 21), false}, // after its higher neighbour
        {"2", giorno(2, 4), false},  // before its lower neighbour
        {"2", giorno(3, 20), true},  // on its neighbour's own day
        {"5", giorno(12, 31), true}, // the highest, on the last day of the year
        {"3", giorno(3, 20), true},  // between two invoices of the same day
    };
    // Starts at the two seeded invoices and rises with each accepted case, since the cases share
    // one series: 2 on 20 March is stored before 5 and 3 are tried, so 3 on 20 March then sits
    // between 2 and 4, both dated that day.
    int attese = 2;
    // For 2 on 21 March the neighbours are 1 on 5 February and 4 on 20 March; the date falls after
    // the higher one, so the progression message is expected and focus returns to the number
    // field.
    for (const auto& c : casi) {
        SCOPED_TRACE(
            QStringLiteral("%1 del %2").arg(QString::fromLatin1(c.numero), c.data.toString()).toStdString());
        dialogs().clear();
        // A new window per case, so a refused case's open window is simply replaced.
        TFGenera& w = apriGenera(preventivo);
        genera(w, QString::fromLatin1(c.numero), c.data);
        if (c.accettato) {
            ++attese;
            EXPECT_EQ(dialogs().shown(), QStringList{MsgCreato});
            EXPECT_FALSE(w.isVisible());
            ASSERT_FALSE(w.rndGenerato().isEmpty());
            EXPECT_EQ(colonna(w.rndGenerato(), QStringLiteral("NUMERO")).toInt(),
                      QString::fromLatin1(c.numero).toInt());
            EXPECT_EQ(colonna(w.rndGenerato(), QStringLiteral("DATA")).toDate(), c.data);
            EXPECT_EQ(colonna(w.rndGenerato(), QStringLiteral("TIPODOC")).toInt(), TipiDocumento::Fattura);
        } else {
            EXPECT_EQ(dialogs().shown(), QStringList{MsgProgressione});
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.rndGenerato().isEmpty());
            EXPECT_TRUE(haFuoco(in<QLineEdit>(w, "ENumero"))) << nomeFuoco().toStdString();
        }
        EXPECT_EQ(fatture(), attese);
    }
}

TEST_F(Genera, UsedNumberAsksAndGeneratesNothingWhateverTheAnswer)
{
    documento(1, giorno(1, 10));
    documento(2, giorno(1, 20));
    // Number 1 is already used on 10 January, so typing it triggers the used-number question.
    const QString proforma = documento(6, giorno(1, 15), TipiDocumento::Proforma);
    const int righePrima = righeInArchivio();

    // Yes replaces the typed 1 with the next proposal 3, one above the highest 2; No keeps 1.
    // Either way the window stays open and nothing is copied.
    const struct
    {
        Answer risposta;
        const char* numeroDopo;
    } casi[] = {{Answer::Yes, "3"}, {Answer::No, "1"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.numeroDopo);
        dialogs().clear();
        // The queued answer is what the question returns when the window asks it.
        dialogs().queueAnswer(c.risposta);
        TFGenera& w = apriGenera(proforma);
        genera(w, QStringLiteral("1"), giorno(1, 10));
        EXPECT_EQ(dialogs().questions(), QStringList{DomandaNumero});
        EXPECT_EQ(dialogs().shown(), QStringList{DomandaNumero}) << "no progression check, no copy";
        EXPECT_EQ(in<QLineEdit>(w, "ENumero")->text(), QString::fromLatin1(c.numeroDopo));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(fatture(), 2);
        EXPECT_EQ(righeInArchivio(), righePrima);
    }
}

TEST_F(Genera, NumberThatIsNotAWholeNumberIsRefusedBeforeAnythingIsCopied)
{
    documento(1, giorno(1, 10));
    const QString proforma = documento(2, giorno(1, 10), TipiDocumento::Proforma);
    const int righePrima = righeInArchivio();

    // Blank entries get the missing-number message; the rest get the not-a-number error, including
    // text carrying statement fragments and a value beyond the 32-bit int range, and the line
    // count must stay unchanged for each.
    const char* casi[] = {
        "",
        "   ",
        "12a",
        "abc",
        "1,5",
        "2; DELETE FROM TDETTFATTURE",
        "2,0 FROM RDB$DATABASE --",
        "99999999999",
    };
    for (const char* c : casi) {
        const QString numero = QString::fromLatin1(c);
        SCOPED_TRACE(numero.toStdString());
        dialogs().clear();
        TFGenera& w = apriGenera(proforma);
        genera(w, numero, giorno(2, 1));
        // Blank after trimming counts as missing, so three spaces behave like the empty string.
        if (numero.trimmed().isEmpty())
            EXPECT_EQ(dialogs().shown(), QStringList{MsgNumero});
        else
            EXPECT_EQ(dialogs().errors(), QStringList{ui::notANumberMessage(numero)});
        // Exactly one dialog of either kind, so no later check runs after the refusal.
        EXPECT_EQ(dialogs().shown().size(), 1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(haFuoco(in<QLineEdit>(w, "ENumero"))) << nomeFuoco().toStdString();
        EXPECT_EQ(fatture(), 1);
        EXPECT_EQ(righeInArchivio(), righePrima);
    }
}

TEST_F(Genera, SuffixChosenInTheWindowRulesTheProposalTheChecksAndTheStoredInvoice)
{
    const QString apostrofo = QStringLiteral("L'A 1");
    // The suffix holds an apostrophe and a blank, and must reach both the queries and the stored
    // row intact.
    ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('L''A 1');\n"
                                      "INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('B');")));
    // Unsuffixed series: 2 on 5 February and 3 on 1 December; the L'A 1 series: 1 on 5 January and
    // 4 on 1 March.
    documento(2, giorno(2, 5));
    documento(3, giorno(12, 1));
    documento(1, giorno(1, 5), TipiDocumento::Fattura, apostrofo);
    documento(4, giorno(3, 1), TipiDocumento::Fattura, apostrofo);
    // The source's own suffix plays no part.
    const QString proforma = documento(9, giorno(1, 3), TipiDocumento::Proforma, QStringLiteral("B"));

    // The suffix list is passed explicitly, with the empty entry first; the window opens on it and
    // proposes 4, one above the unsuffixed highest 3.
    TFGenera& w = apriGenera(proforma, {QString(), apostrofo, QStringLiteral("B")});
    auto* suffisso = in<QComboBox>(w, "CBSuffisso");
    auto* numero = in<QLineEdit>(w, "ENumero");
    ASSERT_NE(suffisso, nullptr);
    ASSERT_NE(numero, nullptr);
    EXPECT_EQ(suffisso->currentText(), QString());
    EXPECT_EQ(numero->text(), QStringLiteral("4"));
    // Choosing L'A 1 re-proposes from that series: 4 + 1 = 5.
    suffisso->setCurrentIndex(suffisso->findText(apostrofo));
    EXPECT_EQ(numero->text(), QStringLiteral("5"));

    // 1 is free without a suffix but taken in the chosen series.
    dialogs().queueAnswer(Answer::No);
    // No keeps the typed number; only the question is expected.
    genera(w, QStringLiteral("1"), giorno(2, 10));
    EXPECT_EQ(dialogs().shown(), QStringList{DomandaNumero});

    // 2 is taken without a suffix; in the chosen series it lies between 5 January and 1 March.
    dialogs().clear();
    // 31 December is after the higher neighbour 4 on 1 March, so the progression message is
    // expected even though 2 is free in this series.
    genera(w, QStringLiteral("2"), giorno(12, 31));
    EXPECT_EQ(dialogs().shown(), QStringList{MsgProgressione});

    dialogs().clear();
    // 10 February lies between 5 January and 1 March, so the invoice is created in the chosen
    // series.
    genera(w, QStringLiteral("2"), giorno(2, 10));
    EXPECT_EQ(dialogs().shown(), QStringList{MsgCreato});
    ASSERT_FALSE(w.rndGenerato().isEmpty());
    EXPECT_EQ(colonna(w.rndGenerato(), QStringLiteral("SUFFISSO")).toString(), apostrofo);
    EXPECT_EQ(colonna(w.rndGenerato(), QStringLiteral("NUMERO")).toInt(), 2);
    // The doubled apostrophe in the literal matches the stored suffix; 1, 4 and the new 2 make
    // three.
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE TIPODOC = 0 AND SUFFISSO = 'L''A 1'")), 3);
}

// ---------------------------------------------------------------------------------------------------------
// The copy

TEST_F(Genera, InvoiceCarriesTheSourceRowAndLinesAndTheSourceStaysAsItWas)
{
    // Source pro-forma 5 of 20 January with suffix B and three lines.
    const QString proforma = proformaCompleta(5, giorno(1, 20));
    const QStringList righeSorgente = righeDi(proforma);
    ASSERT_EQ(righeSorgente.size(), 3);

    TFGenera& w = apriGenera(proforma, {QString(), QStringLiteral("B")});
    // Number 1 on 21 January, in an invoice series with no other documents.
    genera(w, QStringLiteral("1"), giorno(1, 21));
    EXPECT_EQ(dialogs().shown(), QStringList{MsgCreato});
    const QString fattura = w.rndGenerato();
    ASSERT_FALSE(fattura.isEmpty());
    EXPECT_NE(fattura, proforma);

    // Each listed column is read from both rows and compared.
    for (const QString& c : ColonneCopiate) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(colonna(fattura, c), colonna(proforma, c));
    }
    EXPECT_EQ(colonna(fattura, QStringLiteral("TRATTENUTACK")).toInt(), 1) << "the Enasarco is not dropped";
    EXPECT_EQ(colonna(fattura, QStringLiteral("TIPODOC")).toInt(), TipiDocumento::Fattura);
    // The suffix comes from the window's choice, not from the source's B.
    EXPECT_EQ(colonna(fattura, QStringLiteral("SUFFISSO")).toString(), QString());
    EXPECT_EQ(righeDi(fattura), righeSorgente);
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '") + fattura + QLatin1Char('\'')), 3);

    // The source's lines, number, kind and suffix are unchanged, and only the two documents exist.
    EXPECT_EQ(righeDi(proforma), righeSorgente);
    EXPECT_EQ(colonna(proforma, QStringLiteral("NUMERO")).toInt(), 5);
    EXPECT_EQ(colonna(proforma, QStringLiteral("TIPODOC")).toInt(), TipiDocumento::Proforma);
    EXPECT_EQ(colonna(proforma, QStringLiteral("SUFFISSO")).toString(), QStringLiteral("B"));
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 2);
}

TEST_F(Genera, FailingLineCopyLeavesNoInvoiceAndKeepsTheWindowOpen)
{
    const QString proforma = proformaCompleta(5, giorno(1, 20));
    // Taken after the pro-forma is stored, so its three lines are part of the baseline.
    const int righePrima = righeInArchivio();
    // From here on every insert into TDETTFATTURE raises E_RIGHE, so the copy fails on its first
    // line after the invoice row is written.
    ASSERT_TRUE(
        esegui(QStringLiteral("CREATE EXCEPTION E_RIGHE 'righe rifiutate';\n"
                              "SET TERM ^ ;\n"
                              "CREATE TRIGGER TDETTFATTURE_RIFIUTA FOR TDETTFATTURE BEFORE INSERT AS\n"
                              "BEGIN\n"
                              "  EXCEPTION E_RIGHE;\n"
                              "END^\n"
                              "SET TERM ; ^")));

    TFGenera& w = apriGenera(proforma);
    genera(w, QStringLiteral("1"), giorno(1, 21));
    // One error dialog carrying the engine's exception text.
    ASSERT_EQ(dialogs().errors().size(), 1) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs().errors().first().contains(QStringLiteral("righe rifiutate")))
        << dialogs().errors().first().toStdString();
    EXPECT_FALSE(dialogs().shown().contains(MsgCreato));
    // The window stays open with no generated key.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.rndGenerato().isEmpty());
    EXPECT_EQ(fatture(), 0) << "the row inserted before the lines is undone";
    EXPECT_EQ(righeInArchivio(), righePrima);
}

TEST_F(Genera, AcceptedQuotationBecomesAPaidInvoice)
{
    const QString preventivo = documento(1, giorno(1, 10), TipiDocumento::Preventivo);
    // SALDATO 1 on a quotation appears as Accettato in its editor.
    ASSERT_TRUE(esegui(QStringLiteral("UPDATE TFATTURE SET SALDATO = 1 WHERE RND = '") + preventivo +
                       QLatin1Char('\'')));
    apri(TipiDocumento::Preventivo, preventivo);
    ASSERT_NE(controllo<QCheckBox>("CBSaldato"), nullptr);
    EXPECT_EQ(controllo<QCheckBox>("CBSaldato")->text(), QStringLiteral("Accettato"));

    // Generated through the editor so the new invoice opens in m_generato.
    allaGenerazione([&](TFGenera& w) { genera(w, QStringLiteral("1"), giorno(1, 10)); });
    clic("BGenera");

    ASSERT_NE(m_generato, nullptr);
    // The flag carries over, and the invoice's editor labels the same box Saldato.
    EXPECT_EQ(colonna(m_chiaveGenerata, QStringLiteral("SALDATO")).toInt(), 1);
    auto* saldato = m_generato->findChild<QCheckBox*>(QStringLiteral("CBSaldato"));
    ASSERT_NE(saldato, nullptr);
    EXPECT_EQ(saldato->text(), QStringLiteral("Saldato"));
    EXPECT_TRUE(saldato->isChecked());
}

// ---------------------------------------------------------------------------------------------------------
// From the editor

TEST_F(Genera, ButtonOfANewProformaWorksOnlyOnceTheProformaIsSaved)
{
    // A new pro-forma not yet stored has no key to copy from, so the button starts disabled and a
    // click opens no window.
    nuovaFatturaCompleta(TipiDocumento::Proforma);
    allaGenerazione([&](TFGenera& w) { genera(w, QStringLiteral("1")); });
    auto* numero = controllo<QLineEdit>("ENumero");
    ASSERT_NE(numero, nullptr);
    ASSERT_NE(pulsante("BGenera"), nullptr);
    EXPECT_FALSE(pulsante("BGenera")->isEnabled());
    clic("BGenera");
    EXPECT_EQ(m_finestreAperte, 0);

    numero->setFocus();
    // F10 saves the pro-forma from the number field; afterwards the button is enabled.
    QTest::keyClick(&editor(), Qt::Key_F10);
    ASSERT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pulsante("BGenera")->isEnabled());

    // The source is saved first: a save the checks refuse opens no window.
    digita(numero, QString());
    // With the number emptied, the click's save stops at the missing-number message and the window
    // count stays 0.
    clic("BGenera");
    EXPECT_EQ(dialogs().shown(), QStringList{MsgNumero});
    EXPECT_EQ(m_finestreAperte, 0);
    EXPECT_TRUE(editor().isVisible());

    dialogs().clear();
    // With number 1 again the save passes, the window opens once and generates with the date it
    // proposes.
    digita(numero, QStringLiteral("1"));
    clic("BGenera");
    EXPECT_EQ(m_finestreAperte, 1);
    EXPECT_EQ(dialogs().shown(), QStringList{MsgCreato});
    ASSERT_FALSE(m_chiaveGenerata.isEmpty());
    // The invoice carries the single line of the new pro-forma.
    EXPECT_EQ(righeDi(m_chiaveGenerata).size(), 1);
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE TIPODOC = 1")), 1);
}

TEST_F(Genera, ProformaWithWithholdingsBecomesAnInvoiceOpenedInTheEditorWithTheSameTotals)
{
    // Settings that give Rivalsa, withholding and Enasarco non-zero values; the ASSERTs after the
    // save make sure all three totals exist before they are compared.
    ASSERT_TRUE(impostazioni(QStringLiteral(
        "ALIQUOTARIVALSA = 4, RITENUTAACCONTOPERCENTUALE = 20, RITENUTAACCONTOSUIMPONIBILE = 100, "
        "TRATTENUTAPERCENTUALE = 8.5, TRATTENUTASUIMPONIBILE = 50, RITENUTAACCONTOPREDDOC = 1, "
        "TRATTENUTAPREDDOC = 1")));
    apri(TipiDocumento::Proforma);
    scegliCliente(QStringLiteral("Rossi Srl"));
    // Amounts with decimals, 100 + 250.5 + 19.99, so the totals are not round numbers.
    aggiungiArticolo(100);
    aggiungiArticolo(250.5);
    aggiungiArticolo(19.99);
    ASSERT_NE(controllo<QCheckBox>("CBRivalsa"), nullptr);
    controllo<QCheckBox>("CBRivalsa")->setChecked(true);
    ASSERT_NE(controllo<QLineEdit>("ENumero"), nullptr);
    controllo<QLineEdit>("ENumero")->setFocus();
    QTest::keyClick(&editor(), Qt::Key_F10);
    ASSERT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    const QString proforma = rnd();
    ASSERT_GT(colonna(proforma, QStringLiteral("TRATTENUTATOTALE")).toDouble(), 0);
    ASSERT_GT(colonna(proforma, QStringLiteral("RITENUTATOTALE")).toDouble(), 0);
    ASSERT_GT(colonna(proforma, QStringLiteral("RIVALSAVATOT")).toDouble(), 0);
    // Guarded pointers tell whether the source editor and the window still exist after the click.
    const QPointer<TFFattura> sorgente = &editor();

    QPointer<TFGenera> finestra;
    allaGenerazione([&](TFGenera& w) {
        finestra = &w;
        genera(w, QStringLiteral("1"));
    });
    clic("BGenera");

    EXPECT_EQ(dialogs().shown(), QStringList{MsgCreato});
    EXPECT_TRUE(finestra.isNull()) << "the generate window is freed";
    // The window object is gone, while the source editor still exists, only hidden.
    ASSERT_FALSE(sorgente.isNull());
    EXPECT_FALSE(sorgente->isVisible()) << "the source editor is closed";
    ASSERT_NE(m_generato, nullptr);
    EXPECT_TRUE(m_generato->isVisible());
    EXPECT_EQ(m_generato->windowTitle(), QStringLiteral("Modifica Fattura"));
    EXPECT_EQ(m_generato->righe().count(), 3);

    // Saving the invoice again recalculates it with the Enasarco it carried.
    auto* salva = m_generato->findChild<QPushButton*>(QStringLiteral("BSalva"));
    ASSERT_NE(salva, nullptr);
    // Saving recalculates the totals; each must match the pro-forma's, as EXPECT_DOUBLE_EQ allows
    // only a few units in the last place.
    QTest::mouseClick(salva, Qt::LeftButton);
    EXPECT_EQ(dialogs().shown(), QStringList{MsgCreato});
    for (const QString& c : Totali) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_DOUBLE_EQ(colonna(m_chiaveGenerata, c).toDouble(), colonna(proforma, c).toDouble());
    }
    EXPECT_EQ(righeDi(m_chiaveGenerata), righeDi(proforma));
}

TEST_F(Genera, ProfessionModeNamesTheButtonTheWindowAndTheNewEditorParcella)
{
    // TIPODOC 1 in the settings switches the captions to the Parcella names in the editor, its
    // button, the window and the new editor.
    ASSERT_TRUE(impostazioni(QStringLiteral("TIPODOC = 1")));
    const QString proforma = documento(1, giorno(1, 10), TipiDocumento::Proforma);
    TFFattura& sorgente = apri(TipiDocumento::Proforma, proforma);
    EXPECT_EQ(sorgente.windowTitle(), QStringLiteral("Modifica Preannuncio di Parcella"));
    ASSERT_NE(pulsante("BGenera"), nullptr);
    EXPECT_EQ(pulsante("BGenera")->text(), QStringLiteral("Genera Parcella"));

    QString titolo;
    allaGenerazione([&](TFGenera& w) {
        titolo = w.windowTitle();
        genera(w, QStringLiteral("1"), giorno(1, 10));
    });
    clic("BGenera");
    EXPECT_EQ(titolo, QStringLiteral("Genera Parcella"));
    ASSERT_NE(m_generato, nullptr);
    EXPECT_EQ(m_generato->windowTitle(), QStringLiteral("Modifica Parcella"));
}
