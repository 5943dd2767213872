#pragma once

#include "platform/list_view.h"

#include <QAbstractItemView>

class QHeaderView;

namespace quillet {

class LogTable;
class LogTableModel;

namespace backend {

/// The report-style list view on Qt: a heading per column, one line per row, the row captions in
/// the first column. It owns the log table it shows for as long as it exists. All rows are one
/// line high, so the view keeps nothing per row: it finds a row on screen by arithmetic and
/// renders only the cells it paints, and millions of rows cost no more than their table.
class ListWindow : public QAbstractItemView {
    Q_OBJECT
    Q_PROPERTY(bool gridLines READ gridLines WRITE setGridLines)

public:
    explicit ListWindow(QWidget* parent = nullptr);

    /// The list view as the program uses it.
    [[nodiscard]] TListView& Facade() { return facade_; }

    /// Stops the view following the table until endUpdate.
    void beginUpdate();
    /// Shows the table as it now is, each column as wide as the table says.
    void endUpdate();

    [[nodiscard]] LogTableModel& Model() const { return *model_; }

    /// The column headings.
    [[nodiscard]] QHeaderView* horizontalHeader() const { return header_; }

    [[nodiscard]] bool gridLines() const { return gridLines_; }
    /// Lines between the rows and between the columns.
    void setGridLines(bool on);

    /// The height of every row, in pixels.
    [[nodiscard]] int rowHeight() const { return rowHeight_; }

    // QAbstractItemView API
    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;

protected:
    // QAbstractItemView API
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    [[nodiscard]] int horizontalOffset() const override;
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;

    // QWidget and QAbstractScrollArea API
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] int topRow() const;
    /// Rows that fit wholly in the viewport, at least one.
    [[nodiscard]] int pageRows() const;
    [[nodiscard]] int rowAt(int y) const;
    void fitRowsToFont();
    void paintGrid(QPainter& painter, int firstRow, int lastRow) const;

    LogTableModel* model_;
    QHeaderView* header_;
    bool gridLines_ = false;
    int rowHeight_ = 1;
    TListView facade_{*this};
};

} // namespace backend
} // namespace quillet
