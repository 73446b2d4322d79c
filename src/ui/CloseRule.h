#pragma once

#include <functional>

#include <QString>

namespace ui {

class Dialogs;

//! The rule of every edit window about to close. Without unsaved changes \a discard runs and the window
//! may close. Otherwise \a question is asked with Yes, No and Cancel: Yes runs \a save (its errors shown
//! by the handler guard) and lets the window close only when it succeeded; No runs \a discard; Cancel
//! keeps the window open. Returns true when the window may close.
bool mayClose(Dialogs& dialogs, bool modified, const QString& question, const std::function<bool()>& save,
              const std::function<void()>& discard);

} // namespace ui
