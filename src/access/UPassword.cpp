/*
 * Runs the login window, which checks the typed password against a verifier stored in column PSW
 * of TIMPOSTAZIONI and, in change mode, stores a new one. Apri creates the window, runs it modally
 * and returns true only when it was accepted without the end-the-program flag. On its first show,
 * FormShow reads the stored verifier and, when it equals the default one, a queued call shows a
 * reminder balloon. Entra checks the password, saves a new one if typed, then runs alEntrare. Any
 * database error or exception there reports an error and rejects. Every reject sets the flag that
 * tells the caller to end the program.
 */
#include "access/UPassword.h"

#include <exception>
#include <utility>

#include <QColor>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "platform/LoginCipher.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "ui/BalloonTip.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include "access/Risorse.h"
#include "app/UDM.h"

// The picture is a resource of this static library, registered by hand from outside any namespace (the
// macro declares the registration function where it is used).
namespace {

// The statements keep the text the program has always run.
const QString kLeggiPassword = QStringLiteral("SElECT PSW from TIMPOSTAZIONI");
// passwordGiusta appends the quoted verifier after the trailing "= ".
const QString kCercaPassword = QStringLiteral("SElECT PSW from TIMPOSTAZIONI where PSW = ");
// %1 becomes the quoted verifier; only the row with id 1 is written, and salvaPassword requires
// that exactly one row changed.
const QString kScriviPassword = QStringLiteral("UPDATE TIMPOSTAZIONI set PSW = %1 where id = 1");

// creaControlli checks that this path exists; when it does not, the picture label simply stays
// empty.
const QString kImmagine = QStringLiteral(":/access/password.svg");

constexpr int kLarghezza = 256;
// The boxes and buttons start at x 88 and are 159 wide, so they end at 247, inside the
// 256-pixel-wide window.
constexpr int kColonna = 88;
constexpr int kLarghezzaColonna = 159;
constexpr int kAltezzaCasella = 21;
constexpr int kAltezzaPulsante = 25;
// A new password of 1 to 3 characters is turned down; an empty one means no change.
constexpr int kLunghezzaMinima = 4;

const QColor kColoreEtichette(0, 62, 91);
const QColor kColorePulsanti(0, 0, 128);

//! Bold Tahoma of \a punti points in \a colore, underlined for the captions.
void stile(QWidget* w, int punti, bool sottolineato, QPalette::ColorRole ruolo, const QColor& colore)
{
    QFont f(QStringLiteral("Tahoma"), punti);
    f.setBold(true);
    f.setUnderline(sottolineato);
    w->setFont(f);
    QPalette p = w->palette();
    p.setColor(ruolo, colore);
    w->setPalette(p);
}

QLabel* etichetta(QWidget* finestra, const QString& testo, QLineEdit* casella)
{
    QLabel* l = ui::captionLabel(testo, casella);
    // Reparented so the label belongs to the window and is deleted with it.
    l->setParent(finestra);
    stile(l, 8, true, QPalette::WindowText, kColoreEtichette);
    return l;
}

QLineEdit* casella(QWidget* finestra, const QString& nome)
{
    auto* e = new QLineEdit(finestra);
    e->setObjectName(nome);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return e;
}

QPushButton* pulsante(QWidget* finestra, const QString& nome, const QString& testo)
{
    QPushButton* b = ui::commandButton(nome, testo);
    b->setParent(finestra);
    stile(b, 9, false, QPalette::ButtonText, kColorePulsanti);
    return b;
}

} // namespace

TFPassword::TFPassword(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FPassword"));
    setWindowTitle(QStringLiteral("Password"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette bianco = palette();
    bianco.setColor(QPalette::Window, Qt::white);
    setPalette(bianco);
    setAutoFillBackground(true);

    creaControlli();
    // The window starts in normal mode, where the new-password row is hidden and the buttons cover
    // its place.
    LNuovaPassword->hide();
    ENuovaPassword->hide();
    disponi(kAltezzaNormale);
}

TFPassword::~TFPassword() = default;

void TFPassword::creaControlli()
{
    caricaRisorseAccesso();
    IPassword = new QLabel(this);
    IPassword->setObjectName(QStringLiteral("IPassword"));
    IPassword->setGeometry(8, 6, 72, 72);
    IPassword->setAlignment(Qt::AlignCenter);
    if (QFile::exists(kImmagine))
        IPassword->setPixmap(QIcon(kImmagine).pixmap(QSize(72, 72)));

    EPassword = casella(this, QStringLiteral("EPassword"));
    EPassword->setGeometry(kColonna, 26, kLarghezzaColonna, kAltezzaCasella);
    LPassword = etichetta(this, QStringLiteral("Password:"), EPassword);
    LPassword->setObjectName(QStringLiteral("LPassword"));
    LPassword->move(kColonna, 6);
    LPassword->adjustSize();

    ENuovaPassword = casella(this, QStringLiteral("ENuovaPassword"));
    ENuovaPassword->setGeometry(kColonna, 66, kLarghezzaColonna, kAltezzaCasella);
    LNuovaPassword = etichetta(this, QStringLiteral("Nuova Password:"), ENuovaPassword);
    LNuovaPassword->setObjectName(QStringLiteral("LNuovaPassword"));
    LNuovaPassword->move(kColonna, 47);
    LNuovaPassword->adjustSize();

    BEntra = pulsante(this, QStringLiteral("BEntra"), QStringLiteral("Entra"));
    // Enter in either box presses it.
    BEntra->setDefault(true);
    BCambiaPassword = pulsante(this, QStringLiteral("BCambiaPassword"), QStringLiteral("Cambia password"));

    setTabOrder(EPassword, ENuovaPassword);
    setTabOrder(ENuovaPassword, BEntra);
    setTabOrder(BEntra, BCambiaPassword);

    m_promemoria = new ui::BalloonTip(this);

    connect(BEntra, &QPushButton::clicked, this, &TFPassword::BEntraClick);
    connect(BCambiaPassword, &QPushButton::clicked, this, &TFPassword::BCambiaPasswordClick);
}

void TFPassword::disponi(int altezza)
{
    setFixedSize(kLarghezza, altezza);
    // The two buttons keep their distance from the bottom, so they move below the new-password box.
    BEntra->setGeometry(kColonna, altezza - 2 * kAltezzaPulsante - 2, kLarghezzaColonna, kAltezzaPulsante);
    BCambiaPassword->setGeometry(kColonna, altezza - kAltezzaPulsante - 1, kLarghezzaColonna,
                                 kAltezzaPulsante);
}

void TFPassword::impostaModo(bool cambio)
{
    m_modoCambio = cambio;
    disponi(cambio ? kAltezzaCambio : kAltezzaNormale);
    LNuovaPassword->setVisible(cambio);
    ENuovaPassword->setVisible(cambio);
    LPassword->setText(cambio ? QStringLiteral("Vecchia Password") : QStringLiteral("Password"));
    LPassword->adjustSize();
    BEntra->setText(cambio ? QStringLiteral("Cambia") : QStringLiteral("Entra"));
    // Each switch of mode puts the focus back on the first box.
    EPassword->setFocus();
}

bool TFPassword::Apri(TDM& dm, ui::Dialogs& dialogs, std::function<void()> alEntrare)
{
    TFPassword finestra(dm, dialogs);
    finestra.alEntrare = std::move(alEntrare);
    if (QScreen* schermo = finestra.screen())
        finestra.move(schermo->availableGeometry().center() - finestra.rect().center());
    const int esito = finestra.exec();
    // reject sets terminaProgramma, so a closed window, or one closed after a database error,
    // returns false.
    return esito == QDialog::Accepted && !finestra.terminaProgramma();
}

void TFPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows the window system makes on its own, such as a restore after minimising, do not read
    // the database again.
    if (event->spontaneous())
        return;
    FormShow();
}

void TFPassword::FormShow()
{
    try {
        m_dm.TSDatabase.ensureActive();
        // Opens the connection if needed and compares the one stored value with the default
        // verifier.
        m_passwordPredefinita = db::Query::scalar(m_dm.TSDatabase, kLeggiPassword).toString() ==
                                platform::LoginCipher::defaultVerifier();
    } catch (const std::exception&) {
        // Without the stored verifier there is nothing to remind of; the password is asked all the same.
        m_passwordPredefinita = false;
    }
    if (!m_passwordPredefinita)
        return;
    // Placed once the window stands where the window system put it.
    QMetaObject::invokeMethod(this, &TFPassword::mostraPromemoria, Qt::QueuedConnection);
}

void TFPassword::mostraPromemoria()
{
    // The window may have closed before the queued call ran.
    if (!isVisible())
        return;
    m_promemoria->showAt(EPassword, QStringLiteral("Attenzione"),
                         QStringLiteral("La password di default (9462) non è stata ancora cambiata."));
}

void TFPassword::mousePressEvent(QMouseEvent* event)
{
    // Any click in the window dismisses the reminder.
    m_promemoria->hide();
    QDialog::mousePressEvent(event);
}

void TFPassword::reject()
{
    // Whichever way the window is closed without entering, the program ends.
    m_terminaProgramma = true;
    m_promemoria->hide();
    QDialog::reject();
}

void TFPassword::termina()
{
    // The message is shown before the window closes, so the user learns why the program ends.
    m_dialogs.error(QStringLiteral("Si è verificato un errore nel Database!"));
    reject();
}

bool TFPassword::passwordGiusta(const QString& password)
{
    const QString verificatore = platform::LoginCipher::verifier(password);
    m_dm.TSDatabase.ensureActive();
    const QVariant trovato =
        db::Query::scalar(m_dm.TSDatabase, kCercaPassword + db::SqlLiteral::quote(verificatore));
    // An invalid result and a different text both count as a wrong password.
    return trovato.isValid() && trovato.toString() == verificatore;
}

void TFPassword::salvaPassword(const QString& nuova)
{
    const QString verificatore = platform::LoginCipher::verifier(nuova);
    const qint64 righe =
        db::Query::execute(m_dm.TSDatabase, kScriviPassword.arg(db::SqlLiteral::quote(verificatore)));
    // Reporting a change that reached no row would lock the user out at the next start.
    if (righe != 1)
        throw db::DbError(QStringLiteral("La riga delle impostazioni non è presente in archivio."));
    // Committed and a new transaction started at once, so the new verifier is on disk before the
    // user is told.
    m_dm.TSDatabase.commit();
    m_dm.TSDatabase.start();

    // The shared settings row still holds the old verifier in an older snapshot: read it again, so no
    // later save of the settings writes the old one back or meets the changed row as a conflict.
    if (m_dm.TOpzioni.state() == db::Dataset::State::Browse) {
        // Refreshed only when the settings dataset is not being edited, so unsaved edits in it are
        // not thrown away.
        m_dm.TSTOpzioni.commit();
        m_dm.TSTOpzioni.start();
        m_dm.TOpzioni.refresh();
    }
}

void TFPassword::BEntraClick()
{
    bool giusta = false;
    // When the guarded check throws, the click ends here and the window stays open.
    if (!ui::guard(m_dialogs, [&] { giusta = passwordGiusta(EPassword->text()); }))
        return;
    // A wrong password gives no message: the typed text is selected so it can be retyped at once.
    if (!giusta) {
        EPassword->setFocus();
        EPassword->selectAll();
        return;
    }

    const QString nuova = ENuovaPassword->text();
    // For example "abc" has size 3, below 4, and is refused; the change mode and the other box are
    // left as they are.
    if (!nuova.isEmpty() && nuova.size() < kLunghezzaMinima) {
        m_dialogs.info(QStringLiteral("La password deve contenere almeno 4 caratteri!"));
        ENuovaPassword->setFocus();
        ENuovaPassword->selectAll();
        return;
    }

    try {
        // The new-password box may hold text only in change mode, since Cambia password will not
        // switch back while it has any.
        if (!nuova.isEmpty()) {
            salvaPassword(nuova);
            m_dialogs.info(QStringLiteral("La Password è stata modificata correttamente!"));
        }
        m_promemoria->hide();
        if (alEntrare)
            alEntrare();
    } catch (...) {
        termina();
        return;
    }
    // Reached only after the password was right and every step succeeded.
    accept();
}

void TFPassword::BCambiaPasswordClick()
{
    m_promemoria->hide();
    // Text already typed in the new-password box blocks switching modes, so a new password is
    // never hidden yet still saved.
    if (!ENuovaPassword->text().isEmpty())
        return;
    impostaModo(!m_modoCambio);
}
