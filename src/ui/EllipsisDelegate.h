#pragma once

#include <functional>

#include <QStyledItemDelegate>

namespace ui {

//! Draws an always-visible "…" button at the right end of a cell and calls back when it is pressed;
//! the cell itself is edited as usual.
class EllipsisDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Pressed = std::function<void(const QModelIndex& index)>;

    explicit EllipsisDelegate(Pressed pressed, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    //! The button's place inside a cell.
    static QRect buttonRect(const QRect& cell);

private:
    Pressed m_pressed;
};

} // namespace ui
