/*
 * Serves the log table to Qt's views as a flat, read-mostly grid. Views pull text through data and
 * headerData, which read the table on each call and keep no copy. An edit runs the other way:
 * flags offers it, setData checks it, and setRowCaption stores it and tells the views.
 */
#include "platform/qt/log_table_model.h"

#include "platform/qt/device_text.h"

namespace quillet {

LogTableModel::LogTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int LogTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table's cells have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : table_.rowCount();
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int row = index.row();
    const int column = index.column();
    // Column 0 shows the row's caption, which may have been edited; the other columns show the
    // cell's own text.
    return deviceText(column == 0 ? table_.rowCaption(row) : table_.cellText(row, column));
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= table_.columnCount()) return {};
    return deviceText(table_.columnCaption(section));
}

Qt::ItemFlags LogTableModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.isValid() && index.column() == 0 ? flags | Qt::ItemIsEditable : flags;
}

bool LogTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != 0) return false;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    setRowCaption(index.row(), deviceBytes(value.toString()));
    return true;
}

void LogTableModel::setRowCaption(int row, std::string caption) {
    table_.setRowCaption(row, std::move(caption));
    const QModelIndex changed = index(row, 0);
    // Announced here, not in setData, so that callers who set a caption directly also refresh the
    // views. Both roles are named because data answers them alike.
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

} // namespace quillet
