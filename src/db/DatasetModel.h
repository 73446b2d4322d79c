#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include "platform/Money.h"

namespace db {

class Dataset;

//! A table model over a Dataset for grids: declared columns with captions and formats, check-box
//! columns storing 1/0, lookup columns showing a text for a stored key, in-place editing where a column
//! allows it, and sorting that reorders the dataset itself (so reports print in the grid's order).
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        enum class Kind { Text, CheckBox, Date, Money, Number, Lookup };

        Column() = default;
        Column(const QString& field, const QString& caption, Kind kind = Kind::Text, bool editable = false)
            : field(field)
            , caption(caption)
            , kind(kind)
            , editable(editable)
        {
        }

        QString field;
        QString caption;
        Kind kind = Kind::Text;
        bool editable = false;
        //! Display text of a value; when empty the kind decides (dates dd/MM/yyyy, money "€ 1.234,50").
        std::function<QString(const QVariant&)> format;
        //! Background of the column's cells; invalid for the grid's own.
        QColor background;
        //! For lookups: the key/text pairs offered (read each time the list is needed).
        std::function<QList<QPair<QVariant, QString>>()> lookupItems;
    };

    DatasetModel(Dataset& dataset, const QList<Column>& columns, QObject* parent = nullptr);

    Dataset& dataset() const { return m_dataset; }
    const QList<Column>& columns() const { return m_columns; }
    //! Shows another field in \a column (the caption stays).
    void setColumnField(int column, const QString& field);
    //! Index of the column showing \a field, or -1.
    int columnOf(const QString& field) const;

    //! Called before a value typed or ticked in the grid is stored; may change the value, and returns
    //! false to leave the row as it was. The dataset already stands on \a row.
    std::function<bool(int row, const Column& column, QVariant& value)> beforeSet;
    //! Post the row after each change made in the grid (check boxes of lists); otherwise the row stays
    //! in edit until the dataset moves or posts.
    bool postOnChange = false;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    //! The text a cell shows.
    QString displayText(int row, int column) const;

private:
    Dataset& m_dataset;
    //! Set once the dataset is destroyed: a window's members go before its grid, which still lays itself
    //! out while the window closes.
    bool m_datasetGone = false;
    QList<Column> m_columns;
    QList<int> m_fieldIndexes;
    bool m_resetting = false;

    void resolveFields();
};

//! Money cells read in the program's one currency format ("€ 1.234,50", "-€ 12,50").
using platform::formatMoney;

} // namespace db
