#include <exception>

#include <QApplication>
#include <QMessageBox>

#include "db/DbError.h"
#include "platform/FileVersion.h"

#include "app/UDM.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevora"));
    QApplication::setApplicationVersion(platform::FileVersion::ownVersion());
    QApplication::setQuitOnLastWindowClosed(true);

    TDM dm(QApplication::applicationDirPath());
    try {
        // The window steps arrive with the windows themselves; until then the start-up ends here.
        dm.DataModuleCreate(TDM::PassiFinestre{});
    } catch (const db::DbError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), e.message());
        return 1;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), QString::fromLocal8Bit(e.what()));
        return 1;
    }

    // Without a main window there is nothing to run.
    if (QApplication::topLevelWidgets().isEmpty())
        return 0;
    return QApplication::exec();
}
