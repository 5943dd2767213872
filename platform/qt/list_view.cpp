#include "platform/list_view.h"

#include "platform/qt/list_window.h"
#include "platform/qt/log_table_model.h"

#include <QHeaderView>

namespace quillet {

LogTable& TListView::Table() {
    return window_.Model().table();
}

const LogTable& TListView::Table() const {
    return window_.Model().table();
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

void TListView::SetRowCaption(int row, std::string caption) {
    window_.Model().setRowCaption(row, std::move(caption));
}

} // namespace quillet
