// The settings window on a real database: what counts as a change, the radios from the stored row, the
// save routine, the closing question, the first start, the logo, and a settings row changed by another
// transaction while the program runs.
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "db/Dataset.h"

#include "app/UDM.h"
#include "settings/UOpzioni.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/StampaQt.h"
#include "support/TempProgramFolder.h"

namespace {

using Answer = ui::Dialogs::Answer;

const QString Domanda = QStringLiteral("Salvare le impostazioni correnti e le eventuali modifiche?");
const QString MsgDenominazione = QStringLiteral("Attenzione! Inserire i dati relativi alla denominazione.");
const QString MsgCodici =
    QStringLiteral("Attenzione! Inserire i dati relativi al codice fiscale e alla partita iva.");

} // namespace

// Fixture for the settings window. Each test gets a fresh program folder with a started data
// module, a ScriptedDialogs that answers questions and records messages, and at most one open
// window held in m_finestra.
class Opzioni : public ::testing::Test
{
public:
    // The window is hidden before it is destroyed. Then every queued answer must have been used,
    // so a test that expects a question also proves the window asked it.
    void TearDown() override
    {
        if (m_finestra)
            m_finestra->hide();
        m_finestra.reset();
        EXPECT_TRUE(m_dialogs.allAnswersUsed()) << "a queued answer was never asked for";
    }

    TDM& dm() { return *m_dm; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    // Reads through direct SQL on the data module's database, not through the window, so tests see
    // what was really written.
    QVariant letto(const QString& sql) { return SqlDiretto::leggi(dm().Database, sql); }
    // campo is pasted unquoted into the SQL, so it must be a bare column name of the settings row
    // with ID 1.
    QVariant impostazione(const char* campo)
    {
        return letto(
            QStringLiteral("SELECT %1 FROM TIMPOSTAZIONI WHERE ID = 1").arg(QString::fromLatin1(campo)));
    }
    // Takes a SET-clause fragment such as "CITTA = NULL". It returns an AssertionResult so callers
    // can wrap it in ASSERT_TRUE.
    testing::AssertionResult imposta(const QString& assegnazioni)
    {
        return SqlDiretto::impostazioni(dm(), assegnazioni);
    }

    // Each call builds a new window on the same data module and dialogs, and the old one is
    // destroyed when m_finestra is replaced. PrimoAvvio is set before prepara() runs. Activating
    // the window lets key clicks and focus checks reach it.
    TFOpzioni& apri(bool primoAvvio = false)
    {
        m_finestra = std::make_unique<TFOpzioni>(dm(), dialogs());
        m_finestra->PrimoAvvio = primoAvvio;
        m_finestra->prepara();
        m_finestra->show();
        QApplication::setActiveWindow(m_finestra.get());
        return *m_finestra;
    }
    TFOpzioni& finestra() { return *m_finestra; }

    template <class T> T* controllo(const char* nome)
    {
        // A missing child records a nonfatal failure naming the widget and yields null.
        T* c = m_finestra ? m_finestra->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }

    //! Brings the tab holding \a w to the front, as a user must before using it.
    void mostra(QWidget* w)
    {
        // Only the pages of PCOpzioni are searched. A widget outside every page leaves the current
        // tab as it was.
        auto* schede = m_finestra->findChild<QTabWidget*>(QStringLiteral("PCOpzioni"));
        for (int i = 0; schede && i < schede->count(); ++i)
            if (schede->widget(i)->isAncestorOf(w))
                schede->setCurrentIndex(i);
    }

    //! Replaces a box's text as a user does: select everything, then type into the box with the focus.
    void scrivi(const char* nome, const QString& testo)
    {
        QWidget* box = nullptr;
        QLineEdit* e = nullptr;
        // An editable combo box is typed into through its line edit, while keys still go to the
        // combo. selectAll makes the typed text replace the old text instead of adding to it.
        if (auto* combo = m_finestra->findChild<QComboBox*>(QString::fromLatin1(nome))) {
            box = combo;
            e = combo->lineEdit();
        } else {
            box = e = controllo<QLineEdit>(nome);
        }
        ASSERT_NE(e, nullptr) << nome;
        mostra(box);
        box->setFocus();
        e->selectAll();
        QTest::keyClicks(box, testo);
    }

    //! Clicks a button or box, bringing its tab to the front first.
    void clic(const char* nome)
    {
        // The click lands 6 pixels in from the left edge, at half the height, after the button's
        // tab is brought forward.
        auto* b = m_finestra->findChild<QAbstractButton*>(QString::fromLatin1(nome));
        ASSERT_NE(b, nullptr) << nome;
        mostra(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    //! A company that passes the checks.
    void azienda()
    {
        // A name plus a partita IVA is enough for the save checks, as the "only the partita IVA"
        // case below shows.
        ASSERT_TRUE(imposta(QStringLiteral("RAGIONE_SOCIALE = 'Studio Neri', PIVA = '01234567890'")));
    }

    // Declaration order matters. m_folder is built before m_dm is started in it. Destruction runs
    // in reverse, so the window goes first and the folder goes last.
    TempProgramFolder m_folder;
    std::unique_ptr<TDM> m_dm = m_folder.startDataModule();
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TFOpzioni> m_finestra;

    QString cartella() const { return m_folder.path(); }
};

TEST_F(Opzioni, OpensOnTheFirstTabWithTheTabsInOrder)
{
    apri();
    auto* schede = controllo<QTabWidget>("PCOpzioni");
    ASSERT_NE(schede, nullptr);
    QStringList titoli;
    for (int i = 0; i < schede->count(); ++i)
        titoli << schede->tabText(i);
    EXPECT_EQ(titoli, (QStringList{"Dati Anagrafici", "Profilo Fatturazione", "Mod. Pagamento",
                                   "Suffissi Numerazioni", "Impostazioni predefinite", "Backup", "Stampa",
                                   "Fattura elettronica"}));
    EXPECT_EQ(schede->currentIndex(), 0);
    EXPECT_EQ(finestra().windowTitle(), QStringLiteral("Impostazioni"));
    EXPECT_TRUE(finestra().invariato());
    // Every tab is in sight, and typing starts in the company's name.
    const QRect ultima = schede->tabBar()->tabRect(schede->count() - 1);
    EXPECT_LE(schede->tabBar()->mapTo(schede, ultima.topRight()).x(), schede->width());
    EXPECT_EQ(QApplication::focusWidget(), controllo<QLineEdit>("EDenominazione"));
}

TEST_F(Opzioni, CountedAndNotCountedChanges)
{
    // conta is true when the change marks the window as changed, so closing asks the question and
    // an answer must be queued. The two "clicked again" rows show that one radio group counts a
    // re-click and another does not.
    const struct
    {
        const char* nome;
        std::function<void(Opzioni&)> cambia;
        bool conta;
    } casi[] = {
        {"company name", [](Opzioni& t) { t.scrivi("EDenominazione", QStringLiteral("X")); }, true},
        {"surcharge rate", [](Opzioni& t) { t.scrivi("CBRivalsa", QStringLiteral("3")); }, true},
        {"VAT rate", [](Opzioni& t) { t.scrivi("CBIva", QStringLiteral("10")); }, true},
        {"second withholding base",
         [](Opzioni& t) { t.scrivi("CBImponibileTrattenuta", QStringLiteral("75")); }, true},
        {"a note",
         [](Opzioni& t) { QTest::keyClicks(t.controllo<QPlainTextEdit>("MNoteDoc3"), QStringLiteral("n")); },
         true},
        {"surcharge in the withholding", [](Opzioni& t) { t.clic("CBRivalsaRitenuta"); }, true},
        {"surcharge exempt", [](Opzioni& t) { t.clic("CBRivalsaEsenteIva"); }, true},
        {"custom surcharge label radio", [](Opzioni& t) { t.clic("RBRivalsaPersonalizzata"); }, true},
        {"the selected label radio clicked again", [](Opzioni& t) { t.clic("RBTrattenuta"); }, true},
        {"Parcella", [](Opzioni& t) { t.clic("RBParcella"); }, true},
        {"no heading", [](Opzioni& t) { t.clic("RBNessunaIntestazione"); }, true},
        {"the selected heading clicked again", [](Opzioni& t) { t.clic("RBSAutomatica"); }, false},
        {"withholding default box", [](Opzioni& t) { t.clic("DBCBPredRADoc"); }, false},
        {"second withholding default box", [](Opzioni& t) { t.clic("DBCBPredTRDoc"); }, false},
        {"report type", [](Opzioni& t) { t.clic("RBDettagliata"); }, false},
        {"default payment method",
         [](Opzioni& t) {
             // setCurrentIndex alone does not emit activated, so the signal is sent by hand to
             // imitate a user's pick. Even then it must not count.
             auto* c = t.controllo<QComboBox>("CBModPagamento");
             c->setCurrentIndex(2);
             emit c->activated(2);
         },
         false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri();
        c.cambia(*this);
        EXPECT_EQ(finestra().invariato(), !c.conta);
        // Answering No discards the change, so nothing from the counted cases reaches the
        // database.
        if (c.conta)
            dialogs().queueAnswer(Answer::No);
        finestra().close();
        EXPECT_FALSE(finestra().isVisible());
    }
    // RBDettagliata stores TIPO_REPORT 1, as the radios test shows. A 0 here means the uncounted
    // click was not saved on close.
    EXPECT_EQ(impostazione("RITENUTAACCONTOPREDDOC").toInt(), 0) << "a change not counted is dropped unasked";
    EXPECT_EQ(impostazione("TIPO_REPORT").toInt(), 0);
}

TEST_F(Opzioni, RadiosComeFromTheStoredRow)
{
    // selezionati lists one radio per group: surcharge label, withholding label, heading, document
    // type, report type. personalizzatoAttivo is whether RBPersonalizzato may be chosen, which
    // follows only whether rep_pers.ffr exists.
    const struct
    {
        const char* nome;
        const char* assegnazioni;
        bool reportPersonalizzato;
        const char* selezionati[5];
        bool personalizzatoAttivo;
    } casi[] = {
        {"all NULL",
         "RIVALSA_DICITURA = NULL, TRATTENUTA_DICITURA = NULL, TIPOSTAMPA = NULL, TIPODOC = 0, "
         "TIPO_REPORT = NULL",
         false,
         {"RBRivalsa", "RBTrattenuta", "RBSAutomatica", "RBFattura", "RBClassico"},
         false},
        {"letterhead paper",
         "TIPOSTAMPA = 1, TIPO_REPORT = 1",
         false,
         {"RBRivalsa", "RBTrattenuta", "RBNessunaIntestazione", "RBFattura", "RBDettagliata"},
         false},
        {"custom everything, custom template missing",
         "RIVALSA_DICITURA = 1, TRATTENUTA_DICITURA = 1, TIPODOC = 1, TIPO_REPORT = 2",
         false,
         {"RBRivalsaPersonalizzata", "RBTrattenutaPersonalizzata", "RBSAutomatica", "RBParcella",
          "RBPersonalizzato"},
         false},
        {"custom template present",
         "TIPO_REPORT = 2",
         true,
         {"RBRivalsa", "RBTrattenuta", "RBSAutomatica", "RBFattura", "RBPersonalizzato"},
         true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // imposta changes only the named columns, so all five are reset to 0 first. Each case then
        // starts from the same row.
        ASSERT_TRUE(imposta(QStringLiteral(
            "RIVALSA_DICITURA = 0, TRATTENUTA_DICITURA = 0, TIPOSTAMPA = 0, TIPODOC = 0, TIPO_REPORT = 0")));
        ASSERT_TRUE(imposta(QString::fromLatin1(c.assegnazioni)));
        // The template file is removed before every case, so a file made for one case cannot
        // enable the custom radio in the next.
        QFile::remove(cartella() + QStringLiteral("/rep_pers.ffr"));
        if (c.reportPersonalizzato) {
            QFile f(cartella() + QStringLiteral("/rep_pers.ffr"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        apri();
        for (const char* nome : c.selezionati) {
            auto* r = controllo<QRadioButton>(nome);
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->isChecked()) << nome;
        }
        // The enabled states follow the radios. The logo button works only with a heading,
        // ESuperiore only with none, and the custom surcharge box only with its radio.
        EXPECT_EQ(controllo<QRadioButton>("RBPersonalizzato")->isEnabled(), c.personalizzatoAttivo);
        const bool nessuna = controllo<QRadioButton>("RBNessunaIntestazione")->isChecked();
        EXPECT_EQ(controllo<QPushButton>("BCaricaLogo")->isEnabled(), !nessuna);
        EXPECT_EQ(controllo<QLineEdit>("ESuperiore")->isEnabled(), nessuna);
        EXPECT_EQ(controllo<QLineEdit>("ERivalsaPersonalizzata")->isEnabled(),
                  controllo<QRadioButton>("RBRivalsaPersonalizzata")->isChecked());
        EXPECT_TRUE(finestra().invariato()) << "setting the radios is no change";
        finestra().close();
    }
    // Saved without touching the radios, a disabled custom report keeps its 2.
    ASSERT_TRUE(imposta(QStringLiteral("TIPO_REPORT = 2, RAGIONE_SOCIALE = 'A', PIVA = '1'")));
    QFile::remove(cartella() + QStringLiteral("/rep_pers.ffr"));
    apri();
    clic("BSalva");
    EXPECT_EQ(impostazione("TIPO_REPORT").toInt(), 2);
}

TEST_F(Opzioni, SaveChecksTheCompanyNameAndOneOfTheTwoCodes)
{
    const struct
    {
        // messaggio null means the save succeeds and the window closes. Otherwise the message is
        // shown once, the first tab comes back and the focus lands on fuoco.
        const char* nome;
        const char* denominazione;
        const char* cf;
        const char* piva;
        const QString* messaggio;
        const char* fuoco;
    } casi[] = {
        {"no name", "", "RSSMRA70A01H501U", "", &MsgDenominazione, "EDenominazione"},
        {"no codes", "Studio Neri", "", "", &MsgCodici, "ECF"},
        {"only the partita IVA", "Studio Neri", "", "01234567890", nullptr, nullptr},
        {"only a short codice fiscale", "Studio Neri", "abc", "", nullptr, nullptr},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // The three fields and the dialog record are cleared, so each case sees only its own
        // messages.
        ASSERT_TRUE(imposta(QStringLiteral("RAGIONE_SOCIALE = NULL, CFISCALE = NULL, PIVA = NULL")));
        dialogs().clear();
        apri();
        // Tab 6 is Stampa. Starting there shows that a failed check brings back tab 0.
        controllo<QTabWidget>("PCOpzioni")->setCurrentIndex(6);
        for (const auto& [box, testo] : {std::pair{"EDenominazione", c.denominazione}, std::pair{"ECF", c.cf},
                                         std::pair{"EPiva", c.piva}})
            if (*testo)
                scrivi(box, QString::fromLatin1(testo));
        // F10 pressed in a box triggers the same save as BSalva, as both outcomes below show.
        QTest::keyClick(controllo<QLineEdit>("EPiva"), Qt::Key_F10);
        if (c.messaggio) {
            EXPECT_EQ(dialogs().shown(), QStringList{*c.messaggio});
            EXPECT_TRUE(finestra().isVisible());
            EXPECT_EQ(controllo<QTabWidget>("PCOpzioni")->currentIndex(), 0);
            EXPECT_EQ(QApplication::focusWidget(), controllo<QLineEdit>(c.fuoco));
            // No answer is queued, so the close that follows must not ask a question.
            EXPECT_TRUE(finestra().invariato()) << "a failed save leaves nothing to ask about";
            finestra().close();
            EXPECT_FALSE(finestra().isVisible());
            EXPECT_TRUE(impostazione("RAGIONE_SOCIALE").isNull());
        } else {
            EXPECT_TRUE(dialogs().shown().isEmpty())
                << dialogs().shown().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(finestra().isVisible());
            EXPECT_EQ(impostazione("RAGIONE_SOCIALE").toString(), QStringLiteral("Studio Neri"));
            // The codice fiscale is stored upper-cased: "abc" becomes "ABC", and an empty one
            // stays empty.
            EXPECT_EQ(impostazione("CFISCALE").toString(), QString::fromLatin1(c.cf).toUpper());
        }
    }
}

// The notes tabs are named after the stored document type and not after the radio. Only after a
// save and a reopen do the captions become Parcella ones.
TEST_F(Opzioni, SavingWritesTheRadiosAndTheNotesCaptionsFollowTheStoredMode)
{
    azienda();
    apri();
    auto* note = controllo<QTabWidget>("PCNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->tabText(0), QStringLiteral("Fattura"));
    EXPECT_EQ(note->tabText(1), QStringLiteral("Fattura Proforma"));
    clic("RBParcella");
    clic("RBRivalsaPersonalizzata");
    scrivi("ERivalsaPersonalizzata", QStringLiteral("Cassa"));
    clic("RBNessunaIntestazione");
    clic("RBDettagliata");
    // Tab 4 is "Impostazioni predefinite", brought forward before the captions are read.
    controllo<QTabWidget>("PCOpzioni")->setCurrentIndex(4);
    EXPECT_EQ(note->tabText(0), QStringLiteral("Fattura")) << "the saved mode names them, not the radio";
    clic("BSalva");
    EXPECT_FALSE(finestra().isVisible());
    // Each radio maps to a 1: RBParcella to TIPODOC, the custom surcharge to RIVALSA_DICITURA, no
    // heading to TIPOSTAMPA, and RBDettagliata to TIPO_REPORT.
    EXPECT_EQ(impostazione("TIPODOC").toInt(), 1);
    EXPECT_EQ(impostazione("RIVALSA_DICITURA").toInt(), 1);
    EXPECT_EQ(impostazione("RIVALSAPERSONALIZZATA").toString(), QStringLiteral("Cassa"));
    EXPECT_EQ(impostazione("TIPOSTAMPA").toInt(), 1);
    EXPECT_EQ(impostazione("TIPO_REPORT").toInt(), 1);

    // A new window reads the row just saved.
    apri();
    note = controllo<QTabWidget>("PCNote");
    controllo<QTabWidget>("PCOpzioni")->setCurrentIndex(4);
    EXPECT_EQ(note->tabText(0), QStringLiteral("Parcella"));
    EXPECT_EQ(note->tabText(1), QStringLiteral("Preannuncio di Parcella"));
    finestra().close();
}

TEST_F(Opzioni, ElectronicInvoiceTabShowsAndStoresTheCodes)
{
    azienda();
    ASSERT_TRUE(imposta(QStringLiteral(
        "REGIME_FISCALE = 'RF19', TIPO_RITENUTA = NULL, IBAN = 'IT60X0542811101000000123456'")));
    apri();
    auto* regime = controllo<QComboBox>("CBRegimeFiscale");
    auto* ritenuta = controllo<QComboBox>("CBTipoRitenuta");
    ASSERT_TRUE(regime && ritenuta);
    // The regime combo shows code and description, while its item data holds the bare code that is
    // stored.
    EXPECT_EQ(regime->currentData().toString(), QStringLiteral("RF19"));
    EXPECT_EQ(regime->currentText(), QStringLiteral("RF19 - Regime forfettario"));
    EXPECT_EQ(ritenuta->currentData().toString(), QStringLiteral("RT01"))
        << "an empty code reads as the default";
    EXPECT_EQ(controllo<QLineEdit>("EIban")->text(), QStringLiteral("IT60X0542811101000000123456"));
    EXPECT_TRUE(finestra().invariato()) << "showing the stored codes is no change";

    // Chosen through the keyboard, as through the accessibility bus: the current index changes.
    mostra(ritenuta);
    ritenuta->setFocus();
    // Down moves one item from the default RT01, and the save stores RT02.
    QTest::keyClick(ritenuta, Qt::Key_Down);
    EXPECT_FALSE(finestra().invariato());
    // Set through code, without a user signal. Only the stored value is checked.
    regime->setCurrentIndex(regime->findData(QStringLiteral("RF01")));
    // The lowercase "m" is stored as "M", and "12x" is stored as the number 12.
    scrivi("ECausalePagamento", QStringLiteral("m"));
    scrivi("EProgressivoInvio", QStringLiteral("12x"));
    clic("BSalva");

    EXPECT_EQ(impostazione("REGIME_FISCALE").toString(), QStringLiteral("RF01"));
    EXPECT_EQ(impostazione("TIPO_RITENUTA").toString(), QStringLiteral("RT02"));
    EXPECT_EQ(impostazione("CAUSALE_PAGAMENTO").toString(), QStringLiteral("M"));
    EXPECT_EQ(impostazione("PROGRESSIVO_INVIO").toInt(), 12);
}

TEST_F(Opzioni, TheDefaultVatBoxTakesNoLetterAndNoBackspace)
{
    apri();
    auto* iva = controllo<QComboBox>("CBIva");
    ASSERT_NE(iva, nullptr);
    const QString prima = iva->currentText();
    iva->setFocus();
    // end(false) puts the cursor after the text without selecting it. An accepted Backspace would
    // then delete the last character and change the text.
    iva->lineEdit()->end(false);
    QTest::keyClicks(iva, QStringLiteral("x"));
    QTest::keyClick(iva, Qt::Key_Backspace);
    EXPECT_EQ(iva->currentText(), prima);
    EXPECT_TRUE(finestra().invariato());
    finestra().close();
}

TEST_F(Opzioni, ClosingAsksOnlyAfterACountedChange)
{
    const struct
    {
        const char* nome;
        Answer risposta;
        bool salvato;
        bool aperta;
    } casi[] = {
        {"Yes saves", Answer::Yes, true, false},
        {"No discards", Answer::No, false, false},
    };
    // In each case, typing a city counts as a change, so Escape asks Domanda. The answer decides
    // whether the city is stored, the window closes either way, and it is not a first start, so
    // the program goes on.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        azienda();
        apri();
        scrivi("ECitta", QStringLiteral("Pisa"));
        dialogs().queueAnswer(c.risposta);
        QTest::keyClick(controllo<QLineEdit>("ECitta"), Qt::Key_Escape);
        EXPECT_EQ(dialogs().questions().last(), Domanda);
        EXPECT_EQ(finestra().isVisible(), c.aperta);
        EXPECT_EQ(impostazione("CITTA").toString() == QStringLiteral("Pisa"), c.salvato);
        EXPECT_FALSE(finestra().terminaProgramma());
        // The Yes case stored Pisa, so the city is cleared before the next case.
        ASSERT_TRUE(imposta(QStringLiteral("CITTA = NULL")));
    }
}

TEST_F(Opzioni, FirstStart)
{
    // termina says whether closing the first-start window ends the program. Cancel, F9 or No end
    // it. Escape without changes, or a successful save, lets it go on.
    const struct
    {
        const char* nome;
        std::function<void(Opzioni&)> chiudi;
        bool termina;
    } casi[] = {
        {"Annulla ends the program", [](Opzioni& t) { t.clic("BAnnulla"); }, true},
        {"F9 ends the program", [](Opzioni& t) { QTest::keyClick(&t.finestra(), Qt::Key_F9); }, true},
        {"No to the question ends the program",
         [](Opzioni& t) {
             t.scrivi("ECitta", QStringLiteral("Pisa"));
             t.dialogs().queueAnswer(Answer::No);
             QTest::keyClick(t.controllo<QLineEdit>("ECitta"), Qt::Key_Escape);
         },
         true},
        {"Escape on an untouched window goes on",
         [](Opzioni& t) { QTest::keyClick(t.controllo<QLineEdit>("EDenominazione"), Qt::Key_Escape); },
         false},
        {"a save goes on",
         [](Opzioni& t) {
             t.scrivi("EDenominazione", QStringLiteral("Studio Neri"));
             t.scrivi("EPiva", QStringLiteral("01234567890"));
             t.clic("BSalva");
         },
         false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri(true);
        c.chiudi(*this);
        EXPECT_FALSE(finestra().isVisible());
        EXPECT_EQ(finestra().terminaProgramma(), c.termina);
    }
    // Only the last case saves, so the stored name comes from it. The No case discarded its typed
    // city.
    EXPECT_EQ(impostazione("RAGIONE_SOCIALE").toString(), QStringLiteral("Studio Neri"));
}

TEST_F(Opzioni, LogoIsLoadedAndDeleted)
{
    azienda();
    // A 40x20 red JPG is written in the temp folder and its bytes are read back, so the stored
    // LOGO can be compared byte for byte.
    QImage immagine(40, 20, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    const QString file = cartella() + QStringLiteral("/temp/marchio.jpg");
    ASSERT_TRUE(immagine.save(file, "JPG"));
    QFile letto(file);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    const QByteArray byte = letto.readAll();

    apri();
    // The next file dialog returns this path.
    dialogs().queueFile(file);
    clic("BCaricaLogo");
    // The box shows only the file name, without the folder.
    EXPECT_EQ(controllo<QLineEdit>("ELogo")->text(), QStringLiteral("marchio.jpg"));
    EXPECT_FALSE(controllo<QLabel>("DBImgLogo")->pixmap().isNull());
    EXPECT_FALSE(finestra().invariato());
    clic("BSalva");
    EXPECT_EQ(impostazione("NOMELOGO").toString(), QStringLiteral("marchio.jpg"));
    EXPECT_EQ(impostazione("LOGO").toByteArray(), byte);

    // Deleted, then left with No: the stored logo stays.
    apri();
    clic("BEliminaLogo");
    EXPECT_TRUE(controllo<QLineEdit>("ELogo")->text().isEmpty());
    dialogs().queueAnswer(Answer::No);
    finestra().close();
    EXPECT_EQ(impostazione("LOGO").toByteArray(), byte);
    // The data module's dataset still holds the logo name as well, not just the database row.
    EXPECT_EQ(dm().TOpzioni.value(QStringLiteral("NOMELOGO")).toString(), QStringLiteral("marchio.jpg"));

    // Deleted, then saved.
    apri();
    // The reopened window shows the stored logo again.
    EXPECT_FALSE(controllo<QLabel>("DBImgLogo")->pixmap().isNull());
    clic("BEliminaLogo");
    clic("BSalva");
    EXPECT_TRUE(impostazione("NOMELOGO").isNull());
    EXPECT_TRUE(impostazione("LOGO").isNull());
}

TEST_F(Opzioni, APasswordChangedByAnotherTransactionIsNeitherLostNorAConflict)
{
    azienda();
    // PSW is changed by a separate statement after the data module has started. Saving another
    // field must then raise no error and must not overwrite PSW with an older value.
    ASSERT_TRUE(SqlDiretto::esegui(dm().Database,
                                   QStringLiteral("UPDATE TIMPOSTAZIONI SET PSW = 'nuova' WHERE ID = 1")));
    apri();
    scrivi("ECitta", QStringLiteral("Lucca"));
    clic("BSalva");
    EXPECT_TRUE(dialogs().errors().isEmpty()) << dialogs().errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(finestra().isVisible());
    EXPECT_EQ(impostazione("CITTA").toString(), QStringLiteral("Lucca"));
    EXPECT_EQ(impostazione("PSW").toString(), QStringLiteral("nuova"));
}

TEST_F(Opzioni, RequestForACustomReportOpensAMailToAddress)
{
    apri();
    clic("BRichiediReport");
    // The request opens exactly one URL, and it is a mailto address.
    ASSERT_EQ(dialogs().urls().size(), 1);
    EXPECT_TRUE(dialogs().urls().first().startsWith(QStringLiteral("mailto:")));
    finestra().close();
}

TEST_F(Opzioni, EveryBoxIsNamedByItsCaption)
{
    apri();
    // Every line edit, combo box and plain text edit must have a non-empty accessible name. Line
    // edits inside combo boxes and Qt's internal children named "qt_" are skipped.
    for (QWidget* w : finestra().findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        if (qobject_cast<QComboBox*>(w->parentWidget()) || w->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        const QString nome = a->text(QAccessible::Name);
        EXPECT_FALSE(nome.isEmpty()) << w->objectName().toStdString();
    }
    finestra().close();
}
