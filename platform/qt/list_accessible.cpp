#include "platform/qt/list_accessible.h"

#include "platform/application.h"
#include "platform/qt/list_model_adapter.h"
#include "platform/qt/list_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace quillet::backend {

namespace {

/// The list's children as a screen reader counts them: the headings first, then every cell of
/// every row, row by row. Capped where int ends (a log of tens of millions of rows).
[[nodiscard]] int childCount(int rows, int columns) {
    const long long count = static_cast<long long>(columns) * (static_cast<long long>(rows) + 1);
    return static_cast<int>(std::min<long long>(count, INT_MAX));
}

class ListAccessible;

/// The row of a heading.
constexpr int kHeadingRow = -1;
/// The row of a stand-in for a cell that does not exist (see ListAccessible::cellAt).
constexpr int kNoRow = -2;

/// One heading (row -1) or one cell of a list window; made when a client asks for it.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccessible(ListWindow* list, int row, int column)
        : list_(list), row_(row), column_(column) {}

    // QAccessibleInterface API
    [[nodiscard]] bool isValid() const override {
        return list_ != nullptr && row_ >= kHeadingRow && row_ < list_->Model().rowCount() &&
               column_ >= 0 && column_ < list_->Model().columnCount();
    }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return list_ != nullptr ? list_->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return list_ != nullptr ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Description))
            return {};
        const ListModelAdapter& model = list_->Model();
        if (heading()) return model.headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString();
        return model.data(model.index(row_, column_), Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    [[nodiscard]] QRect rect() const override {
        if (!isValid()) return {};
        QHeaderView& header = *list_->horizontalHeader();
        if (heading()) {
            const QRect place(header.sectionViewportPosition(column_), 0,
                              header.sectionSize(column_), header.height());
            return QRect(header.viewport()->mapToGlobal(place.topLeft()), place.size());
        }
        const QRect place = list_->visualRect(list_->Model().index(row_, column_));
        return QRect(list_->viewport()->mapToGlobal(place.topLeft()), place.size());
    }

    [[nodiscard]] QAccessible::Role role() const override {
        return heading() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (heading()) return state;
        state.selectable = true;
        state.focusable = true;
        const QModelIndex index = list_->Model().index(row_, column_);
        state.selected = isSelected();
        state.focused = list_->hasFocus() && list_->currentIndex() == index;
        if (!list_->viewport()->rect().intersects(list_->visualRect(index))) {
            state.invisible = true;
            state.offscreen = true;
        }
        state.editable = column_ == 0;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // QAccessibleTableCellInterface API
    [[nodiscard]] bool isSelected() const override {
        return isValid() && !heading() &&
               list_->selectionModel()->isSelected(list_->Model().index(row_, column_));
    }
    [[nodiscard]] QList<QAccessibleInterface*> columnHeaderCells() const override;
    [[nodiscard]] QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    [[nodiscard]] int columnIndex() const override { return column_; }
    [[nodiscard]] int rowIndex() const override { return std::max(row_, kHeadingRow); }
    [[nodiscard]] int columnExtent() const override { return 1; }
    [[nodiscard]] int rowExtent() const override { return 1; }
    [[nodiscard]] QAccessibleInterface* table() const override { return parent(); }

private:
    [[nodiscard]] bool heading() const { return row_ == kHeadingRow; }

    QPointer<ListWindow> list_;
    int row_;
    int column_;
};

/// The list window as a table.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListAccessible(ListWindow* list) : QAccessibleWidget(list, QAccessible::Table) {}
    ~ListAccessible() override { dropCells(); }

    [[nodiscard]] ListWindow& list() const { return *static_cast<ListWindow*>(widget()); }

    /// The interface of a heading (row -1) or a cell, made on the first request and kept
    /// until the table changes.
    [[nodiscard]] QAccessibleInterface* cell(int row, int column) const {
        if (row < kHeadingRow || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        const qint64 key = (static_cast<qint64>(row) + 1) * columnCount() + column;
        if (const auto known = cells_.constFind(key); known != cells_.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto* made = new CellAccessible(&list(), row, column);
        cells_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    /// What stands in for a cell that does not exist: an invalid interface without text or place
    /// that still answers the table-cell questions, the heading included where the column
    /// exists. Qt's bridge to AT-SPI (6.4) asks for cells a reader names by row and column, or by
    /// a child index it takes for a row, and uses the answer without looking at it first; a
    /// missing cell would end the program. The heading is how a reader finds the headings of a
    /// table without rows, whose first row it asks for.
    [[nodiscard]] QAccessibleInterface* standIn(int column) const {
        const int place = column >= 0 && column < columnCount() ? column : -1;
        if (const auto known = standIns_.constFind(place); known != standIns_.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto* made = new CellAccessible(&list(), kNoRow, place);
        standIns_.insert(place, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    [[nodiscard]] int childIndex(int row, int column) const {
        const long long index = (static_cast<long long>(row) + 1) * columnCount() + column;
        return index <= INT_MAX ? static_cast<int>(index) : -1;
    }

    // QAccessibleInterface API
    [[nodiscard]] int childCount() const override {
        return quillet::backend::childCount(rowCount(), columnCount());
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        if (index < 0 || columns == 0) return nullptr;
        return cell(index / columns - 1, index % columns);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr || !child->isValid() || child->parent() != this) return -1;
        const auto* place = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return place != nullptr ? childIndex(place->rowIndex(), place->columnIndex()) : -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = list().viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list().indexAt(at);
        if (index.isValid()) return cell(index.row(), index.column());
        QHeaderView& header = *list().horizontalHeader();
        const QPoint onHeading = header.viewport()->mapFromGlobal(QPoint(x, y));
        if (header.viewport()->rect().contains(onHeading))
            return cell(-1, header.logicalIndexAt(onHeading.x()));
        return nullptr;
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        // Named after the program whose table it is, which is also the window's caption before
        // any state the caption adds (stopped, filtered): a name that stays while the reader is
        // in the table.
        if (kind == QAccessible::Name && list().accessibleName().isEmpty() &&
            quillet::Application != nullptr && !quillet::Application->Title().empty())
            return QString::fromStdString(quillet::Application->Title());
        return QAccessibleWidget::text(kind);
    }

    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        if (!list().hasFocus()) return nullptr;
        const QModelIndex current = list().currentIndex();
        return current.isValid() ? cell(current.row(), current.column()) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTableInterface API
    [[nodiscard]] QAccessibleInterface* caption() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* summary() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* cellAt(int row, int column) const override {
        QAccessibleInterface* found = row >= 0 ? cell(row, column) : nullptr;
        return found != nullptr ? found : standIn(column);
    }
    [[nodiscard]] int selectedCellCount() const override { return selectedRowCount(); }
    [[nodiscard]] QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const int row : selectedRows())
            cells << cell(row, 0);
        return cells;
    }
    [[nodiscard]] QString columnDescription(int column) const override {
        return list().Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    [[nodiscard]] QString rowDescription(int row) const override {
        const ListModelAdapter& model = list().Model();
        return model.data(model.index(row, 0), Qt::DisplayRole).toString();
    }
    [[nodiscard]] int selectedColumnCount() const override { return 0; }
    [[nodiscard]] int selectedRowCount() const override {
        return static_cast<int>(selectedRows().size());
    }
    [[nodiscard]] int columnCount() const override { return list().Model().columnCount(); }
    [[nodiscard]] int rowCount() const override { return list().Model().rowCount(); }
    [[nodiscard]] QList<int> selectedColumns() const override { return {}; }
    [[nodiscard]] QList<int> selectedRows() const override {
        QList<int> rows;
        for (const QModelIndex& index : list().selectionModel()->selectedIndexes())
            rows << index.row();
        return rows;
    }
    [[nodiscard]] bool isColumnSelected(int) const override { return false; }
    [[nodiscard]] bool isRowSelected(int row) const override {
        return list().selectionModel()->isSelected(list().Model().index(row, 0));
    }
    bool selectRow(int row) override {
        const QModelIndex index = list().Model().index(row, 0);
        if (!index.isValid()) return false;
        list().setCurrentIndex(index);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override {
        if (!isRowSelected(row)) return false;
        list().selectionModel()->clearSelection();
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {
        // Indices move with any change; the log's table changes only by a fill, so every
        // cell a client knew is stale.
        dropCells();
    }

private:
    void dropCells() {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
        for (const QAccessible::Id id : std::as_const(standIns_))
            QAccessible::deleteAccessibleInterface(id);
        standIns_.clear();
    }

    mutable QHash<qint64, QAccessible::Id> cells_;
    /// By column, -1 for a column that does not exist.
    mutable QHash<int, QAccessible::Id> standIns_;
};

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const {
    if (list_ == nullptr || heading() || column_ < 0 || column_ >= list_->Model().columnCount())
        return {};
    auto* table = static_cast<ListAccessible*>(parent());
    return {table->cell(-1, column_)};
}

QAccessibleInterface* listFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ListWindow::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType())
        return new ListAccessible(static_cast<ListWindow*>(object));
    return nullptr;
}

} // namespace

void installListAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    (void)installed;
}

/// Tells screen readers which cell a change concerns.
void ListWindow::announce(QAccessible::Event kind, const QModelIndex& index) {
    if (!QAccessible::isActive() || !index.isValid()) return;
    auto* table = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (table == nullptr) return;
    QAccessibleEvent event(this, kind);
    event.setChild(table->childIndex(index.row(), index.column()));
    QAccessible::updateAccessibility(&event);
}

} // namespace quillet::backend
