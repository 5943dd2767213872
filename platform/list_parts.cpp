#include "platform/list_parts.h"

#include "platform/list_view.h"
#include "platform/log_table_model.h"

#include <QHeaderView>

namespace quillet {

QString TListColumn::Caption() const {
    return view_.Model().headerData(index_, Qt::Horizontal, Qt::DisplayRole).toString();
}

int TListColumn::Width() const {
    return view_.horizontalHeader()->sectionSize(index_);
}

void TListColumn::SetWidth(int width) {
    view_.horizontalHeader()->resizeSection(index_, width);
}

int TListColumns::Count() const {
    return view_.Model().columnCount();
}

int TSubItems::Count() const {
    return view_.Model().columnCount() - 1;
}

QString TSubItems::operator[](int index) const {
    const LogTableModel& model = view_.Model();
    return model.data(model.index(row_, index + 1), Qt::DisplayRole).toString();
}

QString TListItem::Caption() const {
    const LogTableModel& model = view_.Model();
    return model.data(model.index(row_, 0), Qt::DisplayRole).toString();
}

void TListItem::SetCaption(const QString& caption) {
    LogTableModel& model = view_.Model();
    model.setData(model.index(row_, 0), caption, Qt::EditRole);
}

int TListItems::Count() const {
    return view_.Model().rowCount();
}

} // namespace quillet
