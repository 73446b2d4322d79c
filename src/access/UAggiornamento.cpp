/*
 * Builds and runs the modal window that announces a newer version: two bold underlined captions, a
 * link-styled button with the product address, and the Aggiorna and Non Aggiornare buttons, all at
 * fixed pixel positions. Apri makes the window on the stack, centres it on the primary screen and
 * runs it. Aggiorna opens the caller's address in the browser when it is a web address and
 * accepts. Non Aggiornare, or closing the window, rejects, and Apri turns the result into true or
 * false. The ui::Dialogs reference is kept for every browser opening, so it must outlive the
 * window.
 */
#include "access/UAggiornamento.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "platform/Http.h"
#include "ui/Dialogs.h"

#include "access/Indirizzi.h"

TFAggiornamento::TFAggiornamento(const QString& indirizzo, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_indirizzo(indirizzo),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FAggiornamento"));
    setWindowTitle(QStringLiteral("Aggiornamento"));
    setFixedSize(317, 132);
    setAutoFillBackground(true);
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, Qt::white);
    setPalette(sfondo);

    // The window's texts are laid out for the program's small dialog font.
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setPointSize(8);
    setFont(carattere);
    QFont evidenza = carattere;
    evidenza.setBold(true);
    evidenza.setUnderline(true);
    QPalette testo = palette();
    // Both captions take this dark blue text colour along with the bold underlined font in the
    // loop below.
    testo.setColor(QPalette::WindowText, QColor(61, 89, 118));

    LMessaggio = new QLabel(QStringLiteral("E' stata rilasciata una nuova versione del programma. Desideri "
                                           "aggiornare la versione attualmente installata sul tuo computer?"),
                            this);
    LMessaggio->setObjectName(QStringLiteral("LMessaggio"));
    LMessaggio->setWordWrap(true);
    LMessaggio->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LMessaggio->setGeometry(8, 7, 305, 39);

    LInformazioni = new QLabel(QStringLiteral("Per maggiori informazioni vai su : "), this);
    LInformazioni->setObjectName(QStringLiteral("LInformazioni"));
    LInformazioni->move(8, 63);
    for (QLabel* l : {LMessaggio, LInformazioni}) {
        l->setFont(evidenza);
        l->setPalette(testo);
    }
    // Sized after the font is set, so its right edge is right for placing the address button
    // beside it.
    LInformazioni->adjustSize();

    // The product's address looks and works like a link, and is a button for the keyboard and screen readers.
    LSito = new QPushButton(
        Indirizzi::sitoProdotto().mid(Indirizzi::sitoProdotto().indexOf(QLatin1String("www."))), this);
    LSito->setObjectName(QStringLiteral("LSito"));
    LSito->setFlat(true);
    LSito->setCursor(Qt::PointingHandCursor);
    LSito->setStyleSheet(
        QStringLiteral("QPushButton { color: blue; border: none; padding: 0; text-align: left; }"
                       "QPushButton:hover { color: red; }"
                       "QPushButton:focus { text-decoration: underline; }"));
    // Screen readers still get the full address, scheme included.
    LSito->setAccessibleDescription(Indirizzi::sitoProdotto());
    LSito->adjustSize();
    // The button starts at x 199, or 2 pixels past the caption when the caption is wider. It is
    // centred vertically on the caption's line: with a caption 13 high and a button 17 high, y is
    // 63 + (13 - 17) / 2 = 61.
    LSito->move(std::max(199, LInformazioni->geometry().right() + 2),
                63 + (LInformazioni->height() - LSito->height()) / 2);
    // Opens the product site without closing the window, so the user can still choose.
    connect(LSito, &QPushButton::clicked, this, [this] { m_dialogs.openUrl(Indirizzi::sitoProdotto()); });

    BAggiorna = new QPushButton(QStringLiteral("&Aggiorna"), this);
    BAggiorna->setObjectName(QStringLiteral("BAggiorna"));
    BAggiorna->setGeometry(197, 96, 116, 33);
    connect(BAggiorna, &QPushButton::clicked, this, &TFAggiornamento::BAggiornaClick);

    BNonAggiornare = new QPushButton(QStringLiteral("&Non Aggiornare"), this);
    BNonAggiornare->setObjectName(QStringLiteral("BNonAggiornare"));
    BNonAggiornare->setGeometry(8, 96, 116, 33);
    connect(BNonAggiornare, &QPushButton::clicked, this, &TFAggiornamento::BNonAggiornareClick);

    // Keyboard order runs Aggiorna, Non Aggiornare, then the address; Aggiorna is the default and
    // holds the focus, so Enter updates.
    setTabOrder(BAggiorna, BNonAggiornare);
    setTabOrder(BNonAggiornare, LSito);
    BAggiorna->setDefault(true);
    BAggiorna->setFocus();
}

void TFAggiornamento::BAggiornaClick()
{
    // The address comes from the server: only a web page is handed to the browser.
    if (platform::Http::isWebAddress(QUrl(m_indirizzo)))
        m_dialogs.openUrl(m_indirizzo);
    // Accepts even when nothing was opened, so Apri still reports true.
    accept();
}

void TFAggiornamento::BNonAggiornareClick()
{
    reject();
}

bool TFAggiornamento::Apri(const QString& indirizzo, ui::Dialogs& dialogs, QWidget* parent)
{
    TFAggiornamento finestra(indirizzo, dialogs, parent);
    // Without a primary screen the window stays where Qt places it.
    if (QScreen* schermo = QGuiApplication::primaryScreen())
        finestra.move(schermo->availableGeometry().center() - finestra.rect().center());
    return finestra.exec() == QDialog::Accepted;
}
