#pragma once

#include "platform/list_view.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QElapsedTimer>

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

    /// The pixels of a column's width that a cell's text cannot use.
    [[nodiscard]] int cellPadding() const;
    /// The pixels of a column's width that its heading's caption cannot use.
    [[nodiscard]] int headingPadding() const;

    /// Makes `column` as wide as the wider of its caption and its longest text, as a double
    /// click on the divider right of its heading does.
    void fitColumn(int column);

    /// `row` as Ctrl+C copies it: the caption and each cell as shown, separated by tabs, with
    /// tabs and line breaks inside a text as spaces, ending with a line feed.
    [[nodiscard]] QString rowLine(int row) const;
    /// The column captions as one line, in the same form.
    [[nodiscard]] QString captionsLine() const;

    /// Tells screen readers that `kind` happened to the cell at `index`.
    void announce(QAccessible::Event kind, const QModelIndex& index);

    // QAbstractItemView API
    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;

protected:
    // QAbstractItemView API
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    [[nodiscard]] int horizontalOffset() const override;
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

    // QWidget and QAbstractScrollArea API
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] int topRow() const;
    /// Rows that fit wholly in the viewport, at least one.
    [[nodiscard]] int pageRows() const;
    [[nodiscard]] int rowAt(int y) const;
    void fitRowsToFont();
    void paintGrid(QPainter& painter, int firstRow, int lastRow) const;
    void copySelectedRow(bool withCaptions) const;
    /// The whole text as a tooltip when `shown` is cut off in `room` pixels; otherwise none.
    void tipWhenCutOff(const QPoint& at, const QString& shown, int room, QWidget* over,
                       const QRect& place);

    LogTableModel* model_;
    QHeaderView* header_;
    bool gridLines_ = false;
    int rowHeight_ = 1;
    QString typed_;
    QElapsedTimer typedAt_;
    TListView facade_{*this};
};

} // namespace backend
} // namespace quillet
