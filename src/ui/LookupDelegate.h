#pragma once

#include <functional>

#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

namespace ui {

//! Edits a grid cell through a drop-down list with several columns (for instance code, description and
//! price): the user types the text of the first column or picks a row, and the chosen row's key is
//! handed on. Typing a text that no row has leaves the cell as it was.
class LookupDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    //! One row of the list: the key handed on when it is chosen and the texts of its columns.
    struct Item
    {
        QVariant key;
        QStringList texts;
    };
    using Items = std::function<QList<Item>()>;
    using Chosen = std::function<void(const QModelIndex& index, const QVariant& key)>;

    //! \a headers are the titles of the list's columns; \a items is read each time an editor opens, so
    //! the list follows changes of its source.
    LookupDelegate(const QStringList& headers, Items items, QObject* parent = nullptr);

    //! Receives the chosen key, with the grid's dataset standing on the edited row; without it the key is
    //! stored in the cell through the model.
    Chosen onChosen;

    //! Width of the open list in pixels (600 unless set).
    void setPopupWidth(int width) { m_popupWidth = width; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_headers;
    Items m_items;
    int m_popupWidth = 600;
};

} // namespace ui
