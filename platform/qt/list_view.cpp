/*
 * Carries the platform-neutral list view over to the Qt list window, which holds the selection,
 * the scroll bars and the widths. Only the model pointer is also kept here.
 */
#include "platform/list_view.h"

#include "platform/qt/list_window.h"

#include <QHeaderView>
#include <QScrollBar>

namespace quillet {

void TListView::SetModel(ListModel* model) {
    model_ = model;
    window_.showModel(model);
}

void TListView::BeginUpdate() {
    window_.beginUpdate();
}

void TListView::EndUpdate() {
    window_.endUpdate();
}

int TListView::ColumnWidth(int column) const {
    return window_.horizontalHeader()->sectionSize(column);
}

void TListView::SetColumnWidth(int column, int width) {
    window_.horizontalHeader()->resizeSection(column, width);
}

int TListView::SelectedRow() const {
    return window_.selectedRow();
}

// Row -1 clears the selection; any other row outside the model is ignored by the window.
void TListView::SelectRow(int row, int column) {
    window_.selectRow(row, column);
}

TListView::ScrollPlace TListView::Scrolled() const {
    return {window_.verticalScrollBar()->value(), window_.horizontalScrollBar()->value()};
}

int TListView::RowsOnScreen() const {
    return window_.rowsOnScreen();
}

ScreenRect TListView::RowOnScreen(int row) const {
    const QWidget& rows = *window_.viewport();
    // The vertical bar counts rows, not pixels: with row 10 on top and rows 20 high, row 12 starts
    // at y = 40.
    const QRect line(0, (row - window_.verticalScrollBar()->value()) * window_.rowHeight(),
                     rows.width(), window_.rowHeight());
    // A row out of sight leaves an empty rectangle, reported at the viewport's top left corner.
    const QRect shown = line & rows.rect();
    const QPoint at = rows.mapToGlobal(shown.topLeft());
    return {at.x(), at.y(), at.x() + shown.width(), at.y() + shown.height()};
}

void TListView::ScrollTo(const ScrollPlace& place) {
    // The bars clamp to their present ranges, so a place saved from a longer list ends at the last
    // page.
    window_.verticalScrollBar()->setValue(place.topRow);
    window_.horizontalScrollBar()->setValue(place.left);
}

} // namespace quillet
