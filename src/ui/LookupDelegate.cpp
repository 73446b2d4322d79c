/*
 * Provides a grid cell editor: an editable combo box whose popup is a table view. On each
 * createEditor() the table's model is rebuilt from the items source, with each row's key stored on
 * its first cell. setEditorData() selects the row whose key matches the cell. setModelData()
 * resolves the typed text to a row and hands that row's key to onChosen, or to model->setData()
 * when onChosen is empty. Picking a row commits at once.
 */
#include "ui/LookupDelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace ui {

namespace {

constexpr int KeyRole = Qt::UserRole;

// Null equals only null. Other keys match as variants or as strings, so 7 and "7" are the same
// key.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b || a.toString() == b.toString();
}

} // namespace

LookupDelegate::LookupDelegate(const QStringList& headers, Items items, QObject* parent)
    : QStyledItemDelegate(parent), m_headers(headers), m_items(std::move(items))
{
}

QWidget* LookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("LookupCombo"));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFrame(false);

    auto* list = new QStandardItemModel(combo);
    list->setHorizontalHeaderLabels(m_headers);
    for (const Item& item : m_items()) {
        QList<QStandardItem*> cells;
        // At least one column is made even without headers. Missing texts become empty cells.
        for (int c = 0; c < qMax(1, int(m_headers.size())); ++c) {
            auto* cell = new QStandardItem(item.texts.value(c));
            cell->setEditable(false);
            cells << cell;
        }
        // The key goes on column 0, which is the model column the combo box reads itemData from.
        cells.first()->setData(item.key, KeyRole);
        list->appendRow(cells);
    }

    auto* view = new QTableView(combo);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    view->setMinimumWidth(m_popupWidth);
    combo->setModel(list);
    combo->setView(view);
    combo->setModelColumn(0);

    // A row picked from the list is taken at once, as the user expects from a drop-down.
    connect(combo, &QComboBox::activated, this,
            [this, combo](int) { emit const_cast<LookupDelegate*>(this)->commitData(combo); });
    return combo;
}

void LookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    // A null cell key matches no row, so the combo box opens blank.
    const QVariant key = index.data(Qt::EditRole);
    for (int row = 0; row < combo->count(); ++row) {
        if (!key.isNull() && sameKey(combo->itemData(row, KeyRole), key)) {
            combo->setCurrentIndex(row);
            combo->lineEdit()->selectAll();
            return;
        }
    }
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

void LookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    const QString text = combo->currentText();
    // An empty text leaves the cell as it was.
    if (text.isEmpty())
        return;
    // The row is chosen in this order: the current index if its text still matches, then an exact
    // case-sensitive match, then a case-insensitive one. With only "ABC" listed, a typed "abc" is
    // found by the last step.
    int row = combo->currentIndex();
    if (row < 0 || combo->itemText(row) != text)
        row = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        row = combo->findText(text, Qt::MatchFixedString);
    if (row < 0)
        return;
    const QVariant key = combo->itemData(row, KeyRole);
    // When the key equals the cell's key, nothing is handed on and no write is made.
    if (sameKey(key, index.data(Qt::EditRole)))
        return;
    if (onChosen)
        onChosen(index, key);
    else
        model->setData(index, key, Qt::EditRole);
}

} // namespace ui
