#include "ui/NumberDelegate.h"

#include <QLineEdit>

#include "ui/Dialogs.h"
#include "ui/NumberText.h"
#include "ui/WindowKeys.h"

namespace ui {

namespace {

// The text the editor opened with, to tell a cell the user changed from one merely visited.
const char* const OpenedWith = "brevoraOpenedWith";

} // namespace

NumberDelegate::NumberDelegate(Dialogs& dialogs, int maxDecimals, int minDecimals, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_dialogs(dialogs)
    , m_maxDecimals(maxDecimals)
    , m_minDecimals(minDecimals)
{
}

QWidget* NumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFrame(false);
    return edit;
}

void NumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QVariant value = index.data(Qt::EditRole);
    const QString text = value.isNull() ? QString() : editText(value.toDouble(), m_maxDecimals, m_minDecimals);
    edit->setText(text);
    edit->setProperty(OpenedWith, text);
}

void NumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString text = edit->text();
    if (text == edit->property(OpenedWith).toString())
        return;
    const std::optional<double> value = parseNumber(text);
    if (!value) {
        // The editor is closing: showing the old text again keeps a second commit from asking twice.
        edit->setText(edit->property(OpenedWith).toString());
        m_dialogs.error(notANumberMessage(text));
        noteRefusedInput();
        return;
    }
    edit->setProperty(OpenedWith, text);
    model->setData(index, *value, Qt::EditRole);
}

} // namespace ui
