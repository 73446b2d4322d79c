/*
 * Shows the about window: a fixed picture covering the whole client area, with three invisible
 * flat buttons laid over chosen regions of it. Each button opens an address through ui::Dialogs
 * when clicked, and also shows it as a tooltip. Apri builds the window on the stack, centres it
 * over the parent and runs it modally; the result is not used.
 */
#include "access/UInfo.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "ui/Dialogs.h"

#include "access/Indirizzi.h"
#include "access/Risorse.h"

TFInfo::TFInfo(ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_dialogs(dialogs)
{
    // The resources must be registered before the picture below is loaded from ":/access/".
    caricaRisorseAccesso();
    setObjectName(QStringLiteral("FInfo"));
    setWindowTitle(QStringLiteral("Info"));
    setAutoFillBackground(true);
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, Qt::white);
    setPalette(sfondo);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/access/info.jpg")));
    // The window is fixed to this label's 519 by 263 geometry, not to the pixmap's own size.
    Image1->setGeometry(0, 0, 519, 263);
    // The window takes the size of its picture.
    setFixedSize(Image1->size());

    // Each rectangle is in picture pixels, over the part of the image that shows that link.
    areaCollegamento("LSitoProdotto", QRect(336, 39, 173, 22), QStringLiteral("Sito del prodotto"),
                     Indirizzi::sitoProdotto());
    areaCollegamento("LSitoProduttore", QRect(391, 243, 94, 15), QStringLiteral("Sito del produttore"),
                     Indirizzi::sitoProduttore());
    areaCollegamento("LPosta", QRect(286, 243, 96, 15), QStringLiteral("Scrivi al produttore"),
                     Indirizzi::postaProduttore());
}

QPushButton* TFInfo::areaCollegamento(const char* nome, const QRect& area, const QString& descrizione,
                                      const QString& indirizzo)
{
    // Invisible over the picture, yet a button: reachable with Tab and named for screen readers.
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->setGeometry(area);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(descrizione);
    // For "mailto:" addresses the first 7 characters are dropped, so the tooltip shows just the
    // mail address.
    b->setToolTip(indirizzo.startsWith(QLatin1String("mailto:")) ? indirizzo.mid(7) : indirizzo);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                    "QPushButton:focus { border: 1px dotted #0B5C7A; }"));
    // The address is captured by value because the argument is a reference, often to a temporary
    // such as Indirizzi::sitoProdotto()'s result.
    connect(b, &QPushButton::clicked, this, [this, indirizzo] { m_dialogs.openUrl(indirizzo); });
    return b;
}

void TFInfo::Apri(ui::Dialogs& dialogs, QWidget* parent)
{
    TFInfo finestra(dialogs, parent);
    // With no parent the window keeps Qt's default position.
    if (parent)
        finestra.move(parent->geometry().center() - finestra.rect().center());
    finestra.exec();
}
