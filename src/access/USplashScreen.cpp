/*
 * Shows a frameless splash window while the program starts: the product picture, scaled into a
 * 1-pixel inset, with the program's version in small text at the bottom right. paintEvent paints a
 * white background with a black 1-pixel frame, which the inset leaves visible around the picture.
 * mostra centres the window on the primary screen and forces an immediate paint and event pass,
 * because the work that follows blocks the event loop.
 */
#include "access/USplashScreen.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "platform/FileVersion.h"

#include "access/Risorse.h"

TFSplashScreen::TFSplashScreen(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    caricaRisorseAccesso();
    setObjectName(QStringLiteral("FSplashScreen"));
    // The splash never takes the keyboard focus from the window the user is in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(543, 291);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Inset by 1 pixel on each side of the 543 by 291 window, so the frame drawn in paintEvent
    // stays visible.
    Image1->setGeometry(1, 1, 541, 289);
    Image1->setPixmap(QPixmap(QStringLiteral(":/access/splash.jpg")));
    Image1->setScaledContents(true);

    LVersione = new QLabel(this);
    LVersione->setObjectName(QStringLiteral("LVersione"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    LVersione->setFont(f);
    LVersione->setText(QStringLiteral("Brevora ") + platform::FileVersion::ownVersion());
    LVersione->setGeometry(438, 270, 105, 13);
    // Screen readers announce the version line as the window's name.
    setAccessibleName(LVersione->text());
}

void TFSplashScreen::mostra()
{
    if (QScreen* schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
    show();
    raise();
    // The requests that follow block the start: paint now, so the window is whole while they wait.
    repaint();
    // Handles the pending events once, so the window manager maps the window before the blocking
    // work starts.
    QCoreApplication::processEvents();
}

void TFSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    // Shrunk by 1 so the 1-pixel pen draws the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
