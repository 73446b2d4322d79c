#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QTableView>

#include "db/Dataset.h"
#include "db/DatasetModel.h"

namespace ui {

class Dialogs;

//! A data grid on a dataset: whole rows selected, the current row kept equal to the dataset's cursor,
//! columns filling the width in proportion to their widths, rows as high as their text, a column chooser
//! in the header's menu, sorting by header clicks (Shift or Ctrl adds a key), optional in-place editing
//! with Tab and Enter moving to the next editable cell, and the layout kept in an ini file.
//! Enter in a read-only grid and a double click emit activated(), for the window's "open" action.
class DBGrid : public QTableView
{
    Q_OBJECT

public:
    using Column = db::DatasetModel::Column;

    //! Errors raised by the dataset while the user works in the grid are shown through \a dialogs.
    explicit DBGrid(Dialogs& dialogs, QWidget* parent = nullptr);
    ~DBGrid() override;

    //! Shows \a dataset through \a columns, in this order; the grid owns the model it makes, and the
    //! dataset must outlive the grid. The sort keys already set are applied when the dataset is open.
    void setDataset(db::Dataset& dataset, const QList<Column>& columns);
    //! The model, for its beforeSet hook and postOnChange flag; null before setDataset().
    db::DatasetModel* datasetModel() const { return m_model; }
    //! Index of the column showing \a field, or -1.
    int columnOf(const QString& field) const;

    //! Design widths in column order; the columns share the grid's width in these proportions.
    void setColumnWidths(const QList<int>& widths);
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;

    //! In-place editing of the editable columns, with Tab and Enter moving to the next editable cell. A
    //! read-only grid still toggles the check boxes of columns declared editable.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    //! Several rows selectable with Ctrl and Shift, or one.
    void setMultiSelection(bool multi);
    //! In an editable grid, Down on the last row or Tab past the last cell appends a row to the dataset
    //! (Down also on an empty grid); a new row whose fields the user never set is cancelled when the
    //! user leaves it. Defaults belong in the dataset's onNewRecord, so they do not count as input.
    void setAppendRows(bool append);
    bool appendsRows() const { return m_appendRows; }
    //! Cancels the current row when it is a new row the user has not filled (for a window's save).
    //! Returns true when a row was cancelled.
    bool discardEmptyNewRow();
    //! Appends a row for a window's own command (a button, a list): a new row the user has not filled is
    //! dropped first, then beforeAppend runs, then the dataset appends. Errors reach the caller.
    void appendNewRow();
    //! Runs before every row the grid appends, whichever way: the user's keys or appendNewRow().
    std::function<void()> beforeAppend;

    //! Moves to the next row (after the current one, wrapping round) whose shown text contains \a text,
    //! without regard to case; false when no row has it.
    bool findText(const QString& text);
    //! Ctrl+F asks for a text and finds it; off unless set.
    void setSearchEnabled(bool on) { m_searchEnabled = on; }

    //! The selected rows in ascending order.
    QList<int> selectedRows() const;

    //! Sorts the dataset by \a keys, first key first, and shows the first key in the header. The grid
    //! sorts again each time the dataset is opened. A grid not on screen yet sorts when it is first shown,
    //! or opened: a window builds its hidden pages without sorting their lists.
    void setSortKeys(const QList<db::Dataset::SortKey>& keys);
    const QList<db::Dataset::SortKey>& sortKeys() const { return m_sortKeys; }

    //! The accessible name; without it the grid is announced by its objectName.
    void setCaption(const QString& caption);

    //! Applies the layout stored under \a section of the ini \a file: position, width, visibility and sort
    //! of each column named there. A missing file or section changes nothing and says nothing; fields the
    //! grid lacks are ignored; columns the section does not name keep their state.
    void restoreLayout(const QString& file, const QString& section);
    //! Writes the layout of every column under \a section of \a file, replacing that section only; the
    //! file is created when missing.
    void storeLayout(const QString& file, const QString& section) const;

    //! Fits the rows in view to their text. Only those rows are measured, so a list of any length stays
    //! fast; rows coming into view are fitted as they appear.
    void fitVisibleRows();

    using QTableView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    bool run(const std::function<void()>& action);
    db::Dataset* dataset() const;

    void followDataset();
    void datasetStateChanged();
    void showViewRow(int row);
    void resortOnOpen();
    void applySort();
    void sortNowOrWhenShown();
    void updateSortIndicator();
    void headerClicked(int column);

    bool isEditableCell(const QModelIndex& index) const;
    QModelIndex editableCellFrom(int row, int visual, bool forward) const;
    QModelIndex nextEditableCell(const QModelIndex& from, bool forward) const;
    QModelIndex appendRow();
    bool isEmptyNewRow() const;
    bool toggleCheck(const QModelIndex& index);
    int firstCheckColumn() const;

    void fillWidth();
    void columnResized(int column, int oldSize, int newSize);
    void setSectionVisible(int column, bool visible);
    void showColumnMenu(const QPoint& position);
    void scheduleRowFit();

    Dialogs& m_dialogs;
    db::DatasetModel* m_model = nullptr;
    QList<double> m_weights; //!< proportions of the column widths, by model column
    QList<db::Dataset::SortKey> m_sortKeys;
    QString m_caption;

    bool m_editable = false;
    bool m_appendRows = false;
    bool m_newRowUntouched = false; //!< the dataset's row in insert has had no field set yet
    db::Dataset::State m_lastState = db::Dataset::State::Inactive;

    int m_structureChanging = 0;   //!< inside a model insert, remove or reset
    bool m_syncing = false;        //!< the view is being moved to the dataset's row
    bool m_leadingDataset = false; //!< the dataset is being moved to the view's row
    bool m_sizing = false;         //!< the grid itself is sizing the columns
    bool m_rowFitPending = false;
    bool m_sortPending = false;
    bool m_focusing = false;
    bool m_searchEnabled = false;
    QString m_lastSearch;     //!< Qt looks for a first cell as the grid takes the focus
};

} // namespace ui
