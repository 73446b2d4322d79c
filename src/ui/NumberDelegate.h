#pragma once

#include <QStyledItemDelegate>

namespace ui {

class Dialogs;

//! Edits a number cell as Italian text: the cell opens with the value's own decimals (up to
//! \a maxDecimals, at least \a minDecimals), takes a decimal comma and optional thousands dots, and
//! refuses a text that is not a number with the conversion message, keeping the value it had. A cell
//! left as it opened writes nothing, so opening and leaving it never rounds the stored value.
class NumberDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    NumberDelegate(Dialogs& dialogs, int maxDecimals, int minDecimals, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Dialogs& m_dialogs;
    int m_maxDecimals;
    int m_minDecimals;
};

} // namespace ui
