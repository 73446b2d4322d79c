/*
 * A delegate that draws the cell's text narrowed on the right, then a style-drawn "…" push button
 * in the freed strip. buttonRect gives the strip for painting, hit testing and the editor's width
 * alike. Mouse presses and double clicks inside it are kept from the base delegate, and a left
 * release there calls the callback. The editor is narrowed the same way, so the button stays
 * visible while editing.
 */
#include "ui/EllipsisDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {
// Button width in pixels; the text and the editor leave 2 more pixels before it.
constexpr int kButtonWidth = 20;
}

EllipsisDelegate::EllipsisDelegate(Pressed pressed, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_pressed(std::move(pressed))
{
}

QRect EllipsisDelegate::buttonRect(const QRect& cell)
{
    // Capped at 22 and kept 2 pixels under the cell: a 30-high cell gives 22, an 18-high one gives
    // 16.
    const int height = std::min(cell.height() - 2, 22);
    // For a cell spanning x 0 to 99, right() is 99 and the button spans x 79 to 98.
    return QRect(cell.right() - kButtonWidth, cell.top() + 1, kButtonWidth, height);
}

void EllipsisDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem text = option;
    // For the same cell the text ends at x 77.
    text.rect.setRight(option.rect.right() - kButtonWidth - 2);
    QStyledItemDelegate::paint(painter, text, index);

    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("…");
    // Always drawn enabled and raised; a press does not change its look.
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool EllipsisDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The release is consumed even when no callback is set.
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            if (m_pressed)
                m_pressed(index);
            return true;
        }
    }
    // Keeps these events from the base delegate, so a click on the button does not also act on the
    // cell.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (buttonRect(option.rect).contains(mouse->position().toPoint()))
            return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void EllipsisDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyleOptionViewItem shorter = option;
    shorter.rect.setRight(option.rect.right() - kButtonWidth - 2);
    QStyledItemDelegate::updateEditorGeometry(editor, shorter, index);
}

} // namespace ui
