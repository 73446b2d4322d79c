#include "ui/WindowKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

int refusals = 0;

} // namespace

void noteRefusedInput()
{
    ++refusals;
}

WindowKeys::WindowKeys(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    // Seen by the application first, so a cell editor's own handling of Escape never comes before
    // the window's.
    qApp->installEventFilter(this);
}

void WindowKeys::add(int key, std::function<void()> action)
{
    m_actions.insert(key, std::move(action));
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const auto action = m_actions.constFind(key->key());
    if (action == m_actions.constEnd())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window || !m_window->isVisible())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The key is the window's: no shortcut elsewhere takes it, and it arrives as a key press.
        event->accept();
        return true;
    }
    if (key->isAutoRepeat())
        return true;
    if (!commitTypedValue(m_window))
        return true;
    // The action may close and free the window, this object with it.
    const std::function<void()> run = *action;
    run();
    return true;
}

bool commitTypedValue(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        return true;
    const int before = refusals;
    QPointer<QWidget> back = focus;
    for (QWidget* w = focus->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            QWidget* editor = view->indexWidget(view->currentIndex());
            if (editor && (editor == focus || editor->isAncestorOf(focus)))
                back = view;
            break;
        }
    }
    focus->clearFocus();
    if (back && !QApplication::focusWidget() && back->isVisible())
        back->setFocus(Qt::OtherFocusReason);
    return refusals == before;
}

} // namespace ui
