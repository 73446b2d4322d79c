/*
 * A table view bound to a db::Dataset through a db::DatasetModel that keeps the view's current row
 * and the dataset's record in step both ways; the m_leadingDataset, m_syncing and
 * m_structureChanging flags stop either side from echoing the other's move back. Tab and Enter
 * step only over editable cells and may append a row at the end, and a check-box cell toggles on a
 * click or Space anywhere in it. Column widths are held as weights that fillWidth scales to fill
 * the viewport exactly, and row heights grow to wrapped text through a deferred fit of the rows in
 * view. Sort keys are handed to the dataset, deferred until the grid is shown, and each column's
 * place, width, visibility and sort round-trip through one INI section. Dataset calls made from
 * the view go through run, which reports their errors through the Dialogs given at construction.
 */
#include "ui/DBGrid.h"

#include <algorithm>

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>

#include "ui/Dialogs.h"
#include "ui/Guard.h"

namespace ui {

namespace {

// Every column starts with this weight; only the ratios between weights matter, because fillWidth
// divides each one by their sum.
constexpr double DefaultWeight = 100.0;

// Keys of each field's group, written by storeLayout and read by restoreLayout; a stored file that
// uses another key is ignored for that value.
const QString KeyPosition = QStringLiteral("Position");
const QString KeyWidth = QStringLiteral("Width");
const QString KeyVisible = QStringLiteral("Visible");
const QString KeySort = QStringLiteral("Sort");
const QString KeySortIndex = QStringLiteral("SortIndex");

// The two texts restoreLayout compares against when reading a sort back; any other text counts as
// no sort.
QString sortText(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? QStringLiteral("asc") : QStringLiteral("desc");
}

// A cell is a check box when the model answers the check-state role for it at all, checked or not.
bool isCheckCell(const QModelIndex& index)
{
    return index.isValid() && index.data(Qt::CheckStateRole).isValid();
}

//! Paints check-box cells with the box in the middle, as the whole cell toggles it.
class CellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws background and selection with the item's own indicator and text removed, then the
    // indicator alone centred in the full cell rectangle; focus is taken off the indicator so only
    // the cell shows it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!isCheckCell(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // Read before the indicator feature is cleared, since the option that is drawn no longer
        // carries the box.
        const Qt::CheckState state = cell.checkState;
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        cell.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        QStyleOptionViewItem box = cell;
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &cell, widget),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &cell, widget));
        // Example: a 13 by 13 indicator in a 100 by 24 cell lands 43 pixels from the left and 5
        // from the top.
        box.rect = QStyle::alignedRect(cell.direction, Qt::AlignCenter, size, cell.rect);
        box.state &= ~QStyle::State_HasFocus;
        box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }
};

} // namespace

// Whole rows are selected one at a time and nothing is editable until setEditable; there is no
// horizontal scroll bar because fillWidth always sizes the columns to the viewport.
DBGrid::DBGrid(Dialogs& dialogs, QWidget* parent) : QTableView(parent), m_dialogs(dialogs)
{
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    // Column -1 shows no arrow until sort keys exist; updateSortIndicator moves it.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click changes m_sortKeys through headerClicked; the dataset, not the view, does the
    // sorting.
    connect(header, &QHeaderView::sectionClicked, this, &DBGrid::headerClicked);
    connect(header, &QHeaderView::sectionResized, this, &DBGrid::columnResized);
    connect(header, &QHeaderView::customContextMenuRequested, this, &DBGrid::showColumnMenu);

    // Single-line rows all get this height; only rows whose text needs more grow beyond it.
    verticalHeader()->hide();
    // Example: with a 16-pixel font, rows start at 24 pixels and may not be made smaller than 16.
    verticalHeader()->setMinimumSectionSize(fontMetrics().height());
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);

    // The object name serves as the accessible name only while setCaption has not given a caption.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        if (m_caption.isEmpty())
            setAccessibleName(name);
    });
}

DBGrid::~DBGrid() = default;

// A previous model is dropped first: the old dataset's signals are cut so it no longer drives this
// grid, and the view lets go of the model before it is deleted. Weights go back to the default, so
// setColumnWidths and restoreLayout must follow this call.
void DBGrid::setDataset(db::Dataset& dataset, const QList<Column>& columns)
{
    if (m_model) {
        disconnect(&m_model->dataset(), nullptr, this, nullptr);
        setModel(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    auto* model = new db::DatasetModel(dataset, columns, this);
    // Connected before the view's own connections, so that the flag is up before the selection model
    // moves its current index inside a structural change.
    const auto begin = [this] { ++m_structureChanging; };
    const auto end = [this] { --m_structureChanging; };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(model, &QAbstractItemModel::modelReset, this, end);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(model, &QAbstractItemModel::rowsInserted, this, end);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(model, &QAbstractItemModel::rowsRemoved, this, end);
    // After a reset every row is new and its height has to be measured again.
    connect(model, &QAbstractItemModel::modelReset, this, &DBGrid::scheduleRowFit);
    m_model = model;
    setModel(model);

    connect(&dataset, &db::Dataset::currentChanged, this, &DBGrid::followDataset);
    connect(&dataset, &db::Dataset::stateChanged, this, &DBGrid::datasetStateChanged);
    // Any field edit during an insert marks the new row as touched, so leaving it no longer
    // cancels it silently.
    connect(&dataset, &db::Dataset::fieldChanged, this, [this, &dataset] {
        if (dataset.state() == db::Dataset::State::Insert)
            m_newRowUntouched = false;
    });

    m_weights = QList<double>(columns.size(), DefaultWeight);
    // The state is remembered before sorting, so datasetStateChanged reacts only to later
    // transitions; sorting comes before followDataset so the selection lands on the record after
    // the sort.
    m_lastState = dataset.state();
    m_newRowUntouched = false;
    updateSortIndicator();
    sortNowOrWhenShown();
    followDataset();
    fillWidth();
    scheduleRowFit();
}

// Null until setDataset has been called; callers check for it.
db::Dataset* DBGrid::dataset() const
{
    return m_model ? &m_model->dataset() : nullptr;
}

int DBGrid::columnOf(const QString& field) const
{
    return m_model ? m_model->columnOf(field) : -1;
}

// Hands the action to guard with this grid's dialogs; appendRow takes a false result as the append
// having failed.
bool DBGrid::run(const std::function<void()>& action)
{
    return guard(m_dialogs, action);
}

void DBGrid::setCaption(const QString& caption)
{
    m_caption = caption;
    setAccessibleName(caption.isEmpty() ? objectName() : caption);
}

// ---- Options ---------------------------------------------------------------------------------------

void DBGrid::setEditable(bool editable)
{
    m_editable = editable;
    // AnyKeyPressed lets typing on the current cell open its editor with that key.
    setEditTriggers(editable ? DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed
                             : NoEditTriggers);
    // A read-only grid lets Tab go on to the next control of the window.
    setTabKeyNavigation(editable);
}

void DBGrid::setMultiSelection(bool multi)
{
    // Only in extended mode can selectedRows return more than one row.
    setSelectionMode(multi ? ExtendedSelection : SingleSelection);
}

void DBGrid::setAppendRows(bool append)
{
    m_appendRows = append;
}

// Selection ranges can overlap or come out of order: ranges 3–5 and 4–6 give 3,4,5,4,5,6, which
// sorting and removing duplicates turn into 3,4,5,6.
QList<int> DBGrid::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// ---- Cursor ----------------------------------------------------------------------------------------

void DBGrid::followDataset()
{
    // Nothing is done while this grid is itself moving the dataset, or while rows are inserted,
    // removed or reset and the record index may not match the view's rows yet.
    if (m_leadingDataset || m_structureChanging > 0 || !dataset())
        return;
    showViewRow(dataset()->recordIndex());
}

// The current column is kept; without one, the first visible column in screen order is used, and
// column 0 if none is visible. m_syncing marks the change as coming from the dataset, so
// currentChanged does not move the dataset back.
void DBGrid::showViewRow(int row)
{
    if (!m_model || !selectionModel() || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    int column = current.isValid() ? current.column() : -1;
    for (int visual = 0; column < 0 && visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            column = logical;
    }
    const QModelIndex target = m_model->index(row, qMax(0, column));
    QScopedValueRollback syncing(m_syncing, true);
    selectionModel()->setCurrentIndex(target,
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base commits an open editor into the row being left, while the dataset still stands on it.
    QTableView::currentChanged(current, previous);
    db::Dataset* ds = dataset();
    // Moves coming from the dataset itself, from structural changes or to no cell never drive the
    // dataset.
    if (!ds || !ds->isOpen() || m_syncing || m_structureChanging > 0 || !current.isValid())
        return;
    if (current.row() == ds->recordIndex())
        return;
    // Persistent, because cancelling an empty new row removes it and can shift the target's row
    // number; if the target was that row, the move is skipped.
    const QPersistentModelIndex target(current);
    {
        QScopedValueRollback leading(m_leadingDataset, true);
        run([&] {
            // An insert the user typed nothing into is dropped rather than posted.
            if (isEmptyNewRow())
                ds->cancel();
            if (target.isValid())
                ds->moveTo(target.row());
        });
    }
    // After a refused move (a row that could not be posted) the view goes back to the dataset's row.
    showViewRow(ds->recordIndex());
}

// m_newRowUntouched is raised only on entering Insert from another state and lowered in any other
// state; a field edit during the insert lowers it too. A change out of Inactive means the dataset
// was opened, and the sort is applied again.
void DBGrid::datasetStateChanged()
{
    db::Dataset* ds = dataset();
    const db::Dataset::State state = ds->state();
    const bool opened = m_lastState == db::Dataset::State::Inactive && state != db::Dataset::State::Inactive;
    if (state == db::Dataset::State::Insert && m_lastState != db::Dataset::State::Insert)
        m_newRowUntouched = true;
    else if (state != db::Dataset::State::Insert)
        m_newRowUntouched = false;
    m_lastState = state;
    if (opened)
        resortOnOpen();
}

// Sorts and goes to the first record, so a reopened dataset starts at the top of the grid's order;
// the pending flag is cleared because the sort has now been done even on a hidden grid.
void DBGrid::resortOnOpen()
{
    db::Dataset* ds = dataset();
    if (m_sortKeys.isEmpty() || !ds->isOpen())
        return;
    m_sortPending = false;
    run([&] {
        ds->sort(m_sortKeys);
        ds->first();
    });
}

bool DBGrid::isEmptyNewRow() const
{
    const db::Dataset* ds = dataset();
    // True only between entering Insert and the first field edit of that insert.
    return ds && ds->isOpen() && ds->state() == db::Dataset::State::Insert && m_newRowUntouched;
}

// Returns whether an insert was cancelled.
bool DBGrid::discardEmptyNewRow()
{
    if (!isEmptyNewRow())
        return false;
    dataset()->cancel();
    return true;
}

// Calls the dataset directly rather than through run, so whatever it throws reaches the caller; an
// untouched new row is cancelled first and beforeAppend runs just before the append.
void DBGrid::appendNewRow()
{
    db::Dataset* ds = dataset();
    if (!ds || !ds->isOpen())
        return;
    discardEmptyNewRow();
    if (beforeAppend)
        beforeAppend();
    ds->append();
}

// ---- Keyboard and editing --------------------------------------------------------------------------

bool DBGrid::isEditableCell(const QModelIndex& index) const
{
    // Hidden columns never count; a cell is a Tab stop when the model lets it be edited or
    // checked.
    return index.isValid() && !isColumnHidden(index.column()) &&
           (index.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
}

// Walks screen positions from visual in one direction within one row; a start outside 0 to
// count−1, such as one past the last column, gives an invalid index at once.
QModelIndex DBGrid::editableCellFrom(int row, int visual, bool forward) const
{
    const QHeaderView* header = horizontalHeader();
    for (; visual >= 0 && visual < header->count(); visual += forward ? 1 : -1) {
        const QModelIndex cell = m_model->index(row, header->logicalIndex(visual));
        if (isEditableCell(cell))
            return cell;
    }
    return {};
}

// Rows wrap by one only: when the rest of the row and the whole next row hold no editable cell,
// the result is invalid. Without a current cell, forward starts at row 0's first position and
// backward finds nothing.
QModelIndex DBGrid::nextEditableCell(const QModelIndex& from, bool forward) const
{
    if (!m_model || m_model->rowCount() == 0)
        return {};
    if (!from.isValid())
        return forward ? editableCellFrom(0, 0, true) : QModelIndex();
    const int visual = horizontalHeader()->visualIndex(from.column());
    if (QModelIndex cell = editableCellFrom(from.row(), forward ? visual + 1 : visual - 1, forward);
        cell.isValid())
        return cell;
    const int row = from.row() + (forward ? 1 : -1);
    if (row < 0 || row >= m_model->rowCount())
        return {};
    return editableCellFrom(row, forward ? 0 : horizontalHeader()->count() - 1, forward);
}

// Returns the current index unchanged when nothing was appended, which moveCursor compares against
// to detect a failed append; an untouched new row is kept rather than appended past. The column is
// kept, so Down stays in the same column.
QModelIndex DBGrid::appendRow()
{
    db::Dataset* ds = dataset();
    if (!ds || !ds->isOpen() || isEmptyNewRow())
        return currentIndex();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (!run([&] {
            if (beforeAppend)
                beforeAppend();
            ds->append();
        }))
        return currentIndex();
    return m_model->index(ds->recordIndex(), column);
}

// Example: Tab on the last editable cell of the last row, with m_appendRows set, appends a record
// and lands on its first editable cell; Shift+Tab on the first editable cell of row 0 stays put,
// and Down on the last row appends as well.
QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (!m_model || !m_editable)
        return QTableView::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    // Taking the focus is not a request for a new row, even in an empty grid.
    if (m_focusing)
        return QTableView::moveCursor(action, modifiers);
    // An empty grid has no current cell and counts as being on its last row.
    const bool onLastRow = !current.isValid() || current.row() == m_model->rowCount() - 1;
    if (action == MoveNext || action == MovePrevious) {
        const bool forward = action == MoveNext;
        if (QModelIndex next = nextEditableCell(current, forward); next.isValid())
            return next;
        if (!forward || !m_appendRows || !onLastRow)
            return current;
        const QModelIndex appended = appendRow();
        if (appended == current)
            return current;
        const QModelIndex first = editableCellFrom(appended.row(), 0, true);
        return first.isValid() ? first : appended;
    }
    if (action == MoveDown && m_appendRows && onLastRow)
        return appendRow();
    return QTableView::moveCursor(action, modifiers);
}

// The base may ask moveCursor for a first cell while taking focus; the flag tells moveCursor not
// to append then.
void DBGrid::focusInEvent(QFocusEvent* event)
{
    m_focusing = true;
    QTableView::focusInEvent(event);
    m_focusing = false;
}

// Searches from the row after the current one and wraps round, reaching the current row last;
// columns are tried in model order, not screen order. Example: with 5 rows and row 3 current, rows
// 4, 0, 1, 2, 3 are searched.
bool DBGrid::findText(const QString& text)
{
    if (!m_model || text.isEmpty())
        return false;
    const int rows = m_model->rowCount();
    const int start = currentIndex().isValid() ? currentIndex().row() : -1;
    for (int step = 1; step <= rows; ++step) {
        const int row = (start + step) % rows;
        for (int column = 0; column < m_model->columnCount(); ++column) {
            if (isColumnHidden(column))
                continue;
            if (m_model->displayText(row, column).contains(text, Qt::CaseInsensitive)) {
                setCurrentIndex(m_model->index(row, column));
                return true;
            }
        }
    }
    return false;
}

// Only row 0's cells are inspected, so a column counts by its first row; -1 on an empty model or
// when no visible column is checkable.
int DBGrid::firstCheckColumn() const
{
    if (!m_model || m_model->rowCount() == 0)
        return -1;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        const QModelIndex cell = m_model->index(0, column);
        if (!isColumnHidden(column) && isCheckCell(cell) && (cell.flags() & Qt::ItemIsUserCheckable))
            return column;
    }
    return -1;
}

// Writes the opposite state through the model inside run; any state other than checked, partial
// included, becomes checked. Returns true once the write was tried, even when run reported an
// error.
bool DBGrid::toggleCheck(const QModelIndex& index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsUserCheckable) ||
        !(index.flags() & Qt::ItemIsEnabled))
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    run([&] { m_model->setData(index, int(checked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole); });
    update(index);
    return true;
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // An empty answer, including a cancelled prompt, searches for nothing; the text is remembered
    // to be offered next time.
    if (m_searchEnabled && m_model && event->matches(QKeySequence::Find)) {
        const QString text =
            m_dialogs.askText(QStringLiteral("Cerca"), QStringLiteral("Testo da cercare:"), m_lastSearch);
        if (text.isEmpty())
            return;
        m_lastSearch = text;
        run([&] {
            if (!findText(text))
                m_dialogs.info(QStringLiteral("Testo \"%1\" non trovato.").arg(text));
        });
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Keys with Control or Alt, and any key while an editor is open, go to the base unchanged.
    if (!m_model || state() == EditingState || !plain) {
        QTableView::keyPressEvent(event);
        return;
    }
    const QModelIndex current = currentIndex();
    // Handled here rather than by the base so that read-only cells are skipped and a row may be
    // appended; Shift turns Enter or Tab backwards.
    if (m_editable &&
        (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const bool forward = key != Qt::Key_Backtab && !(event->modifiers() & Qt::ShiftModifier);
        const QModelIndex next = moveCursor(forward ? MoveNext : MovePrevious, event->modifiers());
        if (next.isValid() && next != currentIndex())
            setCurrentIndex(next);
        event->accept();
        return;
    }
    if (key == Qt::Key_Space && current.isValid()) {
        // Space ticks the current cell's box, or the row's box when the current cell cannot be typed in.
        QModelIndex box = current;
        if (!isCheckCell(current) && !(current.flags() & Qt::ItemIsEditable)) {
            const int column = firstCheckColumn();
            box = column >= 0 ? m_model->index(current.row(), column) : QModelIndex();
        }
        if (isCheckCell(box)) {
            toggleCheck(box);
            event->accept();
            return;
        }
    }
    // Escape abandons the dataset's pending edit or insert, which also drops an inserted row.
    if (key == Qt::Key_Escape && dataset() &&
        (dataset()->state() == db::Dataset::State::Edit ||
         dataset()->state() == db::Dataset::State::Insert)) {
        run([&] { dataset()->cancel(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Other cells open their editor through the base inside run, so an exception from starting the
// edit is reported through the dialogs.
bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The whole check-box cell is the box: a click anywhere in it toggles, and the second click of a
    // double click is not taken as "open this row".
    if (event && isCheckCell(index)) {
        switch (event->type()) {
        // Ignoring the press leaves selection to the base; the toggle waits for the release.
        case QEvent::MouseButtonPress:
            return false;
        case QEvent::MouseButtonRelease:
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && toggleCheck(index);
        case QEvent::MouseButtonDblClick:
            // Consumed on a checkable cell so the double click opens nothing else.
            return index.flags().testFlag(Qt::ItemIsUserCheckable);
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return (key == Qt::Key_Space || key == Qt::Key_Select) && toggleCheck(index);
        }
        default:
            break;
        }
    }
    bool started = false;
    run([&] { started = QTableView::edit(index, trigger, event); });
    if (started && state() == EditingState) {
        // The grid filters the editor's keys so that eventFilter can take Enter.
        if (QWidget* editor = indexWidget(index))
            editor->installEventFilter(this);
    }
    return started;
}

bool DBGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a cell editor stores the value and goes on to the next editable cell, like Tab; the
    // delegate alone would only close the editor.
    if (event->type() == QEvent::KeyPress && m_editable && state() == EditingState) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* editor = qobject_cast<QWidget*>(watched);
        // Multi-line text editors keep Enter for new lines; only the editor of the current cell is
        // handled.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor &&
            editor == indexWidget(currentIndex()) && !qobject_cast<QPlainTextEdit*>(editor) &&
            !qobject_cast<QTextEdit*>(editor)) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// The base commit runs inside run, so an error writing the value is reported through the dialogs
// instead of escaping into the delegate's call.
void DBGrid::commitData(QWidget* editor)
{
    run([&] { QTableView::commitData(editor); });
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only the step hints are taken over; other hints close the editor as the base does.
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Our own step, so that the next cell skips read-only columns and may append a row.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next =
        moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!next.isValid() || next == currentIndex())
        return;
    setCurrentIndex(next);
    // A check cell is only made current, because it has no editor to open.
    if (next.flags() & Qt::ItemIsEditable)
        edit(next);
}

// ---- Sorting ---------------------------------------------------------------------------------------

void DBGrid::setSortKeys(const QList<db::Dataset::SortKey>& keys)
{
    // The indicator shows the first key only; later keys act only as tie-breakers in the dataset's
    // sort.
    m_sortKeys = keys;
    updateSortIndicator();
    sortNowOrWhenShown();
}

// A hidden grid defers the sort to showEvent, so several changes made before it is shown lead to a
// single sort.
void DBGrid::sortNowOrWhenShown()
{
    if (isVisible())
        applySort();
    else
        m_sortPending = !m_sortKeys.isEmpty();
}

void DBGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (m_sortPending)
        applySort();
}

// Empty keys sort nothing, so clearing them leaves the dataset in its present order.
void DBGrid::applySort()
{
    m_sortPending = false;
    db::Dataset* ds = dataset();
    if (!ds || !ds->isOpen() || m_sortKeys.isEmpty())
        return;
    run([&] { ds->sort(m_sortKeys); });
}

void DBGrid::updateSortIndicator()
{
    // -1 when there are no keys or the first key names a field the model does not have.
    const int column = m_sortKeys.isEmpty() ? -1 : columnOf(m_sortKeys.first().field);
    horizontalHeader()->setSortIndicator(column, column < 0 ? Qt::AscendingOrder : m_sortKeys.first().order);
}

// Example: with keys [Name asc], a plain click on Name gives [Name desc] and on Date gives [Date
// asc]; a Shift-click on Date gives [Name asc, Date asc], and another Shift-click flips Date to
// desc in place. With [Name asc, Date asc], a plain click on Name gives [Name asc], since Name was
// not the only key.
void DBGrid::headerClicked(int column)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    const QString field = m_model->columns().at(column).field;
    const auto flip = [](Qt::SortOrder o) {
        return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    QList<db::Dataset::SortKey> keys = m_sortKeys;
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const db::Dataset::SortKey& k) {
        return k.field.compare(field, Qt::CaseInsensitive) == 0;
    });
    // Read from the application at the moment of the signal, as sectionClicked carries no
    // modifiers.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (found != keys.end())
            found->order = flip(found->order);
        else
            keys.append({field, Qt::AscendingOrder});
    } else {
        const bool onlyKey = keys.size() == 1 && found != keys.end();
        const Qt::SortOrder order = onlyKey ? flip(found->order) : Qt::AscendingOrder;
        keys = {{field, order}};
    }
    setSortKeys(keys);
}

// ---- Column widths and visibility ------------------------------------------------------------------

void DBGrid::setColumnWidths(const QList<int>& widths)
{
    // Indices are logical columns; zero or negative entries keep the weight, and entries beyond
    // the model's columns are ignored. These are weights: 100 and 300 become 100 and 300 pixels in
    // a 400-pixel viewport, but 200 and 600 in an 800-pixel one.
    for (int c = 0; c < m_weights.size() && c < widths.size(); ++c)
        if (widths[c] > 0)
            m_weights[c] = widths[c];
    fillWidth();
}

void DBGrid::setColumnVisible(const QString& field, bool visible)
{
    // An unknown field is ignored.
    const int column = columnOf(field);
    if (column >= 0)
        setSectionVisible(column, visible);
}

bool DBGrid::isColumnVisible(const QString& field) const
{
    const int column = columnOf(field);
    return column >= 0 && !isColumnHidden(column);
}

void DBGrid::setSectionVisible(int column, bool visible)
{
    {
        // Raised while hiding or showing, so columnResized does not take the size change as a user
        // drag.
        QScopedValueRollback sizing(m_sizing, true);
        horizontalHeader()->setSectionHidden(column, !visible);
    }
    fillWidth();
}

// Hidden columns keep their weights and take no space. Example: weights 100, 100 and 200 in a
// 401-pixel viewport give 100 and 100, and the last visible column takes the remaining 201, so
// rounding never leaves a gap.
void DBGrid::fillWidth()
{
    if (!m_model)
        return;
    const QHeaderView* header = horizontalHeader();
    QList<int> visible;
    double total = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        visible << column;
        total += m_weights.value(column, DefaultWeight);
    }
    const int available = viewport()->width();
    // Nothing is sized before the viewport has a width, such as before the first show.
    if (visible.isEmpty() || available <= 0 || total <= 0)
        return;
    QScopedValueRollback sizing(m_sizing, true);
    int used = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const int column = visible[i];
        const int width = i + 1 == visible.size()
                              ? available - used
                              : qRound(available * m_weights.value(column, DefaultWeight) / total);
        horizontalHeader()->resizeSection(column, qMax(1, width));
        used += width;
    }
    scheduleRowFit();
}

void DBGrid::columnResized(int column, int oldSize, int newSize)
{
    // Ignores changes the grid makes itself and sizes of zero, which come with hiding and showing
    // a section.
    if (m_sizing || !m_model || oldSize == 0 || newSize == 0)
        return;
    QHeaderView* header = horizontalHeader();
    // The user dragged a border: the neighbour gives or takes the difference so the columns still fill
    // the width, and the new widths become the proportions.
    const int visual = header->visualIndex(column);
    int neighbour = -1;
    for (int v = visual + 1; neighbour < 0 && v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            neighbour = header->logicalIndex(v);
    for (int v = visual - 1; neighbour < 0 && v >= 0; --v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            neighbour = header->logicalIndex(v);
    // The resizes below fire sectionResized again; the raised flag makes those calls return at
    // once.
    QScopedValueRollback sizing(m_sizing, true);
    if (neighbour >= 0) {
        const int minimum = header->minimumSectionSize();
        // Example: dragging a 150-pixel column to 180 shrinks a 120-pixel neighbour to 90; with a
        // header minimum of 100 the neighbour stays at 100 and the dragged column is set back to
        // 170.
        int other = header->sectionSize(neighbour) - (newSize - oldSize);
        if (other < minimum) {
            header->resizeSection(column, newSize - (minimum - other));
            other = minimum;
        }
        header->resizeSection(neighbour, other);
    }
    // Each visible column's weight becomes its pixel width, so the next fillWidth keeps these
    // proportions.
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            m_weights[c] = header->sectionSize(c);
    scheduleRowFit();
}

bool DBGrid::viewportEvent(QEvent* event)
{
    const bool result = QTableView::viewportEvent(event);
    // Any resize of the viewport, such as the vertical scroll bar appearing, rescales the columns
    // to the new width.
    if (event->type() == QEvent::Resize)
        fillWidth();
    return result;
}

void DBGrid::showColumnMenu(const QPoint& position)
{
    if (!m_model)
        return;
    QHeaderView* header = horizontalHeader();
    // The menu deletes itself on close; its entries follow the screen order and each toggle goes
    // through setSectionVisible.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuColonne"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(QStringLiteral("Colonne visibili"));
    // Counted once, when the menu opens.
    int shown = 0;
    for (int c = 0; c < header->count(); ++c)
        shown += header->isSectionHidden(c) ? 0 : 1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        QAction* action = menu->addAction(m_model->columns().at(column).caption);
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(column));
        // The last visible column stays: a grid without columns could not bring this menu back.
        action->setEnabled(header->isSectionHidden(column) || shown > 1);
        connect(action, &QAction::toggled, this, [this, column](bool on) { setSectionVisible(column, on); });
    }
    menu->popup(header->viewport()->mapToGlobal(position));
}

// ---- Row heights -----------------------------------------------------------------------------------

void DBGrid::scheduleRowFit()
{
    // Any number of requests in one pass of the event loop lead to one fit; a direct
    // fitVisibleRows in between clears the flag, and the queued call then does nothing.
    if (m_rowFitPending)
        return;
    m_rowFitPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rowFitPending)
            fitVisibleRows();
    });
}

// Only rows from the first in view down to the viewport's bottom are measured, using the heights
// just set, so the cost follows the screen rather than the table; no row drops below the default
// height.
void DBGrid::fitVisibleRows()
{
    m_rowFitPending = false;
    if (!m_model || !wordWrap())
        return;
    int row = rowAt(0);
    if (row < 0)
        return;
    const int rows = m_model->rowCount();
    const int bottom = viewport()->height();
    const int minimum = verticalHeader()->defaultSectionSize();
    int top = rowViewportPosition(row);
    for (; row < rows && top < bottom; ++row) {
        const int wanted = qMax(minimum, sizeHintForRow(row));
        if (rowHeight(row) != wanted)
            setRowHeight(row, wanted);
        top += wanted;
    }
}

void DBGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    const int first = rowAt(0);
    if (first < 0)
        return;
    // -1 when the rows end above the viewport's bottom, in which case every row from the first in
    // view is in range.
    const int last = rowAt(viewport()->height() - 1);
    // A change outside the rows in view is measured when it scrolls in.
    if (bottomRight.row() >= first && (last < 0 || topLeft.row() <= last))
        fitVisibleRows();
}

void DBGrid::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    // Deferred, since inserted rows may not be laid out yet.
    scheduleRowFit();
}

void DBGrid::verticalScrollbarValueChanged(int value)
{
    QTableView::verticalScrollbarValueChanged(value);
    // Rows scrolled into view are measured as they appear.
    fitVisibleRows();
}

// ---- Layout file -----------------------------------------------------------------------------------

void DBGrid::storeLayout(const QString& file, const QString& section) const
{
    // The section is replaced whole. Each field stores its screen position, its rounded weight
    // rather than pixels, 1 or 0 for visible, "asc", "desc" or "none", and its place among the
    // sort keys or -1.
    if (!m_model)
        return;
    const QHeaderView* header = horizontalHeader();
    QSettings ini(file, QSettings::IniFormat);
    ini.remove(section);
    ini.beginGroup(section);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString& field = m_model->columns().at(c).field;
        int precedence = -1;
        for (int k = 0; k < m_sortKeys.size() && precedence < 0; ++k)
            if (m_sortKeys[k].field.compare(field, Qt::CaseInsensitive) == 0)
                precedence = k;
        ini.beginGroup(field);
        ini.setValue(KeyPosition, header->visualIndex(c));
        ini.setValue(KeyWidth, qRound(m_weights.value(c, DefaultWeight)));
        ini.setValue(KeyVisible, header->isSectionHidden(c) ? 0 : 1);
        ini.setValue(KeySort,
                     precedence < 0 ? QStringLiteral("none") : sortText(m_sortKeys[precedence].order));
        ini.setValue(KeySortIndex, precedence);
        ini.endGroup();
    }
    ini.endGroup();
    ini.sync();
}

// Groups naming no column are skipped; current sort keys keep their places unless the file names
// their field. Missing or unreadable values leave the grid as it is.
void DBGrid::restoreLayout(const QString& file, const QString& section)
{
    if (!m_model || !QFileInfo::exists(file))
        return;
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError || !ini.childGroups().contains(section))
        return;
    QHeaderView* header = horizontalHeader();

    struct Placed
    {
        int column;
        int position;
    };
    struct Sorted
    {
        db::Dataset::SortKey key;
        int precedence;
        bool fromFile;
    };
    QList<Placed> placed;
    QList<Sorted> sorted;
    QList<int> sortNamed; // columns whose sort the file sets, sorted or not
    for (int k = 0; k < m_sortKeys.size(); ++k)
        sorted.append({m_sortKeys[k], k, false});

    ini.beginGroup(section);
    for (const QString& group : ini.childGroups()) {
        const int column = m_model->columnOf(group);
        if (column < 0)
            continue;
        ini.beginGroup(group);
        bool ok = false;
        if (const int position = ini.value(KeyPosition).toInt(&ok); ok)
            placed.append({column, position});
        if (const int width = ini.value(KeyWidth).toInt(&ok); ok && width > 0)
            m_weights[column] = width;
        if (const int visible = ini.value(KeyVisible).toInt(&ok); ok) {
            QScopedValueRollback sizing(m_sizing, true);
            header->setSectionHidden(column, visible == 0);
        }
        // A field named with "none" or any other text loses its key and gets none; a key without a
        // usable SortIndex ranks as the column count.
        if (ini.contains(KeySort)) {
            const QString field = m_model->columns().at(column).field;
            sorted.removeIf(
                [&](const Sorted& s) { return s.key.field.compare(field, Qt::CaseInsensitive) == 0; });
            const QString order = ini.value(KeySort).toString();
            const int precedence = ini.value(KeySortIndex).toInt(&ok);
            if (order == QLatin1String("asc") || order == QLatin1String("desc"))
                sorted.append(
                    {{field, order == QLatin1String("asc") ? Qt::AscendingOrder : Qt::DescendingOrder},
                     ok && precedence >= 0 ? precedence : int(m_model->columnCount()),
                     true});
            sortNamed << column;
        }
        ini.endGroup();
    }
    ini.endGroup();

    // Columns named in the file go to their stored places; the others keep their order around them.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.position < b.position; });
    QList<int> order;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (std::none_of(placed.begin(), placed.end(),
                         [column](const Placed& p) { return p.column == column; }))
            order << column;
    }
    // Example: on screen A, B, C, D, with D stored at 0 and B at 3: the others give [A, C], D goes
    // in at 0 for [D, A, C], and B at 3 for [D, A, C, B].
    for (const Placed& p : placed)
        order.insert(std::clamp(p.position, 0, int(order.size())), p.column);
    // Positions are filled from the left, so each move only shifts sections not yet placed.
    for (int visual = 0; visual < order.size(); ++visual) {
        const int from = header->visualIndex(order[visual]);
        if (from != visual)
            header->moveSection(from, visual);
    }

    // If the file hid every column, the first in the new order is shown again, since the column
    // menu could not bring one back.
    if (std::all_of(order.begin(), order.end(), [header](int c) { return header->isSectionHidden(c); })) {
        QScopedValueRollback sizing(m_sizing, true);
        header->setSectionHidden(order.first(), false);
    }

    // Keys are rebuilt only when the file sets some column's sort; otherwise the grid's keys
    // stand. Example: [Name asc, Date asc] and a stored Total desc at 0 give [Total desc, Name
    // asc, Date asc].
    if (!sortNamed.isEmpty()) {
        // On equal precedence the file's key goes first: it is the user's latest choice.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
            return a.precedence != b.precedence ? a.precedence < b.precedence : a.fromFile && !b.fromFile;
        });
        QList<db::Dataset::SortKey> keys;
        for (const Sorted& s : sorted)
            keys << s.key;
        setSortKeys(keys);
    }
    // Applies the restored weights and visibility to the current width.
    fillWidth();
}

} // namespace ui
