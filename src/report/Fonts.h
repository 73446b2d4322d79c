#pragma once

namespace report {

//! Makes the fonts templates name available under free stand-ins with the same metrics: Tahoma and Arial
//! print in Liberation Sans, Calibri in Carlito. Call once at start, before any report is laid out.
void installFontSubstitutions();

} // namespace report
