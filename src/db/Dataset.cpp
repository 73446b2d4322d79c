/*
 * Holds the result of a SELECT in memory as a navigable, editable list of rows. open() runs the
 * query, stores each row packed (PackedRow) or, when it does not pack, as variants with a copy of
 * the originals (HeldRow), and indexes the field names, calculated fields last. m_rows owns the
 * rows in fetch or sort order, m_visible points at those that pass the local filter, and m_current
 * indexes m_visible. Editing moves a row into held form. post() then either writes the row and
 * commits at once (autoCommit) or marks it for applyUpdates(), which finds existing rows by their
 * old values; commitUpdates() settles them afterwards. Changes to the list are bracketed by
 * signals such as aboutToReload/reloaded so attached views can follow.
 */
#include "db/Dataset.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>

#include "db/DbError.h"
#include "db/Query.h"
#include "db/StoredText.h"
#include "db/Transaction.h"
#include "db/Values.h"

namespace db {

namespace {

// Equality as locate() needs it: numbers by value whatever their C++ type, everything else exactly.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // NULL equals only NULL; numbers compare as doubles, so int 3, qlonglong 3 and double 3.0 are
    // equal; same types use the variant's ==, and mixed types compare their texts.
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) && isNullValue(b);
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    if (a.metaType() == b.metaType())
        return a == b;
    return a.toString() == b.toString();
}

int compareValues(const QVariant& a, const QVariant& b)
{
    // Null sorts before any value, and two nulls are equal.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Texts are the common case of a sorted list: compare them in place, without copies.
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return QString::compare(*static_cast<const QString*>(a.constData()),
                                *static_cast<const QString*>(b.constData()), Qt::CaseInsensitive);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QDate && b.metaType().id() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QDateTime && b.metaType().id() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Any other pair, mixed types included, is ordered by text without regard to letter case.
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

template <typename T> int threeWay(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// compareValues() on cells: numbers, dates and texts in place, anything else as variants.
int compareCells(const Cell& a, const Cell& b)
{
    // An Other cell holds a type only the variant path knows, such as a timestamp, so both sides
    // go through variants.
    if (a.kind == Cell::Kind::Other || b.kind == Cell::Kind::Other)
        return compareValues(a.toVariant(), b.toVariant());
    const bool aNull = a.kind == Cell::Kind::Null;
    const bool bNull = b.kind == Cell::Kind::Null;
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (a.kind == Cell::Kind::Text && b.kind == Cell::Kind::Text)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    // Int, LongLong, Bool and Double compare as doubles, e.g. a Bool true (1) sorts after an Int
    // 0.
    if (a.isNumber() && b.isNumber())
        return threeWay(a.number(), b.number());
    // Julian days grow with the date, so comparing them orders the dates.
    if (a.kind == Cell::Kind::Date && b.kind == Cell::Kind::Date)
        return threeWay(a.integer, b.integer);
    // Mixed in-place kinds, a text against a number for instance, fall back to compareValues() and
    // end in the text comparison.
    return compareValues(a.toVariant(), b.toVariant());
}

// sameValue() of a cell and \a value, without a variant for the cell where the two are texts or numbers.
bool sameCell(const Cell& cell, const QVariant& value, bool valueIsNull)
{
    if (!valueIsNull) {
        // Unlike sorting, this text test is case sensitive; the fast paths apply only when the
        // sought value is not null.
        if (cell.kind == Cell::Kind::Text && value.typeId() == QMetaType::QString)
            return cell.text == *static_cast<const QString*>(value.constData());
        if (cell.isNumber() && isNumber(value))
            return cell.number() == value.toDouble();
    }
    return sameValue(cell.toVariant(), value);
}

} // namespace

//! A row read cell by cell by the local filter.
class Dataset::RowCells final : public FilterExpression::Cells
{
public:
    // Holds a reference, so it lives only for the matches() call that reads the row.
    explicit RowCells(const Row& row) : m_row(row) {}
    Cell cell(int column) const override { return cellAt(m_row, column); }

private:
    const Row& m_row;
};

QVariant Dataset::Record::value(const QString& field) const
{
    const int i = m_dataset.fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Campo sconosciuto: %1").arg(field));
    return value(i);
}

QVariant Dataset::Record::value(int index) const
{
    // While the query's fetched list is still shared, selected columns come from it and calculated
    // ones from m_values; an index outside both gives an invalid variant.
    if (m_fetched && index >= 0 && index < m_fetched->size())
        return m_fetched->at(index);
    return m_values.value(index);
}

void Dataset::Record::setValue(const QString& field, const QVariant& value)
{
    const int i = m_dataset.fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Campo sconosciuto: %1").arg(field));
    setValue(i, value);
}

void Dataset::Record::setValue(int index, const QVariant& value)
{
    // The first write to a selected column copies the fetched values into m_values and drops the
    // shared list, so the query's row is never modified and open() can tell from m_fetched which
    // list to store.
    if (m_fetched && index < m_fetched->size()) {
        for (qsizetype i = 0; i < m_fetched->size(); ++i)
            m_values[i] = m_fetched->at(i);
        m_fetched = nullptr;
    }
    m_values[index] = value;
}

Dataset::Dataset(Transaction& transaction, const QString& selectSql, const QString& table,
                 const Options& options, QObject* parent)
    : QObject(parent), m_transaction(transaction), m_selectSql(selectSql), m_table(table.toUpper()),
      m_options(options)
{
    // Upper-cased like the table name, because open() compares these with the reported field names
    // exactly.
    for (QString& c : m_options.readOnlyColumns)
        c = c.toUpper();
}

Dataset::Dataset(Transaction& transaction, const QString& selectSql, const QString& table, QObject* parent)
    : Dataset(transaction, selectSql, table, Options{}, parent)
{
}

Dataset::~Dataset() = default;

void Dataset::addCalculatedField(const QString& name)
{
    // Calculated fields are appended to the field list by open(), so they must be known before
    // rows exist.
    if (isOpen())
        throw DbError(QStringLiteral("I campi calcolati si dichiarano prima di aprire il dataset."));
    m_calculated << name.toUpper();
}

void Dataset::setSelectSql(const QString& sql)
{
    // Closing first keeps rows from being read against the field list of a different statement.
    if (isOpen())
        close();
    m_selectSql = sql;
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(name.toUpper(), value);
}

void Dataset::recalculate()
{
    if (!isOpen())
        return;
    emit aboutToReload();
    QList<QVariant> values;
    for (const auto& row : m_rows) {
        // Held rows are recalculated in place; packed ones are unpacked, recalculated and stored
        // again, and may end up held if they no longer pack.
        if (row->held) {
            calculate(row->held->values);
            continue;
        }
        values = row->packed.values();
        calculate(values);
        store(*row, values);
    }
    // The current row stays current if it is still visible.
    showVisibleRows(currentRowOrNull());
}

int Dataset::fieldIndex(const QString& field) const
{
    // The calculated fields of every row name the same few literals, so their places are remembered by
    // the address of the text and checked against the name found there (in any letter case, as the look-up
    // goes): a list of many rows then does not hash the same names for each of them. A stale entry fails
    // the check and the hash decides.
    for (const RecentField& recent : m_recentFields) {
        if (recent.text && recent.text == field.constData() && recent.index < m_fieldNames.size() &&
            m_fieldNames[recent.index].compare(field, Qt::CaseInsensitive) == 0)
            return recent.index;
    }
    // Keys are upper case, so the look-up ignores letter case; an unknown name gives -1.
    const auto it = m_fieldIndex.constFind(field.toUpper());
    if (it == m_fieldIndex.cend())
        return -1;
    // The cache is a ring: each miss overwrites the slot after the last one written, so the oldest
    // entry goes first.
    m_recentFields[m_nextRecent] = {field.constData(), it.value()};
    m_nextRecent = (m_nextRecent + 1) % m_recentFields.size();
    return it.value();
}

void Dataset::open()
{
    if (isOpen())
        return;
    // The transaction is started if needed before the query runs.
    m_transaction.ensureActive();
    Query q(m_transaction, m_selectSql);
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();

    // Query columns come first, then calculated fields: with 5 columns and 2 calculated fields,
    // indexes 5 and 6 are the calculated ones and m_selectedCount is 5.
    m_fieldNames = q.columnNames();
    m_selectedCount = int(m_fieldNames.size());
    m_fieldNames += m_calculated;
    m_fieldIndex.clear();
    // When two columns share a name, the name resolves to the first of them.
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (!m_fieldIndex.contains(m_fieldNames[i]))
            m_fieldIndex.insert(m_fieldNames[i], i);

    const QStringList tables = q.columnTables();
    const QStringList fields = q.columnFields();
    m_writable.clear();
    m_writableFields.clear();
    m_isBlob.clear();
    m_idIndex = -1;
    for (int i = 0; i < m_selectedCount; ++i) {
        m_isBlob << q.isBlobColumn(i);
        // A column is writable only if it comes from m_table, has a source field and is not
        // read-only; m_writable and m_writableFields stay parallel, entry i of one matching entry
        // i of the other.
        if (tables[i] != m_table || fields[i].isEmpty() || m_options.readOnlyColumns.contains(fields[i]))
            continue;
        m_writable << i;
        m_writableFields << fields[i];
        // A writable ID column is taken as the key the database assigns: inserts leave it to the
        // database and read it back.
        if (fields[i] == QLatin1String("ID"))
            m_idIndex = i;
    }

    // Compiled here because field names resolve only once the field list is known.
    compileFilter();
    emit aboutToReload();
    m_rows.clear();
    m_pendingDeletes.clear();
    const int total = int(m_fieldNames.size());
    // Calculation runs only when there is both a handler and at least one calculated field.
    const bool calculated = onCalcFields && !m_calculated.isEmpty();
    try {
        // The calculated fields are filled in one list reused for every row and packed with the fetched
        // columns, read where the query holds them: the fetch allocates nothing per row but the packed block.
        QList<QVariant> values(total);
        while (q.next()) {
            auto row = std::make_unique<Row>();
            const QList<QVariant>& fetched = q.row();
            if (!calculated) {
                row->packed = PackedRow::pack(fetched, {}, total);
                // A row that does not pack keeps its values as variants instead.
                if (row->packed.isEmpty())
                    store(*row, fetched);
                m_rows.push_back(std::move(row));
                continue;
            }
            // Calculated slots are cleared so a row never inherits what the handler set for the
            // row before.
            for (int i = m_selectedCount; i < total; ++i)
                values[i] = QVariant();
            Record record(*this, fetched, values);
            onCalcFields(record);
            // The handler wrote a selected column, so the record already copied the fetched values
            // into values, and that list alone is stored.
            if (!record.m_fetched) {
                store(*row, values);
            } else {
                row->packed = PackedRow::pack(fetched, values, total);
                // values holds only valid calculated fields here, its selected part being stale,
                // so the fetched columns are copied in before storing.
                if (row->packed.isEmpty()) {
                    for (int i = 0; i < m_selectedCount; ++i)
                        values[i] = fetched[i];
                    store(*row, values);
                }
            }
            m_rows.push_back(std::move(row));
        }
    } catch (...) {
        // A failed fetch leaves no rows, and reloaded still pairs with the aboutToReload already
        // emitted.
        m_rows.clear();
        emit reloaded();
        throw;
    }

    m_state = State::Browse;
    rebuildVisible();
    // The first row becomes current, or none with eof set when the result is empty.
    m_current = m_visible.empty() ? -1 : 0;
    m_eof = m_visible.empty();
    emit reloaded();
    emit stateChanged();
    emit currentChanged();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    emit aboutToReload();
    m_rows.clear();
    m_visible.clear();
    m_pendingDeletes.clear();
    m_current = -1;
    m_eof = true;
    m_state = State::Inactive;
    emit reloaded();
    emit stateChanged();
    emit currentChanged();
}

void Dataset::refresh()
{
    QVariant id;
    if (m_idIndex >= 0 && m_current >= 0)
        id = valueOf(*m_visible[size_t(m_current)], m_idIndex);
    const int position = m_current;
    close();
    open();
    if (id.isValid() && locate(QStringLiteral("ID"), id))
        return;
    if (position >= 0 && !m_visible.empty())
        moveTo(std::min(position, count() - 1));
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Dataset::compileFilter()
{
    // Before the first open there are no names to resolve; the text is kept and open() compiles
    // it.
    if (m_fieldNames.isEmpty())
        return;
    m_filterExpr = FilterExpression::parse(
        m_filterText, [this](const QString& name) { return fieldIndex(name); }, m_options.filterDateFormat);
}

void Dataset::showVisibleRows(const Row* current)
{
    rebuildVisible();
    const auto it = std::find(m_visible.begin(), m_visible.end(), current);
    // If the previous current row is no longer visible, the first visible row becomes current, or
    // -1 when none is visible.
    m_current = it == m_visible.end() ? (m_visible.empty() ? -1 : 0) : int(it - m_visible.begin());
    m_eof = m_current < 0;
    emit reloaded();
    emit currentChanged();
}

void Dataset::rebuildVisible()
{
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    const bool filtering = m_filtered && !m_filterExpr.isEmpty();
    // Without an active filter every row is visible, in m_rows order.
    if (!filtering) {
        for (const auto& row : m_rows)
            m_visible.push_back(row.get());
        return;
    }
    // A filter over a large list waits on memory, not on the comparisons: each row and its values are
    // separate allocations the processor cannot guess. Asking for the row a few places ahead, then for its
    // values once the row has arrived, lets the loads overlap the tests of the rows before them.
    constexpr size_t rowAhead = 16;
    constexpr size_t valuesAhead = 8;
    const size_t count = m_rows.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + rowAhead < count)
            __builtin_prefetch(m_rows[i + rowAhead].get());
        if (i + valuesAhead < count) {
            const Row& ahead = *m_rows[i + valuesAhead];
            // A held row's values live in its variant list, a packed row's in its block; a
            // prefetch only hints the processor and reads nothing.
            __builtin_prefetch(ahead.held ? static_cast<const void*>(ahead.held->values.constData())
                                          : ahead.packed.address());
        }
        if (m_filterExpr.matches(RowCells(*m_rows[i])))
            m_visible.push_back(m_rows[i].get());
    }
}

void Dataset::calculate(QList<QVariant>& values)
{
    if (!onCalcFields || m_calculated.isEmpty())
        return;
    // The record writes straight into values, which may be a held row's own list.
    Record record(*this, values);
    onCalcFields(record);
}

void Dataset::store(Row& row, const QList<QVariant>& values)
{
    // Packed with every field slot, selected and calculated; on success any held copy is dropped.
    row.packed = PackedRow::pack(values, int(m_fieldNames.size()));
    if (!row.packed.isEmpty()) {
        row.held.reset();
        return;
    }
    // A BLOB, a timestamp or another value that does not pack keeps the whole row as variants.
    auto held = std::make_unique<HeldRow>();
    held->values = values;
    // Resizing pads a short list with invalid variants to the full field count; original starts
    // equal to the values, so the row reads as unchanged.
    held->values.resize(m_fieldNames.size());
    held->original = held->values;
    row.held = std::move(held);
}

void Dataset::settle(Row& row)
{
    // Only unchanged held rows are repacked; modified and inserted rows need their held originals
    // for the write.
    if (!row.held || row.status != RowStatus::Unchanged)
        return;
    // The row being edited or inserted stays held so its values can change in place.
    if (m_state != State::Browse && currentRowOrNull() == &row)
        return;
    PackedRow packed = PackedRow::pack(row.held->values, int(m_fieldNames.size()));
    if (packed.isEmpty())
        return;
    row.packed = std::move(packed);
    row.held.reset();
}

QList<QVariant>& Dataset::heldValues(Row& row)
{
    if (!row.held) {
        // Unpacking sets original to the values as read, so a later update or delete can find the
        // database row by them.
        auto held = std::make_unique<HeldRow>();
        held->values = row.packed.values();
        held->original = held->values;
        row.held = std::move(held);
        row.packed = PackedRow();
    }
    return row.held->values;
}

QList<QVariant> Dataset::originalValues(const Row& row)
{
    return row.held ? row.held->original : row.packed.values();
}

Cell Dataset::cellAt(const Row& row, int index)
{
    if (!row.held)
        return row.packed.cell(index);
    // An index out of range gives a Null cell; the cell points into the held list and lasts until
    // that list changes.
    return index >= 0 && index < row.held->values.size() ? Cell::of(row.held->values[index]) : Cell();
}

QVariant Dataset::valueOf(const Row& row, int index)
{
    return row.held ? row.held->values.value(index) : row.packed.value(index);
}

void Dataset::requireOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("Il dataset non è aperto."));
}

void Dataset::requireRow() const
{
    requireOpen();
    if (m_current < 0)
        throw DbError(QStringLiteral("Nessun record selezionato."));
}

Dataset::Row& Dataset::currentRow()
{
    requireRow();
    return *m_visible[size_t(m_current)];
}

const Dataset::Row* Dataset::currentRowOrNull() const
{
    return m_current >= 0 ? m_visible[size_t(m_current)] : nullptr;
}

bool Dataset::moveTo(int index)
{
    requireOpen();
    if (index < 0 || index >= count())
        return false;
    // A row in edit or insert is posted before leaving it; if post() throws, the move does not
    // happen.
    if (m_state != State::Browse)
        post();
    m_eof = false;
    if (index != m_current) {
        m_current = index;
        emit currentChanged();
    }
    return true;
}

bool Dataset::first()
{
    return moveTo(0);
}

bool Dataset::last()
{
    return moveTo(count() - 1);
}

bool Dataset::next()
{
    requireOpen();
    // At the last row only eof is set and false returned; the current row stays where it is.
    if (m_current + 1 >= count()) {
        m_eof = true;
        return false;
    }
    return moveTo(m_current + 1);
}

bool Dataset::prior()
{
    // From the first row moveTo(-1) returns false without touching eof.
    return moveTo(m_current - 1);
}

bool Dataset::locate(const QString& field, const QVariant& value)
{
    requireOpen();
    const int index = fieldIndex(field);
    if (index < 0)
        throw DbError(QStringLiteral("Campo sconosciuto: %1").arg(field));
    const bool valueIsNull = isNullValue(value);
    // Only visible rows are searched, in their current order, and the first match becomes current.
    for (int i = 0; i < count(); ++i) {
        if (sameCell(cellAt(*m_visible[size_t(i)], index), value, valueIsNull))
            return moveTo(i);
    }
    return false;
}

QVariant Dataset::value(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw DbError(QStringLiteral("Campo sconosciuto: %1").arg(field));
    return value(index);
}

QVariant Dataset::value(int index) const
{
    const Row* row = currentRowOrNull();
    // Without a current row this gives an invalid variant instead of throwing.
    return row ? valueOf(*row, index) : QVariant();
}

QVariant Dataset::valueAt(int row, int index) const
{
    if (row < 0 || row >= count())
        return QVariant();
    return valueOf(*m_visible[size_t(row)], index);
}

QList<QVariant> Dataset::rowValues(int row) const
{
    const Row& r = *m_visible.at(size_t(row));
    return r.held ? r.held->values : r.packed.values();
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw DbError(QStringLiteral("Campo sconosciuto: %1").arg(field));
    requireRow();
    // A write in browse state starts an edit, which saves the backup cancel() restores.
    if (m_state == State::Browse)
        edit();
    QList<QVariant>& values = heldValues(currentRow());
    // An equal value of the same type changes nothing and fires no signal; int 1 replacing double
    // 1.0 still counts, because the types differ.
    if (sameValue(values[index], value) && values[index].metaType() == value.metaType())
        return;
    values[index] = value;
    // Calculated fields are recomputed after every change.
    calculate(values);
    emit fieldChanged(m_fieldNames[index]);
    emit rowChanged(m_current);
}

void Dataset::append()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    auto row = std::make_unique<Row>();
    row->held = std::make_unique<HeldRow>();
    row->held->values.resize(m_fieldNames.size());
    row->status = RowStatus::Inserted;
    Row* raw = row.get();
    emit aboutToInsertRow(count());
    m_rows.push_back(std::move(row));
    // The new row goes to the end of both lists, whatever the sort or filter, held and marked
    // Inserted.
    m_visible.push_back(raw);
    m_current = count() - 1;
    m_eof = false;
    // Cancelling an insert removes the row, so it needs no backup.
    m_backup.clear();
    // onNewRecord fills the row's defaults before the calculated fields are computed.
    if (onNewRecord) {
        Record record(*this, raw->held->values);
        onNewRecord(record);
    }
    calculate(raw->held->values);
    setState(State::Insert);
    emit rowInserted(m_current);
    emit currentChanged();
}

void Dataset::edit()
{
    requireRow();
    if (m_state != State::Browse)
        return;
    // The backup is a copy of the values before any change.
    m_backup = heldValues(currentRow());
    setState(State::Edit);
}

void Dataset::cancel()
{
    if (m_state == State::Edit) {
        Row& row = currentRow();
        heldValues(row) = m_backup;
        m_backup.clear();
        setState(State::Browse);
        settle(row);
        emit rowChanged(m_current);
        emit currentChanged();
    } else if (m_state == State::Insert) {
        Row* row = m_visible[size_t(m_current)];
        const int removed = m_current;
        emit aboutToRemoveRow(removed);
        m_visible.erase(m_visible.begin() + removed);
        m_rows.erase(
            std::find_if(m_rows.begin(), m_rows.end(), [row](const auto& r) { return r.get() == row; }));
        // Current moves to the row now at the same position, or to the new last one: removing
        // position 5 of 6 rows leaves 5 rows and current 4.
        m_current = std::min(removed, count() - 1);
        m_eof = m_current < 0;
        setState(State::Browse);
        emit rowRemoved(removed);
        emit currentChanged();
    }
}

void Dataset::normalizeEmptyTexts(QList<QVariant>& values) const
{
    if (!m_options.emptyAsNull)
        return;
    // Only writable columns are touched: an empty text becomes NULL, so the database stores NULL
    // rather than an empty string.
    for (int i : m_writable) {
        QVariant& v = values[i];
        if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
            v = QVariant();
    }
}

void Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    Row& row = currentRow();
    QList<QVariant>& values = heldValues(row);
    normalizeEmptyTexts(values);
    // A text the column cannot store is refused before anything is written, leaving the dataset in
    // edit or insert.
    requireStorableTexts(values);
    calculate(values);
    // With autoCommit each post is committed on its own and the transaction started again at once,
    // so the dataset keeps a running transaction.
    if (m_options.autoCommit) {
        try {
            m_transaction.ensureActive();
            if (m_state == State::Insert)
                writeInsert(values);
            else
                writeUpdate(*row.held);
            m_transaction.commit();
            m_transaction.start();
        } catch (const DbError&) {
            afterAutoCommitFailure();
            throw;
        }
        // The written values become the new original, so the next update finds the row by them;
        // for an insert they include the returned ID.
        row.status = RowStatus::Unchanged;
        row.held->original = values;
    } else if (m_state == State::Edit && row.status == RowStatus::Unchanged) {
        row.status = RowStatus::Modified;
    }
    m_backup.clear();
    setState(State::Browse);
    settle(row);
    emit rowChanged(m_current);
}

void Dataset::remove()
{
    requireRow();
    // A row being inserted never reached the database, so removing it just cancels it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // An edit is cancelled first, so the delete looks for the row by its original values.
    if (m_state == State::Edit)
        cancel();
    Row* row = m_visible[size_t(m_current)];
    if (m_options.autoCommit) {
        try {
            m_transaction.ensureActive();
            writeDelete(originalValues(*row));
            m_transaction.commit();
            m_transaction.start();
        } catch (const DbError&) {
            afterAutoCommitFailure();
            throw;
        }
    } else if (row->status != RowStatus::Inserted) {
        m_pendingDeletes.push_back(originalValues(*row));
    }
    const int removed = m_current;
    emit aboutToRemoveRow(removed);
    m_visible.erase(m_visible.begin() + removed);
    m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [row](const auto& r) { return r.get() == row; }));
    m_current = std::min(removed, count() - 1);
    m_eof = m_current < 0;
    emit rowRemoved(removed);
    emit currentChanged();
}

void Dataset::afterAutoCommitFailure()
{
    // Whatever ran in this transaction for the failed write (for instance a document's lines deleted
    // just before the document) must not reach the database with a later commit.
    try {
        // An error here is dropped so that the caller rethrows the write's own error.
        m_transaction.rollback();
        m_transaction.start();
    } catch (const DbError&) {
    }
}

void Dataset::requireStorableTexts(const QList<QVariant>& values) const
{
    // Refused here, where the column is known, rather than when the statement runs: the row stays in edit
    // and a cached update does not fail later at apply time under a parameter's name.
    for (int i = 0; i < m_writable.size(); ++i) {
        const QVariant& value = values[m_writable[i]];
        // storedText() is called only for the error it raises when the column cannot hold the
        // text; its result is not used.
        if (value.typeId() == QMetaType::QString)
            storedText(value.toString(), m_writableFields[i]);
    }
}

std::unique_ptr<Query> Dataset::insertStatement() const
{
    QStringList placeholders;
    // Placeholders are numbered by position in m_writable, P0, P1, P2 for three columns, which
    // writeInsert() binds in the same order.
    for (int i = 0; i < m_writable.size(); ++i)
        placeholders << QStringLiteral(":P%1").arg(i);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_table, m_writableFields.join(QStringLiteral(", ")),
                           placeholders.join(QStringLiteral(", ")));
    if (m_idIndex >= 0)
        sql += QStringLiteral(" RETURNING ID");
    return std::make_unique<Query>(m_transaction, sql);
}

void Dataset::writeInsert(QList<QVariant>& values)
{
    writeInsert(*insertStatement(), values);
}

void Dataset::writeInsert(Query& q, QList<QVariant>& values)
{
    for (int i = 0; i < m_writable.size(); ++i) {
        const int column = m_writable[i];
        // The database numbers new rows itself.
        q.setParam(QStringLiteral("P%1").arg(i), column == m_idIndex ? QVariant() : values[column]);
    }
    q.exec();
    // With an ID column, the value returned by RETURNING ID is written back into the row.
    if (m_idIndex >= 0 && q.next())
        values[m_idIndex] = q.value(0);
}

namespace {

// "and COL = :O3", or "and COL IS NULL" when the old value is NULL, so rows with NULL columns are found.
QString whereByOldValues(const QStringList& fields, const QList<int>& columns, const QList<bool>& isBlob,
                         const QList<QVariant>& original, QList<QPair<QString, QVariant>>& params)
{
    QStringList conditions;
    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns[i];
        // BLOB columns are left out of the condition.
        if (isBlob[column])
            continue;
        const QVariant& old = original[column];
        if (isNullValue(old)) {
            conditions << fields[i] + QStringLiteral(" IS NULL");
        } else {
            // Named by the column's position, e.g. OLD_2, so they never clash with NEW_2 in the
            // same statement.
            const QString name = QStringLiteral("OLD_%1").arg(i);
            conditions << QStringLiteral("%1 = :%2").arg(fields[i], name);
            params.append({name, old});
        }
    }
    return conditions.join(QStringLiteral("\n    and "));
}

} // namespace

void Dataset::writeUpdate(const HeldRow& row)
{
    QStringList assignments;
    QList<QPair<QString, QVariant>> params;
    for (int i = 0; i < m_writable.size(); ++i) {
        const int column = m_writable[i];
        // The ID is never assigned, but it still takes part in the WHERE clause.
        if (column == m_idIndex)
            continue;
        const QString name = QStringLiteral("NEW_%1").arg(i);
        assignments << QStringLiteral("%1 = :%2").arg(m_writableFields[i], name);
        params.append({name, row.values[column]});
    }
    // With only the ID writable there is nothing to set, so no statement runs.
    if (assignments.isEmpty())
        return;
    // fields and columns are the parallel writable lists, so entry i names column m_writable[i].
    const QString where = whereByOldValues(m_writableFields, m_writable, m_isBlob, row.original, params);
    Query q(m_transaction, QStringLiteral("UPDATE %1 SET %2\nWHERE %3")
                               .arg(m_table, assignments.join(QStringLiteral(", ")), where));
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.exec();
    // Zero rows affected means no row still holds the old values, reported as a conflict.
    if (q.rowsAffected() == 0)
        throw DbError(QStringLiteral("Impossibile salvare le modifiche: il record non è più presente nel "
                                     "database o è stato modificato nel frattempo."),
                      DbError::Kind::Conflict);
}

void Dataset::writeDelete(const QList<QVariant>& original)
{
    QList<QPair<QString, QVariant>> params;
    const QString where = whereByOldValues(m_writableFields, m_writable, m_isBlob, original, params);
    Query q(m_transaction, QStringLiteral("DELETE FROM %1\nWHERE %2").arg(m_table, where));
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.exec();
    if (q.rowsAffected() == 0)
        throw DbError(QStringLiteral("Impossibile eliminare il record: non è più presente nel database o è "
                                     "stato modificato nel frattempo."),
                      DbError::Kind::Conflict);
}

void Dataset::applyUpdates()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_transaction.ensureActive();
    // Deletes run first, then inserts and updates in m_rows order. Nothing is committed and no
    // status changes here, so a failure leaves the pending state as it was.
    for (const auto& original : m_pendingDeletes)
        writeDelete(original);
    // One prepared statement for all new rows: preparing it again for each line of a long document
    // took more than the inserts themselves.
    std::unique_ptr<Query> insert;
    for (const auto& row : m_rows) {
        if (row->status == RowStatus::Inserted) {
            if (!insert)
                insert = insertStatement();
            writeInsert(*insert, row->held->values);
        } else if (row->status == RowStatus::Modified) {
            writeUpdate(*row->held);
        }
    }
}

void Dataset::commitUpdates()
{
    m_pendingDeletes.clear();
    for (const auto& row : m_rows) {
        // Every row becomes Unchanged with its current values as the new original, and held rows
        // repack where they can.
        row->status = RowStatus::Unchanged;
        if (row->held) {
            row->held->original = row->held->values;
            settle(*row);
        }
    }
}

void Dataset::cancelUpdates()
{
    if (!isOpen())
        return;
    if (m_state != State::Browse)
        cancel();
    m_pendingDeletes.clear();
    for (const auto& row : m_rows)
        row->status = RowStatus::Unchanged;
    // The rows come back as the database holds them; rows never written go away.
    refresh();
}

bool Dataset::hasPendingUpdates() const
{
    if (!m_pendingDeletes.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const auto& r) { return r->status != RowStatus::Unchanged; });
}

void Dataset::setFilter(const QString& text)
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_filterText = text;
    compileFilter();
    // The text is stored and compiled even when closed or unfiltered, so it applies once filtering
    // is switched on.
    if (!isOpen() || !m_filtered)
        return;
    emit aboutToReload();
    // No current row is passed, so the first visible row becomes current.
    showVisibleRows(nullptr);
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_filtered = on;
    // When closed, only the flag changes; open() applies it.
    if (!isOpen())
        return;
    emit aboutToReload();
    showVisibleRows(nullptr);
}

void Dataset::sort(const QList<SortKey>& keys)
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    QList<QPair<int, Qt::SortOrder>> resolved;
    for (const SortKey& key : keys) {
        // Every field is resolved before anything changes, so an unknown field throws with the
        // order untouched.
        const int index = fieldIndex(key.field);
        if (index < 0)
            throw DbError(QStringLiteral("Campo sconosciuto: %1").arg(key.field));
        resolved.append({index, key.order});
    }
    const Row* current = currentRowOrNull();
    emit aboutToReload();
    // Rows equal on every key keep their relative order; m_rows itself is sorted, so a later
    // filter keeps the new order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) {
        for (const auto& [index, order] : resolved) {
            const int c = compareCells(cellAt(*a, index), cellAt(*b, index));
            // A descending key inverts the comparison for that key only; a tie passes to the next
            // key.
            if (c != 0)
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    showVisibleRows(current);
}

} // namespace db
