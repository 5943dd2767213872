/*
 * Reduces each selection and current position to column 0 before the base class stores it.
 */
#include "platform/qt/first_cell_selection.h"

namespace quillet {

void FirstCellSelection::select(const QItemSelection& selection, SelectionFlags command) {
    QItemSelection firstCells;
    for (const QItemSelectionRange& range : selection) {
        const QAbstractItemModel* rows = range.model();
        // Rows 2 to 5 across columns 1 to 3 become rows 2 to 5 of column 0.
        firstCells.select(rows->index(range.top(), 0, range.parent()),
                          rows->index(range.bottom(), 0, range.parent()));
    }
    // Either flag would widen the selection again.
    QItemSelectionModel::select(firstCells, command & ~(Rows | Columns));
}

void FirstCellSelection::setCurrentIndex(const QModelIndex& index, SelectionFlags command) {
    // The current cell's own selection, too, is the first cell's.
    QItemSelectionModel::setCurrentIndex(index.siblingAtColumn(0), command & ~(Rows | Columns));
}

} // namespace quillet
