#pragma once

class QComboBox;

namespace ui {

//! Lets an editable combo box take digits only, however the text arrives (keys, pasting, the
//! accessibility bus); its listed words ("Esente") still come from the list. Other character keys are
//! ignored outright, so they do not even drop the selection. With \a backspace false the backspace key
//! is ignored too, and a listed word is replaced only by selecting it and typing; otherwise its letters
//! may be deleted one by one.
void acceptDigitsOnly(QComboBox* box, bool backspace);

} // namespace ui
