#pragma once

#include <functional>

class QString;

namespace ui {

class Dialogs;

//! Runs one user action. A database or conversion error shows its message in an error box titled
//! "Brevora" and ends only that action; no exception ever reaches the event loop.
//! Returns false when the action failed.
bool guard(Dialogs& dialogs, const std::function<void()>& action);

//! Runs a save that may meet its record changed or deleted by another workstation since it was read. Then
//! nothing was written: \a domanda asks whether to read the record again, and "Sì" runs \a ricarica
//! (which drops this window's changes); "No" keeps them on screen, unsaved. Any other failure is shown as
//! guard() does. Returns what \a salva returned, false after a failure.
bool saveOrReload(Dialogs& dialogs, const QString& domanda, const std::function<bool()>& salva,
                  const std::function<void()>& ricarica);

} // namespace ui
