// TListView on the Windows API.
#include "platform/list_view.h"

#include "platform/win32/list_window.h"

namespace quillet {

LogTable& TListView::Table() {
    return window_.table();
}

const LogTable& TListView::Table() const {
    return window_.table();
}

void TListView::BeginUpdate() {
    window_.beginUpdate();
}

void TListView::EndUpdate() {
    window_.endUpdate();
}

int TListView::ColumnWidth(int column) const {
    return window_.columnWidth(column);
}

void TListView::SetColumnWidth(int column, int width) {
    window_.setColumnWidth(column, width);
}

void TListView::SetRowCaption(int row, std::string caption) {
    window_.setRowCaption(row, std::move(caption));
}

} // namespace quillet
