/*
 * Edits one reminder row of a dataset the caller has already put into insert or edit state,
 * showing its date, text and done flag through a field binder. Edits clear m_invariato; Salva
 * (button or F10) posts the row only when the text is not blank, and then closes. Every other way
 * out (Annulla, F9, Escape, the title bar) goes through closeEvent, which runs the close rule once
 * and then ends the modal loop. m_regolaInCorso keeps a save made from inside the close rule from
 * calling close() a second time.
 */
#include "masterdata/UPromemoria.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

#include "db/Dataset.h"
#include "ui/CloseRule.h"
#include "ui/Controls.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/WindowKeys.h"

TFPromemoria::TFPromemoria(db::Dataset& QPromemoria, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_QPromemoria(QPromemoria), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FPromemoria"));
    setWindowTitle(QStringLiteral("Promemoria"));
    setModal(true);
    // Nothing keeps a pointer to the window after it closes, so each opening needs a new object.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    creaControlli();
    // Set after the layout exists, so the layouts cannot stretch the window beyond 480 by 250.
    setFixedSize(480, 250);
}

TFPromemoria::~TFPromemoria() = default;

void TFPromemoria::creaControlli()
{
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(48, 48);
    // The program's pictures are registered by the main window; without them the corner stays empty.
    if (const QString immagine = QStringLiteral(":/icons/brevora.svg"); QFile::exists(immagine))
        Image1->setPixmap(QIcon(immagine).pixmap(48, 48));

    DBDate = new ui::DateEdit;
    DBDate->setObjectName(QStringLiteral("DBDate"));
    DBDate->setFixedWidth(100);
    DBPromemoria = new QPlainTextEdit;
    DBPromemoria->setObjectName(QStringLiteral("DBPromemoria"));
    // Tab goes on to "Completato", as the window's tab order says.
    DBPromemoria->setTabChangesFocus(true);
    DBSaldato = new QCheckBox(QStringLiteral("Completato"));
    DBSaldato->setObjectName(QStringLiteral("DBSaldato"));

    auto* etichettaData = new QLabel(QStringLiteral("Data"));
    etichettaData->setBuddy(DBDate);
    auto* etichettaPromemoria = new QLabel(QStringLiteral("Promemoria"));
    etichettaPromemoria->setBuddy(DBPromemoria);
    DBDate->setAccessibleName(etichettaData->text());
    DBPromemoria->setAccessibleName(etichettaPromemoria->text());

    auto* campi = new QFormLayout;
    campi->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    campi->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    campi->setVerticalSpacing(8);
    campi->addRow(etichettaData, DBDate);
    campi->addRow(etichettaPromemoria, DBPromemoria);
    campi->addRow(QString(), DBSaldato);

    auto* sopra = new QHBoxLayout;
    sopra->setSpacing(14);
    sopra->addWidget(Image1, 0, Qt::AlignTop);
    sopra->addLayout(campi, 1);

    BSalva = ui::commandButton(QStringLiteral("BSalva"), QStringLiteral("Salva (F10)"), QString(), 110);
    BAnnulla = ui::commandButton(QStringLiteral("BAnnulla"), QStringLiteral("Annulla (F9)"), QString(), 110);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BSalva);
    pulsanti->addWidget(BAnnulla);

    auto* principale = new QVBoxLayout(this);
    principale->setContentsMargins(12, 12, 12, 12);
    principale->setSpacing(12);
    principale->addLayout(sopra, 1);
    principale->addLayout(pulsanti);

    setTabOrder(DBDate, DBPromemoria);
    setTabOrder(DBPromemoria, DBSaldato);
    setTabOrder(DBSaldato, BSalva);
    setTabOrder(BSalva, BAnnulla);

    m_binder = new ui::FieldBinder(m_QPromemoria, m_dialogs, this);
    // Connected before the binder's own handler, so that an over-long text is cut before it is stored.
    connect(DBPromemoria, &QPlainTextEdit::textChanged, this, &TFPromemoria::limitaDescrizione);
    m_binder->bind(DBDate, QStringLiteral("DATA"));
    m_binder->bind(DBPromemoria, QStringLiteral("DESCRIZIONE"));
    m_binder->bind(DBSaldato, QStringLiteral("COMPLETATO"));
    connect(m_binder, &ui::FieldBinder::userChanged, this, [this] { m_invariato = false; });
    // A date typed only in part is not stored yet, but it is still an edit.
    connect(DBDate, &QLineEdit::textEdited, this, [this] { m_invariato = false; });

    connect(BSalva, &QPushButton::clicked, this, &TFPromemoria::BSalvaClick);
    connect(BAnnulla, &QPushButton::clicked, this, &TFPromemoria::BAnnullaClick);
    // The captions promise these keys, as in the customer and article windows; the value being typed
    // is committed first.
    auto* tasti = new ui::WindowKeys(this);
    tasti->add(Qt::Key_F9, [this] { BAnnullaClick(); });
    tasti->add(Qt::Key_F10, [this] { BSalvaClick(); });
    tasti->add(Qt::Key_Escape, [this] { close(); });
}

void TFPromemoria::limitaDescrizione()
{
    // characterCount() also counts the closing paragraph mark, hence the minus one. With 251
    // characters typed the count is 252 and 251 exceeds 250, so the text from position 250 to the
    // end is removed.
    if (DBPromemoria->document()->characterCount() - 1 <= kLunghezzaDescrizione)
        return;
    QTextCursor taglio(DBPromemoria->document());
    taglio.setPosition(kLunghezzaDescrizione);
    taglio.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    taglio.removeSelectedText();
}

void TFPromemoria::preparaPromemoria()
{
    m_binder->refresh();
    // With no screen the window keeps its position. On a 1920x1080 screen the centre is (959,539)
    // and the window's own centre is (239,124), so the window moves to (720,415).
    if (const QScreen* schermo = screen())
        move(schermo->availableGeometry().center() - rect().center());
}

void TFPromemoria::ApriPromemoria()
{
    preparaPromemoria();
    exec();
}

void TFPromemoria::BSalvaClick()
{
    // Cleared before saving, so the close that follows a successful save reaches the close rule
    // with no pending edit to ask about.
    m_invariato = true;
    ui::guard(m_dialogs, [this] { SalvaPromemoria(); });
}

void TFPromemoria::BAnnullaClick()
{
    // The close rule is then told that there are no edits to keep.
    m_invariato = true;
    close();
}

bool TFPromemoria::SalvaPromemoria()
{
    // Text made only of blanks counts as empty, so the row stays unposted and the window stays
    // open.
    if (DBPromemoria->toPlainText().trimmed().isEmpty()) {
        m_dialogs.info(QStringLiteral("Immettere la descrizione!"));
        DBPromemoria->setFocus();
        return false;
    }
    m_QPromemoria.post();
    // While the close rule runs, closeEvent is already handling a close, so only the result is
    // reported back.
    if (!m_regolaInCorso)
        close();
    return true;
}

bool TFPromemoria::puoChiudere()
{
    // Asks only when something was edited. The save step can return false on empty text, and then
    // the window stays open.
    return ui::mayClose(
        m_dialogs, !m_invariato,
        QStringLiteral("Sono state effettuate delle modifiche, salvare le modifiche apportate?"),
        [this] { return SalvaPromemoria(); }, [this] { m_QPromemoria.cancel(); });
}

void TFPromemoria::closeEvent(QCloseEvent* event)
{
    // Once the rule has let the window go, later close events pass without asking again.
    if (!m_chiusuraDecisa) {
        // Starts false, so the close is refused unless puoChiudere returns true.
        bool consentita = false;
        m_regolaInCorso = true;
        ui::guard(m_dialogs, [&] { consentita = puoChiudere(); });
        m_regolaInCorso = false;
        if (!consentita) {
            event->ignore();
            return;
        }
        m_chiusuraDecisa = true;
    }
    event->accept();
    // Ends the modal loop of ApriPromemoria with Accepted, whether the row was posted or
    // cancelled.
    done(QDialog::Accepted);
}

// Without this override, Escape would end the dialog directly, and the close rule would never run.
void TFPromemoria::reject()
{
    // Escape closes through the close rule, like the title bar's close button.
    close();
}
