#include <exception>
#include <memory>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>

#include "db/DbError.h"
#include "platform/FileVersion.h"
#include "report/Fonts.h"
#include "ui/MessageDialogs.h"

#include "app/UDM.h"
#include "documents/UFattura.h"
#include "mainwindow/UMain.h"

namespace {

// Qt's own texts (buttons of the message boxes, calendar, context menus) in Italian.
void caricaTraduzioni(QApplication& app)
{
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brevora"));
    QApplication::setApplicationVersion(platform::FileVersion::ownVersion());
    QApplication::setQuitOnLastWindowClosed(false);
    caricaTraduzioni(app);
    // The templates name Tahoma, Arial and Calibri; the metric-compatible free fonts stand in for them.
    report::installFontSubstitutions();

    ui::MessageDialogs dialogs;
    TDM dm(QApplication::applicationDirPath());
    std::unique_ptr<TFMain> finestra;

    TDM::PassiFinestre passi;
    // 9. The main window, not shown yet.
    passi.creaFinestraPrincipale = [&] { finestra = std::make_unique<TFMain>(dm, dialogs); };
    // 12. Until the login window exists, the main window is shown where it will show it.
    passi.login = [&] {
        // Without a window manager "maximized" means nothing, so the window also takes the whole screen.
        if (QScreen* schermo = QGuiApplication::primaryScreen())
            finestra->setGeometry(schermo->availableGeometry());
        finestra->showMaximized();
    };

    try {
        dm.DataModuleCreate(passi);
    } catch (const db::DbError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), e.message());
        return 1;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), QString::fromUtf8(e.what()));
        return 1;
    }

    if (!finestra || !finestra->isVisible())
        return 0;
    return QApplication::exec();
}
