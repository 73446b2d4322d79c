#pragma once

#include <functional>

namespace ui {

class Dialogs;

//! Runs one user action. A database or conversion error shows its message in an error box titled
//! "Brevora" and ends only that action; no exception ever reaches the event loop.
//! Returns false when the action failed.
bool guard(Dialogs& dialogs, const std::function<void()>& action);

} // namespace ui
