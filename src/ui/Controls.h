#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {

//! A push button named for people and tests. Its icon comes from the program's pictures when they are
//! loaded (tests run without them). It never presses itself on Enter, so Enter in an edit box neither
//! saves nor cancels by accident.
QPushButton* commandButton(const QString& objectName, const QString& text, const QString& icon = QString(),
                           int minimumWidth = 0);

//! A caption that names \a buddy: screen readers announce the box by it.
QLabel* captionLabel(const QString& text, QWidget* buddy);

//! Names a control that has no caption label of its own (a rate box beside its check box), together
//! with the line of an editable combo box.
void nameControl(QWidget* control, const QString& name);

//! Makes \a combo editable, with the same inline completion of its items an editable combo box has,
//! but sets the completion up when the box is first focused or typed into: building a completer and a
//! popup list for every box was most of the time it took to open a window with many of them.
void makeEditable(QComboBox* combo);

} // namespace ui
