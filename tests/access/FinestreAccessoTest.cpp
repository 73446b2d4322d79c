// The splash, the about window and the update window: sizes and texts, what each link and button opens,
// and that opening a link leaves the window as it was.
#include <string>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/FileVersion.h"

#include "access/UAggiornamento.h"
#include "access/UInfo.h"
#include "access/USplashScreen.h"

#include "support/ScriptedDialogs.h"
#include "support/StampaQt.h"

namespace {

std::string s(const QString& testo)
{
    return testo.toStdString();
}

template <class T> T* figlio(QWidget& w, const char* nome)
{
    // Reports a missing child by its name without stopping the test; callers that need the pointer
    // follow with ASSERT_TRUE.
    T* c = w.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

} // namespace

TEST(SplashTest, ShowsThePictureAndTheVersionFromTheFirstPaint)
{
    TFSplashScreen splash;
    // mostra shows the splash, and the checks below run right after it, before any event
    // processing.
    splash.mostra();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(543, 291));
    auto* versione = figlio<QLabel>(splash, "LVersione");
    ASSERT_TRUE(versione);
    // The label reads the program's name followed by the version taken from the running binary.
    EXPECT_EQ(s(versione->text()), s(QStringLiteral("Brevora ") + platform::FileVersion::ownVersion()));
    EXPECT_EQ(versione->geometry(), QRect(438, 270, 105, 13));
    auto* immagine = figlio<QLabel>(splash, "Image1");
    ASSERT_TRUE(immagine);
    EXPECT_FALSE(immagine->pixmap().isNull()) << "the picture is in the program's resources";
    // One pixel inside the frame on each side: 1 + 541 = 542 and 1 + 289 = 290 leave the last
    // column and row of the 543 by 291 window to the outline.
    EXPECT_EQ(immagine->geometry(), QRect(1, 1, 541, 289));
    // The frame's outline is black, its inside white.
    const QImage quadro = splash.grab().toImage();
    EXPECT_EQ(quadro.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(quadro.pixelColor(542, 290), QColor(Qt::black));
}

TEST(InfoTest, EachAreaOpensItsAddressOnceAndTheWindowStays)
{
    ScriptedDialogs dialogs;
    TFInfo info(dialogs);
    info.show();
    EXPECT_EQ(s(info.windowTitle()), "Info");
    EXPECT_EQ(info.size(), QSize(519, 263));
    auto* immagine = figlio<QLabel>(info, "Image1");
    ASSERT_TRUE(immagine);
    EXPECT_FALSE(immagine->pixmap().isNull());

    // Each area is a button placed over the picture, with its expected geometry and the address it
    // passes to the dialogs.
    const struct
    {
        const char* nome;
        QRect area;
        const char* indirizzo;
    } casi[] = {
        {"LSitoProdotto", QRect(336, 39, 173, 22), "https://www.brevora.it"},
        {"LSitoProduttore", QRect(391, 243, 94, 15), "https://www.brevora.it/chi-siamo"},
        {"LPosta", QRect(286, 243, 96, 15), "mailto:info@brevora.it"},
    };
    QStringList attesi;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        auto* area = figlio<QPushButton>(info, c.nome);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->geometry(), c.area);
        EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(area->accessibleName().isEmpty());
        // A click appends exactly one address, so the list grows by one per case in this order.
        QTest::mouseClick(area, Qt::LeftButton);
        attesi << QString::fromLatin1(c.indirizzo);
        EXPECT_EQ(dialogs.urls(), attesi);
        EXPECT_TRUE(info.isVisible());
    }
    // The keyboard reaches them too.
    auto* posta = figlio<QPushButton>(info, "LPosta");
    // Space on the focused mail button opens it once more, making four addresses in all: three
    // clicks and one key.
    posta->setFocus();
    QTest::keyClick(posta, Qt::Key_Space);
    EXPECT_EQ(dialogs.urls().size(), 4);
    // Opening links shows no message at all.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(AggiornamentoTest, TextsLinkAndButtons)
{
    const QString pagina = QStringLiteral("https://www.brevora.it/scarica");
    ScriptedDialogs dialogs;
    {
        TFAggiornamento finestra(pagina, dialogs);
        finestra.show();
        EXPECT_EQ(s(finestra.windowTitle()), "Aggiornamento");
        EXPECT_EQ(finestra.size(), QSize(317, 132));
        // Shown as a tool window.
        EXPECT_TRUE(finestra.windowFlags().testFlag(Qt::Tool));
        EXPECT_EQ(s(figlio<QLabel>(finestra, "LMessaggio")->text()),
                  "E' stata rilasciata una nuova versione del programma. Desideri aggiornare la versione "
                  "attualmente installata sul tuo computer?");
        EXPECT_EQ(s(figlio<QLabel>(finestra, "LInformazioni")->text()),
                  "Per maggiori informazioni vai su : ");
        auto* aggiorna = figlio<QPushButton>(finestra, "BAggiorna");
        auto* non = figlio<QPushButton>(finestra, "BNonAggiornare");
        EXPECT_EQ(aggiorna->geometry(), QRect(197, 96, 116, 33));
        EXPECT_EQ(non->geometry(), QRect(8, 96, 116, 33));
        EXPECT_EQ(s(aggiorna->text()), "&Aggiorna");
        EXPECT_EQ(s(non->text()), "&Non Aggiornare");

        // The link opens the product's site and leaves the window open.
        auto* sito = figlio<QPushButton>(finestra, "LSito");
        EXPECT_EQ(s(sito->text()), "www.brevora.it");
        // The link opens the site's root, not the download page the window was given.
        QTest::mouseClick(sito, Qt::LeftButton);
        EXPECT_EQ(dialogs.urls(), QStringList{QStringLiteral("https://www.brevora.it")});
        EXPECT_TRUE(finestra.isVisible());

        // "Non Aggiornare" rejects and closes, and opens nothing: the count stays at the one site
        // link.
        QTest::mouseClick(non, Qt::LeftButton);
        EXPECT_EQ(finestra.result(), QDialog::Rejected);
        EXPECT_FALSE(finestra.isVisible());
        EXPECT_EQ(dialogs.urls().size(), 1);
    }
    // Aggiorna accepts in both cases, but only a web page address is opened; a file address opens
    // nothing.
    const struct
    {
        const char* caso;
        QString indirizzo;
        QStringList aperti;
    } casi[] = {
        {"web page", pagina, {pagina}},
        {"file address", QStringLiteral("file:///usr/bin/xdg-open"), {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // Fresh dialogs for each case, so urls holds only what this window opened.
        ScriptedDialogs d;
        TFAggiornamento finestra(c.indirizzo, d);
        finestra.show();
        QTest::mouseClick(finestra.findChild<QPushButton*>(QStringLiteral("BAggiorna")), Qt::LeftButton);
        EXPECT_EQ(finestra.result(), QDialog::Accepted);
        EXPECT_EQ(d.urls(), c.aperti);
    }
}
