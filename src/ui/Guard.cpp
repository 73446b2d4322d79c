#include "ui/Guard.h"

#include <exception>

#include <QString>

#include "db/DbError.h"
#include "ui/Dialogs.h"

namespace ui {

bool guard(Dialogs& dialogs, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const db::DbError& e) {
        dialogs.error(e.message());
    } catch (const std::exception& e) {
        dialogs.error(QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs.error(QStringLiteral("Errore imprevisto."));
    }
    return false;
}

} // namespace ui
