// The login window on a real database: the reminder balloon of the default password, entering, wrong
// passwords, changing the password, the two modes, closing, database errors, and a settings window saved
// after a change of password.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/LoginCipher.h"
#include "db/DbError.h"
#include "ui/BalloonTip.h"

#include "access/UPassword.h"
#include "app/UDM.h"
#include "settings/UOpzioni.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

using platform::LoginCipher;

// The reminder balloon's text while the stored verifier is still the default one.
const QString Promemoria = QStringLiteral("La password di default (9462) non è stata ancora cambiata.");
const QString Modificata = QStringLiteral("La Password è stata modificata correttamente!");
// Shown only when the old password is right and the new one is shorter than four characters.
const QString TroppoCorta = QStringLiteral("La password deve contenere almeno 4 caratteri!");
// The message shown before the window ends the program after a database failure while changing or
// entering.
const QString ErroreDatabase = QStringLiteral("Si è verificato un errore nel Database!");

} // namespace

class Password : public ::testing::Test
{
public:
    void TearDown() override
    {
        // Hidden before being destroyed, then every queued dialog answer must have been consumed.
        if (m_finestra)
            m_finestra->hide();
        m_finestra.reset();
        EXPECT_TRUE(m_dialogs.allAnswersUsed()) << "a queued answer was never asked for";
    }

    TDM& dm() { return *m_dm; }
    ScriptedDialogs& dialogs() { return m_dialogs; }

    //! A new login window, shown as the start-up shows it, counting the entries.
    TFPassword& apri()
    {
        // The previous window goes first, so findChild lookups can only reach the new one.
        m_finestra.reset();
        m_entrate = 0;
        m_finestra = std::make_unique<TFPassword>(dm(), dialogs());
        // Counts how many times the window lets the user in; entrato expects exactly one.
        m_finestra->alEntrare = [this] { ++m_entrate; };
        m_finestra->show();
        // Made active so the focus checks see the password box as the focused widget.
        QApplication::setActiveWindow(m_finestra.get());
        // The balloon follows once the window is on screen.
        QCoreApplication::processEvents();
        return *m_finestra;
    }
    TFPassword& finestra() { return *m_finestra; }

    template <class T> T* controllo(const char* nome)
    {
        // Null without a window; the EXPECT names the missing control.
        T* c = m_finestra ? m_finestra->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    QLineEdit* password() { return controllo<QLineEdit>("EPassword"); }
    QLineEdit* nuova() { return controllo<QLineEdit>("ENuovaPassword"); }
    QPushButton* entra() { return controllo<QPushButton>("BEntra"); }
    QPushButton* cambia() { return controllo<QPushButton>("BCambiaPassword"); }
    ui::BalloonTip* fumetto() { return controllo<ui::BalloonTip>("BalloonTip"); }

    // Selecting everything first makes typing replace the old text. An empty text is typed as
    // Delete, because keyClicks with nothing to type would leave the old text in place.
    void scrivi(QLineEdit* box, const QString& testo)
    {
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        if (testo.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, testo);
    }
    void clic(QPushButton* b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    //! Types \a attuale and presses "Entra".
    void accedi(const QString& attuale)
    {
        scrivi(password(), attuale);
        clic(entra());
    }
    //! Switches to change mode, types both passwords and presses "Cambia".
    void cambiaPassword(const QString& attuale, const QString& nuovaPassword)
    {
        clic(cambia());
        ASSERT_TRUE(finestra().modoCambio());
        scrivi(password(), attuale);
        scrivi(nuova(), nuovaPassword);
        clic(entra());
    }

    QString verificatore() { return impostazione("PSW").toString(); }
    QVariant impostazione(const char* campo)
    {
        // The column name is inserted into the query text, and the query always reads the settings
        // row with ID 1.
        return SqlDiretto::leggi(
            dm().Database,
            QStringLiteral("SELECT %1 FROM TIMPOSTAZIONI WHERE ID = 1").arg(QString::fromLatin1(campo)));
    }
    //! Stores the verifier of \a testo as another copy of the program would.
    testing::AssertionResult memorizza(const QString& testo)
    {
        // Writes the verifier exactly as LoginCipher computes it, bypassing the window; the result
        // lets callers wrap it in ASSERT_TRUE.
        return SqlDiretto::esegui(dm().Database,
                                  QStringLiteral("UPDATE TIMPOSTAZIONI SET PSW = :PSW WHERE ID = 1"),
                                  {{QStringLiteral("PSW"), LoginCipher::verifier(testo)}});
    }

    //! The window has let the user in, once.
    void entrato()
    {
        EXPECT_EQ(m_entrate, 1);
        EXPECT_FALSE(finestra().isVisible());
        EXPECT_EQ(finestra().result(), QDialog::Accepted);
        EXPECT_FALSE(finestra().terminaProgramma());
        // The balloon must be gone once the user is in.
        EXPECT_FALSE(fumetto()->isShown());
    }
    //! The window is still asking.
    void inAttesa()
    {
        EXPECT_EQ(m_entrate, 0);
        EXPECT_TRUE(finestra().isVisible());
        EXPECT_FALSE(finestra().terminaProgramma());
    }

    TempProgramFolder m_folder;
    // Started from the folder, so m_folder must be declared first; it is destroyed after the
    // module.
    std::unique_ptr<TDM> m_dm = m_folder.startDataModule();
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TFPassword> m_finestra;
    int m_entrate = 0;
};

TEST_F(Password, NewDatabaseShowsTheReminderAndEntersWith9462OnEnter)
{
    apri();
    ui::BalloonTip* balloon = fumetto();
    ASSERT_NE(balloon, nullptr);
    // A new database still holds the default verifier, which is what brings up the reminder.
    EXPECT_TRUE(balloon->isShown());
    EXPECT_EQ(balloon->title(), QStringLiteral("Attenzione"));
    EXPECT_EQ(balloon->text(), Promemoria);
    EXPECT_EQ(balloon->target(), password());
    EXPECT_EQ(balloon->width(), 200);
    // Under the password box, without taking the keyboard from it.
    EXPECT_EQ(balloon->y(), password()->mapToGlobal(QPoint(0, password()->height())).y());
    // Showing the balloon leaves the login window active and the password box focused.
    EXPECT_EQ(QApplication::activeWindow(), &finestra());
    EXPECT_EQ(QApplication::focusWidget(), password());

    scrivi(password(), QStringLiteral("9462"));
    // Return enters just as the Entra button does.
    QTest::keyClick(password(), Qt::Key_Return);
    entrato();
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Password, WrongPasswordSelectsItsTextAndAsksAgain)
{
    ASSERT_TRUE(memorizza(QStringLiteral("Segreta")));
    apri();
    EXPECT_FALSE(fumetto()->isShown());
    // Checks are case sensitive and count a trailing space; once a password is stored, 9462 is
    // wrong too, and so is an empty box.
    for (const char* sbagliata : {"segreta", "SEGRETA", "Segreta ", "9462", ""}) {
        SCOPED_TRACE(sbagliata);
        accedi(QString::fromUtf8(sbagliata));
        inAttesa();
        // After each refusal the whole text is selected, so the next typing replaces it, and the
        // focus stays in the box.
        EXPECT_EQ(password()->selectedText(), password()->text());
        EXPECT_EQ(QApplication::focusWidget(), password());
    }
    // Wrong passwords bring up no message at all.
    EXPECT_TRUE(dialogs().shown().isEmpty());
    accedi(QStringLiteral("Segreta"));
    entrato();
}

TEST_F(Password, ChangedPasswordIsTheOnlyOneAcceptedUntilChangedBackTo9462)
{
    const QString lunga = QStringLiteral("una password lunga");
    apri();
    // A successful change also lets the user in, showing only Modificata.
    cambiaPassword(QStringLiteral("9462"), lunga);
    entrato();
    EXPECT_EQ(dialogs().shown(), QStringList{Modificata});
    EXPECT_EQ(verificatore(), LoginCipher::verifier(lunga));

    // The next start: no reminder, and the old password is wrong.
    dialogs().clear();
    // The stored verifier is no longer the default, so the next window shows no reminder.
    apri();
    EXPECT_FALSE(fumetto()->isShown());
    accedi(QStringLiteral("9462"));
    inAttesa();
    cambiaPassword(lunga, QStringLiteral("9462"));
    entrato();
    EXPECT_EQ(dialogs().shown(), QStringList{Modificata});
    // Changing back to 9462 stores the default verifier itself, and the reminder returns.
    EXPECT_EQ(verificatore(), LoginCipher::defaultVerifier());

    apri();
    EXPECT_TRUE(fumetto()->isShown());
}

TEST_F(Password, NewPasswordNeedsFourCharactersAndTheRightOldOne)
{
    const struct
    {
        const char* nome;
        const char* attuale;
        const char* nuova;
        bool cambiata;
        QStringList messaggi;
    } casi[] = {
        {"four characters", "9462", "abcd", true, {Modificata}},
        {"three characters", "9462", "abc", false, {TroppoCorta}},
        {"one character", "9462", "x", false, {TroppoCorta}},
        {"a wrong old password comes first", "9461", "abc", false, {}},
        {"a wrong old password changes nothing", "9461", "abcde", false, {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case starts from 9462, since the first one changes it.
        ASSERT_TRUE(memorizza(QStringLiteral("9462")));
        dialogs().clear();
        apri();
        cambiaPassword(QString::fromUtf8(c.attuale), QString::fromUtf8(c.nuova));
        EXPECT_EQ(dialogs().shown(), c.messaggi);
        if (c.cambiata) {
            entrato();
            EXPECT_EQ(verificatore(), LoginCipher::verifier(QString::fromUtf8(c.nuova)));
            continue;
        }
        inAttesa();
        EXPECT_EQ(verificatore(), LoginCipher::defaultVerifier());
        // A refused change leaves the window in change mode, with the main button still reading
        // "Cambia".
        EXPECT_TRUE(finestra().modoCambio());
        EXPECT_EQ(entra()->text(), QStringLiteral("Cambia"));
    }
}

TEST_F(Password, ChangeButtonSwitchesModesUnlessANewPasswordIsTyped)
{
    struct Aspetto
    {
        int altezza;
        QString etichetta;
        QString pulsante;
        bool nuovaVisibile;
        QRect entra;
        QRect cambia;
    };
    const Aspetto normale{106,   QStringLiteral("Password"), QStringLiteral("Entra"),
                          false, QRect(88, 54, 159, 25),     QRect(88, 80, 159, 25)};
    // Change mode adds 42 pixels of height: 148 against 106, and both buttons sit lower by the
    // same amount (54 to 96, 80 to 122) to leave room for the new password row.
    const Aspetto modoCambio{148,
                             QStringLiteral("Vecchia Password"),
                             QStringLiteral("Cambia"),
                             true,
                             QRect(88, 96, 159, 25),
                             QRect(88, 122, 159, 25)};
    const auto verifica = [this](const Aspetto& a) {
        EXPECT_EQ(finestra().size(), QSize(256, a.altezza));
        EXPECT_EQ(controllo<QLabel>("LPassword")->text(), a.etichetta);
        EXPECT_EQ(entra()->text(), a.pulsante);
        EXPECT_EQ(nuova()->isVisible(), a.nuovaVisibile);
        EXPECT_EQ(controllo<QLabel>("LNuovaPassword")->isVisible(), a.nuovaVisibile);
        EXPECT_EQ(entra()->geometry(), a.entra);
        EXPECT_EQ(cambia()->geometry(), a.cambia);
    };

    apri();
    EXPECT_EQ(controllo<QLabel>("LPassword")->text(), QStringLiteral("Password:"));
    EXPECT_EQ(entra()->geometry(), normale.entra);
    EXPECT_EQ(password()->geometry(), QRect(88, 26, 159, 21));
    EXPECT_TRUE(fumetto()->isShown());

    clic(cambia());
    // Switching mode hides the reminder balloon.
    EXPECT_FALSE(fumetto()->isShown());
    EXPECT_EQ(nuova()->geometry(), QRect(88, 66, 159, 21));
    verifica(modoCambio);
    // The focus goes back to the old password box after each switch.
    EXPECT_EQ(QApplication::focusWidget(), password());
    clic(cambia());
    verifica(normale);
    EXPECT_EQ(QApplication::focusWidget(), password());

    // Once a new password is typed, Cambia no longer leaves change mode, so that text is not
    // hidden and lost.
    clic(cambia());
    scrivi(nuova(), QStringLiteral("abcd"));
    clic(cambia());
    EXPECT_TRUE(finestra().modoCambio());
    verifica(modoCambio);
}

TEST_F(Password, ClosingTheWindowEndsTheProgram)
{
    const struct
    {
        const char* nome;
        std::function<void(Password&)> chiudi;
    } casi[] = {
        {"close box", [](Password& t) { t.finestra().close(); }},
        {"Escape", [](Password& t) { QTest::keyClick(t.password(), Qt::Key_Escape); }},
        {"Escape in change mode",
         [](Password& t) {
             t.clic(t.cambia());
             t.scrivi(t.nuova(), QStringLiteral("abcd"));
             // Escape in the new password box closes the window even with a new password typed.
             QTest::keyClick(t.nuova(), Qt::Key_Escape);
         }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri();
        scrivi(password(), QStringLiteral("9462"));
        c.chiudi(*this);
        // Every way of closing rejects the window and asks the program to end, without entering.
        EXPECT_FALSE(finestra().isVisible());
        EXPECT_EQ(finestra().result(), QDialog::Rejected);
        EXPECT_TRUE(finestra().terminaProgramma());
        EXPECT_FALSE(fumetto()->isShown());
        EXPECT_EQ(m_entrate, 0);
    }
    // None of the closings stored anything, not even the typed "abcd".
    EXPECT_EQ(verificatore(), LoginCipher::defaultVerifier());
}

TEST_F(Password, ApriTellsTheStartUpWhetherToGoOn)
{
    const struct
    {
        const char* nome;
        std::function<void(TFPassword&)> azione;
        bool avanti;
        int entrate;
    } casi[] = {
        {"the right password",
         [](TFPassword& w) {
             auto* e = w.findChild<QLineEdit*>(QStringLiteral("EPassword"));
             QTest::keyClicks(e, QStringLiteral("9462"));
             QTest::keyClick(e, Qt::Key_Return);
         },
         true, 1},
        {"closed", [](TFPassword& w) { w.close(); }, false, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        bool trovata = false;
        // Runs inside the modal loop, on the window the start-up opened.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* login = qobject_cast<TFPassword*>(w);
                // Only a visible TFPassword counts, so a hidden window left by an earlier step is
                // skipped.
                if (!login || !login->isVisible())
                    continue;
                trovata = true;
                c.azione(*login);
                return;
            }
        });
        int entrate = 0;
        // Apri returns whether the start-up goes on, and calls the entry callback only when the
        // user got in.
        EXPECT_EQ(TFPassword::Apri(dm(), dialogs(), [&] { ++entrate; }), c.avanti);
        EXPECT_TRUE(trovata);
        EXPECT_EQ(entrate, c.entrate);
    }
}

TEST_F(Password, DatabaseErrorWhileChangingOrEnteringEndsTheProgram)
{
    // A settings row that refuses a new verifier, as a damaged or read-only database would.
    ASSERT_TRUE(SqlDiretto::esegui(dm().Database, QStringLiteral(R"(
        CREATE EXCEPTION E_PSW_BLOCCATA 'verificatore bloccato';
        SET TERM ^ ;
        CREATE TRIGGER TIMPOSTAZIONI_PSW FOR TIMPOSTAZIONI BEFORE UPDATE AS
        BEGIN
          IF (NEW.PSW IS DISTINCT FROM OLD.PSW) THEN EXCEPTION E_PSW_BLOCCATA;
        END^
        SET TERM ; ^
    )")));
    apri();
    cambiaPassword(QStringLiteral("9462"), QStringLiteral("nuova1"));
    // A failed change shows only ErroreDatabase, closes the window and ends the program.
    EXPECT_EQ(dialogs().shown(), QStringList{ErroreDatabase});
    EXPECT_FALSE(finestra().isVisible());
    EXPECT_TRUE(finestra().terminaProgramma());
    EXPECT_EQ(m_entrate, 0);
    // The rejected update left the default verifier in place.
    EXPECT_EQ(verificatore(), LoginCipher::defaultVerifier());

    // The main window failing to open is the same.
    dialogs().clear();
    apri();
    // A database error thrown while the main window opens is caught by the login window and
    // treated the same way.
    finestra().alEntrare = [] { throw db::DbError(QStringLiteral("dbgrid")); };
    accedi(QStringLiteral("9462"));
    EXPECT_EQ(dialogs().shown(), QStringList{ErroreDatabase});
    EXPECT_FALSE(finestra().isVisible());
    EXPECT_TRUE(finestra().terminaProgramma());
}

TEST_F(Password, DatabaseErrorWhileCheckingIsShownAndTheWindowStays)
{
    apri();
    // The connection is gone only while the password is checked.
    dm().Database.disconnect();
    accedi(QStringLiteral("9462"));
    dm().Database.reconnect();
    ASSERT_EQ(dialogs().errors().size(), 1);
    EXPECT_FALSE(dialogs().errors().first().isEmpty());
    // The check's failure shows the database's own error through errors(), not ErroreDatabase, and
    // the window stays.
    EXPECT_NE(dialogs().errors().first(), ErroreDatabase);
    inAttesa();

    dialogs().clear();
    // Once reconnected, the same password lets the user in.
    accedi(QStringLiteral("9462"));
    entrato();
}

TEST_F(Password, BalloonGoesOnAClickOnTheBackgroundAndFollowsTheWindow)
{
    apri();
    ui::BalloonTip* balloon = fumetto();
    ASSERT_TRUE(balloon->isShown());
    // The balloon's offset from the window, which must stay the same when the window moves.
    const QPoint scarto = balloon->pos() - finestra().pos();
    finestra().move(finestra().pos() + QPoint(30, 20));
    EXPECT_EQ(balloon->pos() - finestra().pos(), scarto);

    // A click on a caption is a click on the background too; a click in a box is not.
    QTest::mouseClick(password(), Qt::LeftButton);
    // A click inside the password box leaves the balloon.
    EXPECT_TRUE(balloon->isShown());
    QTest::mouseClick(controllo<QLabel>("LPassword"), Qt::LeftButton);
    EXPECT_FALSE(balloon->isShown());

    apri();
    ASSERT_TRUE(fumetto()->isShown());
    // A point left of all boxes and buttons, which all start at x 88, so it hits the window
    // background.
    QTest::mouseClick(&finestra(), Qt::LeftButton, {}, QPoint(40, 95));
    EXPECT_FALSE(fumetto()->isShown());
    inAttesa();
}

TEST_F(Password, BoxesAreNamedByTheirCaptions)
{
    const auto nome = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? a->text(QAccessible::Name) : QString();
    };
    apri();
    // Each box takes its accessible name from its caption, colon included.
    EXPECT_EQ(nome(password()), QStringLiteral("Password:"));
    EXPECT_EQ(nome(entra()), QStringLiteral("Entra"));
    EXPECT_EQ(nome(cambia()), QStringLiteral("Cambia password"));
    clic(cambia());
    // In change mode the names follow the new captions.
    EXPECT_EQ(nome(password()), QStringLiteral("Vecchia Password"));
    EXPECT_EQ(nome(nuova()), QStringLiteral("Nuova Password:"));
    EXPECT_EQ(nome(entra()), QStringLiteral("Cambia"));
}

TEST_F(Password, SettingsSavedAfterAChangeKeepTheNewPassword)
{
    apri();
    // The change stores the verifier of "nuova1" before the settings window exists.
    cambiaPassword(QStringLiteral("9462"), QStringLiteral("nuova1"));
    entrato();
    EXPECT_EQ(dialogs().shown(), QStringList{Modificata});
    dialogs().clear();

    // The first start goes on to the settings window, as the main window opens it.
    TFOpzioni opzioni(dm(), dialogs());
    // Set before prepara, as on a first start, and prepara runs before the window is shown.
    opzioni.PrimoAvvio = true;
    opzioni.prepara();
    opzioni.show();
    QApplication::setActiveWindow(&opzioni);
    const auto scriviIn = [&](const char* nome, const QString& testo) {
        auto* e = opzioni.findChild<QLineEdit*>(QString::fromLatin1(nome));
        ASSERT_NE(e, nullptr) << nome;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, testo);
    };
    scriviIn("EDenominazione", QStringLiteral("Studio Neri"));
    scriviIn("EPiva", QStringLiteral("01234567890"));
    auto* salva = opzioni.findChild<QPushButton*>(QStringLiteral("BSalva"));
    ASSERT_NE(salva, nullptr);
    QTest::mouseClick(salva, Qt::LeftButton);

    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(opzioni.isVisible());
    EXPECT_FALSE(opzioni.terminaProgramma());
    // Saving the settings row must keep the verifier stored by the change rather than write back
    // an older one.
    EXPECT_EQ(verificatore(), LoginCipher::verifier(QStringLiteral("nuova1")));
    EXPECT_EQ(impostazione("RAGIONE_SOCIALE").toString(), QStringLiteral("Studio Neri"));
    EXPECT_EQ(impostazione("PIVA").toString(), QStringLiteral("01234567890"));

    // And the next start takes the new password.
    apri();
    // A non-default verifier means no reminder on the next start.
    EXPECT_FALSE(fumetto()->isShown());
    accedi(QStringLiteral("nuova1"));
    entrato();
}
