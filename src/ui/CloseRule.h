#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace ui {

class Dialogs;

//! The rule of every edit window about to close. Without unsaved changes \a discard runs and the window
//! may close. Otherwise \a question is asked with Yes, No and Cancel: Yes runs \a save (its errors shown
//! by the handler guard) and lets the window close only when it succeeded; No runs \a discard; Cancel
//! keeps the window open. While the program is ending every close is answered No without asking.
//! Returns true when the window may close.
//! With \a withCancel false the question has only Yes and No.
bool mayClose(Dialogs& dialogs, bool modified, const QString& question, const std::function<bool()>& save,
              const std::function<void()>& discard, bool withCancel = true);

//! The process-wide switch that makes every close discard unsaved changes without a question.
void setEnding(bool ending);
bool isEnding();

//! Ends the program in order when the system asks it to: sets the ending switch, closes the modal windows
//! from the top one down (each close ends its own event loop), closes \a mainWindow (may be null) and
//! ends the event loop. A second call while ending does nothing.
void endProgram(QWidget* mainWindow);

} // namespace ui
