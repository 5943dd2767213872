/*
 * Hands each call to the window system's side, which answers for selection, scrolling and shown
 * widths; of the list's state the view itself keeps just the model pointer.
 */
#include "platform/list_view.h"

namespace quillet {

void TListView::SetModel(ListModel* model) {
    // Set before the side shows the model, so that a call to Model() made meanwhile finds the new
    // one, or null.
    model_ = model;
    side_.showModel(model);
}

void TListView::BeginUpdate() {
    side_.beginUpdate();
}

void TListView::EndUpdate() {
    side_.endUpdate();
}

int TListView::ColumnWidth(int column) const {
    return side_.columnWidth(column);
}

void TListView::SetColumnWidth(int column, int width) {
    side_.setColumnWidth(column, width);
}

int TListView::SelectedRow() const {
    return side_.selectedRow();
}

void TListView::SelectRow(int row, int column) {
    side_.selectRow(row, column);
}

TListView::ScrollPlace TListView::Scrolled() const {
    return side_.scrollPlace();
}

int TListView::RowsOnScreen() const {
    return side_.rowsOnScreen();
}

ScreenRect TListView::RowOnScreen(int row) const {
    return side_.rowOnScreen(row);
}

void TListView::ScrollTo(const ScrollPlace& place) {
    side_.scrollToPlace(place);
}

} // namespace quillet
