/*
 * The parts keep no list data: each call asks the view's table for texts and counts, while widths
 * and caption changes go through the view itself.
 */
#include "platform/list_parts.h"

#include "platform/list_view.h"
#include "table/log_table.h"

namespace quillet {

std::string TListColumn::Caption() const {
    return view_.Table().columnCaption(index_);
}

int TListColumn::Width() const {
    return view_.ColumnWidth(index_);
}

void TListColumn::SetWidth(int width) {
    view_.SetColumnWidth(index_, width);
}

int TListColumns::Count() const {
    return view_.Table().columnCount();
}

int TSubItems::Count() const {
    return view_.Table().columnCount() - 1;
}

std::string TSubItems::operator[](int index) const {
    // Skips the caption column: index 0 reads column 1, so with 4 columns the indexes run from 0
    // to 2.
    return view_.Table().cellText(row_, index + 1);
}

std::string TListItem::Caption() const {
    return view_.Table().rowCaption(row_);
}

void TListItem::SetCaption(std::string caption) {
    view_.SetRowCaption(row_, std::move(caption));
}

int TListItems::Count() const {
    return view_.Table().rowCount();
}

} // namespace quillet
