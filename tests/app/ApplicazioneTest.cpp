// The application set-up the program runs at start: window titles read exactly as the windows set them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include "app/Applicazione.h"

// The desktop platforms (xcb, Wayland, Windows) make the title they show from the window's own with this
// Qt function; the offscreen platform shows none, so the test asks Qt for the same text.
QT_BEGIN_NAMESPACE
class QPlatformWindow
{
public:
    static QString formatWindowTitle(const QString& title, const QString& separator);
};
QT_END_NAMESPACE

namespace {

QString titoloMostrato(const QWidget& finestra)
{
    return QPlatformWindow::formatWindowTitle(finestra.windowHandle()->title(), QStringLiteral(" \u2014 "));
}

} // namespace

TEST(Applicazione, WindowTitlesShowExactlyTheirCaption)
{
    impostaApplicazione(*qApp);
    QMessageBox domanda(QMessageBox::Question, QStringLiteral("Attenzione!"), QStringLiteral("Salvare?"),
                        QMessageBox::Yes | QMessageBox::No);
    QDialog editor;
    editor.setWindowTitle(QStringLiteral("Nuova Fattura"));
    QMainWindow principale;
    principale.setWindowTitle(QStringLiteral("Brevora"));
    const struct
    {
        const char* titolo;
        QWidget& finestra;
    } casi[] = {{"Attenzione!", domanda}, {"Nuova Fattura", editor}, {"Brevora", principale}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.titolo);
        c.finestra.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.finestra));
        EXPECT_EQ(titoloMostrato(c.finestra).toStdString(), c.titolo);
        c.finestra.hide();
    }
}
