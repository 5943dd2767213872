/*
 * Stands between one list model and Qt's views: reads go straight to the source, with its UTF-8
 * texts converted on the way, and the source's notices come back through the observer calls as
 * Qt's model signals. No text is stored here. Without a source the table has no rows and no
 * columns, and the range checks in the reading methods rely on that.
 */
#include "platform/qt/list_model_adapter.h"

namespace quillet {

QString qText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

ListModelAdapter::ListModelAdapter(QObject* parent) : QAbstractTableModel(parent) {}

ListModelAdapter::~ListModelAdapter() {
    // The source is released only while this adapter is still its observer, so that another one
    // registered since stays in place.
    if (source_ != nullptr && source_->observer() == this) source_->setObserver(nullptr);
}

void ListModelAdapter::setSource(ListModel* source) {
    // The exchange lies inside a reset, so views drop their indices before the counts change.
    beginResetModel();
    if (source_ != nullptr && source_->observer() == this) source_->setObserver(nullptr);
    source_ = source;
    if (source_ != nullptr) source_->setObserver(this);
    endResetModel();
}

int ListModelAdapter::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() || source_ == nullptr ? 0 : source_->rowCount();
}

int ListModelAdapter::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || source_ == nullptr ? 0 : source_->columnCount();
}

QVariant ListModelAdapter::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // This also covers a null source: with zero rows no index passes, and source_ is not
    // dereferenced.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    return qText(source_->text(index.row(), index.column()));
}

QVariant ListModelAdapter::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= columnCount()) return {};
    return qText(source_->columnCaption(section));
}

Qt::ItemFlags ListModelAdapter::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.isValid() && index.column() == 0 ? flags | Qt::ItemIsEditable : flags;
}

bool ListModelAdapter::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != 0) return false;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    source_->setRowCaption(index.row(), value.toString().toStdString());
    return true;
}

void ListModelAdapter::rowChanged(int row) {
    // Both corners are inclusive, hence the last column is columnCount() - 1.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}

} // namespace quillet
