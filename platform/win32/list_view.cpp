// TListView on the Windows API.
#include "platform/list_view.h"

#include "platform/win32/list_window.h"

#include <algorithm>

namespace quillet {

void TListView::SetModel(ListModel* model) {
    model_ = model;
    window_.showModel(model);
}

void TListView::BeginUpdate() {
    window_.beginUpdate();
}

// Takes the columns and row count from the model anew before drawing resumes, so it must follow
// each BeginUpdate or the list stays undrawn.
void TListView::EndUpdate() {
    window_.endUpdate();
}

int TListView::ColumnWidth(int column) const {
    return window_.columnWidth(column);
}

void TListView::SetColumnWidth(int column, int width) {
    window_.setColumnWidth(column, width);
}

int TListView::SelectedRow() const {
    return window_.selectedRow();
}

void TListView::SelectRow(int row, int column) {
    window_.selectRow(row, column);
}

TListView::ScrollPlace TListView::Scrolled() const {
    return window_.scrolled();
}

int TListView::RowsOnScreen() const {
    // A list too low for one whole row counts 0, which is raised to 1.
    return std::max(1, ListView_GetCountPerPage(window_.handle()));
}

ScreenRect TListView::RowOnScreen(int row) const {
    const HWND list = window_.handle();
    RECT line{};
    RECT client{};
    ListView_GetItemRect(list, row, &line, LVIR_BOUNDS);
    GetClientRect(list, &client);
    RECT shown{};
    // Cuts off what is scrolled out of view: a row 900 wide in a client area of 600 ends at 600. A
    // row wholly out of view gives an empty rectangle.
    IntersectRect(&shown, &line, &client);
    // Maps the rectangle's two corners from the list's coordinates to the screen's.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&shown), 2);
    return {shown.left, shown.top, shown.right, shown.bottom};
}

void TListView::ScrollTo(const ScrollPlace& place) {
    window_.scrollTo(place);
}

} // namespace quillet
