/*
 * Adapts a Dataset's visible rows to a Qt table model. Each declared column is mapped to a dataset
 * field index when the model is built and again after every reload. The dataset's signals become
 * the model's reset, row insert, row remove and dataChanged notifications. Reads go through
 * valueAt with those cached indexes. Writes move the dataset's cursor to the row, let beforeSet
 * adjust or refuse the value, set it by field name and, with postOnChange, post at once.
 */
#include "db/DatasetModel.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include "db/Dataset.h"
#include "db/DbError.h"

namespace db {

DatasetModel::DatasetModel(Dataset& dataset, const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
    , m_columns(columns)
{
    resolveFields();
    // The flag goes up before the views hear of the reset, so nothing they ask reaches the dead dataset.
    connect(&m_dataset, &QObject::destroyed, this, [this] {
        m_datasetGone = true;
        beginResetModel();
        endResetModel();
    });
    // aboutToReload may arrive more than once before reloaded; m_resetting keeps beginResetModel
    // and endResetModel paired, so a second begin is never issued.
    connect(&m_dataset, &Dataset::aboutToReload, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    // Indexes are resolved again because a reload can change the field list. A reloaded without a
    // preceding aboutToReload still gives views a full begin/end reset.
    connect(&m_dataset, &Dataset::reloaded, this, [this] {
        resolveFields();
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        } else {
            beginResetModel();
            endResetModel();
        }
    });
    connect(&m_dataset, &Dataset::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&m_dataset, &Dataset::rowInserted, this, [this](int) { endInsertRows(); });
    connect(&m_dataset, &Dataset::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&m_dataset, &Dataset::rowRemoved, this, [this](int) { endRemoveRows(); });
    // Rows outside what rowCount reports, for instance while the dataset is closed, are ignored.
    connect(&m_dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::resolveFields()
{
    m_fieldIndexes.clear();
    // A field the dataset lacks resolves to -1, and data() then returns nothing in any role for
    // that column; once the dataset is gone it is not asked at all.
    for (const Column& c : m_columns)
        m_fieldIndexes << (m_datasetGone ? -1 : m_dataset.fieldIndex(c.field));
}

void DatasetModel::setColumnField(int column, const QString& field)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].field = field;
    resolveFields();
    // Only the one column's cells are announced as changed, with no reset.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int DatasetModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // A closed or destroyed dataset shows as an empty table.
    return parent.isValid() || m_datasetGone || !m_dataset.isOpen() ? 0 : m_dataset.count();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DatasetModel::displayText(int row, int column) const
{
    const Column& c = m_columns[column];
    const QVariant v = m_dataset.valueAt(row, m_fieldIndexes[column]);
    // A custom format receives null values too, since it runs before the null check.
    if (c.format)
        return c.format(v);
    if (v.isNull())
        return QString();
    switch (c.kind) {
    case Column::Kind::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Column::Kind::Money:
        return formatMoney(v.toDouble());
    case Column::Kind::Number:
        return QLocale().toString(v.toDouble(), 'g', 15);
    case Column::Kind::CheckBox:
        return QString();
    case Column::Kind::Lookup:
        if (c.lookupItems) {
            // A key matches when equal as a variant or when the two texts agree, so a stored
            // integer 3 finds the key "3"; with no match the raw value's text is shown.
            for (const auto& [key, text] : c.lookupItems())
                if (key == v || key.toString() == v.toString())
                    return text;
        }
        return v.toString();
    case Column::Kind::Text:
        break;
    }
    // Text columns still show date values as dd/MM/yyyy.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || m_fieldIndexes[index.column()] < 0)
        return QVariant();
    const Column& c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return m_dataset.valueAt(index.row(), m_fieldIndexes[index.column()]);
    case Qt::CheckStateRole:
        if (c.kind != Column::Kind::CheckBox)
            return QVariant();
        // Only the value 1 is checked; null, 0 or any other number shows unchecked.
        return m_dataset.valueAt(index.row(), m_fieldIndexes[index.column()]).toInt() == 1 ? Qt::Checked
                                                                                          : Qt::Unchecked;
    case Qt::BackgroundRole:
        return c.background.isValid() ? QVariant(c.background) : QVariant();
    case Qt::TextAlignmentRole:
        if (c.kind == Column::Kind::Money || c.kind == Column::Kind::Number)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (c.kind == Column::Kind::CheckBox)
            return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() gives checkable only to editable check-box columns and editable only to other
    // editable columns, so this refuses read-only cells.
    if (!index.isValid() || m_datasetGone || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const Column& c = m_columns[index.column()];
    QVariant stored = value;
    if (role == Qt::CheckStateRole) {
        if (c.kind != Column::Kind::CheckBox)
            return false;
        // Qt::Checked is stored as 1; Unchecked and PartiallyChecked both store 0.
        stored = value.toInt() == Qt::Checked ? 1 : 0;
    } else if (role != Qt::EditRole) {
        return false;
    }
    if (!m_dataset.moveTo(index.row()))
        return false;
    // The value reaches beforeSet by reference, so what it changes is what gets stored.
    if (beforeSet && !beforeSet(index.row(), c, stored))
        return false;
    m_dataset.setValue(c.field, stored);
    // A DbError thrown by post is not caught here and reaches the caller.
    if (postOnChange)
        m_dataset.post();
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column& c = m_columns[index.column()];
    if (c.editable)
        f |= c.kind == Column::Kind::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns[section].caption;
}

void DatasetModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_datasetGone || !m_dataset.isOpen())
        return;
    // The dataset is reordered in place with one key, and its own signals refresh the views.
    m_dataset.sort({{m_columns[column].field, order}});
}

} // namespace db
