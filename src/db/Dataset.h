#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "db/FilterExpression.h"
#include "db/PackedRow.h"

namespace db {

class Query;
class Transaction;

//! The rows of one select held in memory with a cursor, the way the program's windows use them:
//! browse, edit and insert states; writes generated from the selected columns of one table, naming a
//! row by the old values of all its columns; either committed after every write or cached until
//! applied; calculated fields; and a local filter over the fetched rows.
class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    struct Options
    {
        //! Commit the dataset's transaction after every post and remove; otherwise changes wait in
        //! memory until applyUpdates().
        bool autoCommit = true;
        //! Write empty texts as NULL (otherwise they are stored as empty strings).
        bool emptyAsNull = true;
        //! Selected columns of the table that are read but never written.
        QStringList readOnlyColumns;
        //! How text date literals in the local filter are read.
        QString filterDateFormat = QStringLiteral("dd/MM/yyyy");
    };

    //! Access to one row by field name, for the calculated-field and new-record callbacks.
    class Record
    {
    public:
        Record(const Dataset& dataset, QList<QVariant>& values) : m_dataset(dataset), m_values(values) {}
        QVariant value(const QString& field) const;
        QVariant value(int index) const;
        void setValue(const QString& field, const QVariant& value);
        void setValue(int index, const QVariant& value);

    private:
        friend class Dataset;
        //! A row being fetched: its selected columns are read from \a fetched, so they need not be copied,
        //! and \a values, as wide as the row, takes the calculated fields. A write to a selected column
        //! copies them all into \a values first.
        Record(const Dataset& dataset, const QList<QVariant>& fetched, QList<QVariant>& values)
            : m_dataset(dataset), m_fetched(&fetched), m_values(values)
        {
        }

        const Dataset& m_dataset;
        const QList<QVariant>* m_fetched = nullptr;
        QList<QVariant>& m_values;
    };

    Dataset(Transaction& transaction, const QString& selectSql, const QString& table, const Options& options,
            QObject* parent = nullptr);
    Dataset(Transaction& transaction, const QString& selectSql, const QString& table,
            QObject* parent = nullptr);
    ~Dataset() override;

    //! Declares a calculated field (filled by onCalcFields); call before open().
    void addCalculatedField(const QString& name);
    //! Fills the calculated fields of a row; runs when a row is fetched, changed or posted.
    std::function<void(Record&)> onCalcFields;
    //! Sets the defaults of a row that append() creates.
    std::function<void(Record&)> onNewRecord;

    Transaction& transaction() const { return m_transaction; }
    const QString& selectSql() const { return m_selectSql; }
    void setSelectSql(const QString& sql);
    void setParam(const QString& name, const QVariant& value);
    //! Computes the calculated fields of every row again (they depend on something outside the row).
    void recalculate();

    //! Runs the select and fetches every row; the cursor stands on the first row. Starts the
    //! transaction when it is not active.
    void open();
    void close();
    //! Closes and opens again, keeping the filter and the current row (found again by ID).
    void refresh();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    //! Every field: the selected columns, then the calculated fields.
    const QStringList& fieldNames() const { return m_fieldNames; }
    //! Index of a field (any letter case) or -1.
    int fieldIndex(const QString& field) const;

    //! Rows that pass the filter.
    int count() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.empty(); }
    //! Position of the cursor among the visible rows, -1 when there is none.
    int recordIndex() const { return m_current; }
    bool moveTo(int index);
    bool first();
    bool next();
    bool prior();
    bool last();
    bool eof() const { return m_eof; }
    //! Moves to the first visible row whose \a field equals \a value; false (cursor unchanged) when absent.
    bool locate(const QString& field, const QVariant& value);

    //! The current row's value (calculated fields included); invalid when there is no current row.
    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    //! The value of a visible row, for grids.
    QVariant valueAt(int row, int index) const;
    //! Every value of a visible row.
    QList<QVariant> rowValues(int row) const;
    //! Sets a field of the current row; from Browse it enters Edit first.
    void setValue(const QString& field, const QVariant& value);

    void append();
    void edit();
    //! Writes the row being edited or inserted. With autoCommit the statement runs and the transaction
    //! commits before it returns; on failure the transaction is rolled back and the row stays in edit.
    //! An update or delete that finds no row to change is a failure.
    void post();
    void cancel();
    void remove();

    //! Runs the cached writes (deletes, then updates and inserts in row order) in the dataset's
    //! transaction without committing; they stay pending until commitUpdates(), so a rolled-back
    //! transaction can be applied again.
    void applyUpdates();
    //! Forgets the pending writes once the transaction that applied them has committed.
    void commitUpdates();
    //! Drops the pending writes and restores the rows as fetched.
    void cancelUpdates();
    bool hasPendingUpdates() const;

    //! Sets the local filter text; it is compiled at once when the dataset is open.
    void setFilter(const QString& text);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    struct SortKey
    {
        QString field;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    //! Reorders the rows in memory (stable); texts compare without regard to case.
    void sort(const QList<SortKey>& keys);

signals:
    //! Sent before the rows change as a whole, and before one row is added or taken away, so that
    //! models can announce the change to their views.
    void aboutToReload();
    void aboutToInsertRow(int row);
    void aboutToRemoveRow(int row);
    void currentChanged();
    void fieldChanged(const QString& field);
    void stateChanged();
    //! The set of visible rows changed as a whole (open, close, filter, sort).
    void reloaded();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);

private:
    enum class RowStatus : unsigned char { Unchanged, Modified, Inserted };
    //! A row as variants, the form it takes to be edited.
    struct HeldRow
    {
        QList<QVariant> values;
        QList<QVariant> original; //!< as fetched or last written; names the row in updates and deletes
    };
    //! A row of a long list mostly sits unchanged as fetched, so it is kept packed (a fraction of the
    //! memory of its variants); it is held as variants while it is edited, inserted or waiting to be
    //! written, or when a value does not pack. Exactly one of the two forms is set.
    struct Row
    {
        PackedRow packed;
        std::unique_ptr<HeldRow> held;
        RowStatus status = RowStatus::Unchanged;
    };
    class RowCells;

    void setState(State state);
    //! Rebuilds the visible rows and stays on \a current when it is still visible, else on the first row;
    //! then tells the views. Callers emit aboutToReload() before they change the rows.
    void showVisibleRows(const Row* current);
    void rebuildVisible();
    void compileFilter();
    void calculate(QList<QVariant>& values);
    //! Makes \a values, as the database holds them, \a row's content: packed when they pack.
    void store(Row& row, const QList<QVariant>& values);
    //! Packs \a row again when it holds variants that match the database (unchanged, not in edit).
    void settle(Row& row);
    //! The variants of \a row, unpacking it first: the form in which it is edited.
    QList<QVariant>& heldValues(Row& row);
    static QList<QVariant> originalValues(const Row& row);
    static Cell cellAt(const Row& row, int index);
    static QVariant valueOf(const Row& row, int index);
    Row& currentRow();
    const Row* currentRowOrNull() const;
    void requireOpen() const;
    void requireRow() const;
    void normalizeEmptyTexts(QList<QVariant>& values) const;
    //! Throws DbError naming the column when a text of \a values has a character the database cannot hold.
    void requireStorableTexts(const QList<QVariant>& values) const;

    //! The INSERT of a new row, with a parameter for each writable column.
    std::unique_ptr<Query> insertStatement() const;
    void writeInsert(QList<QVariant>& values);
    //! Runs \a insert, made by insertStatement(), for \a values; the new ID is written into them.
    void writeInsert(Query& insert, QList<QVariant>& values);
    void writeUpdate(const HeldRow& row);
    void writeDelete(const QList<QVariant>& original);
    void afterAutoCommitFailure();

    Transaction& m_transaction;
    QString m_selectSql;
    QString m_table;
    Options m_options;
    QHash<QString, QVariant> m_params;

    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex;
    //! The last names fieldIndex() found, by the address of their text (see there).
    struct RecentField
    {
        const QChar* text = nullptr;
        int index = -1;
    };
    mutable std::array<RecentField, 8> m_recentFields{};
    mutable size_t m_nextRecent = 0;
    QStringList m_calculated;
    int m_selectedCount = 0;
    QList<int> m_writable;        //!< selected columns written by inserts and updates
    QStringList m_writableFields; //!< their names in the table
    QList<bool> m_isBlob;
    int m_idIndex = -1;

    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<Row*> m_visible;
    std::vector<QList<QVariant>> m_pendingDeletes;
    int m_current = -1;
    bool m_eof = true;
    State m_state = State::Inactive;
    QList<QVariant> m_backup; //!< the current row before edit()

    QString m_filterText;
    bool m_filtered = false;
    FilterExpression m_filterExpr;
};

} // namespace db
