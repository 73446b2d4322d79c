#pragma once

namespace ui {

//! Makes combo boxes tell screen readers their caption (accessible name or buddy label) as their name,
//! and their text as their value. Qt's own combo boxes on Linux give their text for both, so a box was
//! announced by what it holds ("Rossi Srl") instead of what it is ("Intestatario:"). Call it once,
//! after the application object exists.
void installAccessibility();

} // namespace ui
