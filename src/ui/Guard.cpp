/*
 * Turns any exception thrown by a user action into an error box and a false result. saveOrReload()
 * builds on guard() to treat a conflict error as a question about reloading, and shows every other
 * failure.
 */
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

bool saveOrReload(Dialogs& dialogs, const QString& domanda, const std::function<bool()>& salva,
                  const std::function<void()>& ricarica)
{
    bool salvato = false;
    bool conflitto = false;
    guard(dialogs, [&] {
        try {
            salvato = salva();
        } catch (const db::DbError& e) {
            // Errors other than a conflict are rethrown, so the surrounding guard() shows them as
            // usual.
            if (e.kind() != db::DbError::Kind::Conflict)
                throw;
            conflitto = true;
        }
    });
    // The reload is guarded as well, so its own failure is shown and goes no further.
    if (conflitto && dialogs.ask(domanda) == Dialogs::Answer::Yes)
        guard(dialogs, ricarica);
    return salvato;
}

} // namespace ui
