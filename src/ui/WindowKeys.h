#pragma once

#include <functional>

#include <QHash>
#include <QObject>

class QWidget;

namespace ui {

//! Gives a window the first look at its command keys (F5, F9, F10, Escape...): whichever of its
//! controls has the focus, even a grid cell being edited, the value being typed is first committed as
//! leaving the control would commit it, and then the key's action runs unless the value was refused.
//! Open drop-down lists and other windows keep their own keys.
class WindowKeys : public QObject
{
    Q_OBJECT

public:
    //! Watches the keys of \a window, which owns this object.
    explicit WindowKeys(QWidget* window);

    //! Runs \a action when \a key (without modifiers) is pressed anywhere in the window.
    void add(int key, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QHash<int, std::function<void()>> m_actions;
};

//! Commits the value being typed in the focused control of \a window (a grid cell's editor, an edit
//! box) exactly as moving the focus away would, then gives the focus back to that control, or to its
//! grid when the cell editor closed. Returns false when the control refused the value (it told the
//! user why), so a key's action does not go on past it.
bool commitTypedValue(QWidget* window);

//! Called by a control that refuses a value it is given (a number or date that is none), after
//! telling the user.
void noteRefusedInput();

} // namespace ui
