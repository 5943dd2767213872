#pragma once

#include "platform/list_view.h"
#include "platform/qt/list_header.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <vector>

class QHeaderView;

namespace quillet {

class ListModelAdapter;

namespace backend {

/// The report-style list view on Qt: a heading per column, one line per row, the row captions in
/// the first column. All rows are one line high, so the view keeps nothing per row: it finds a
/// row on screen by arithmetic and asks its model for only the cells it paints, and millions of
/// rows cost no more than the model.
class ListWindow : public QAbstractItemView, public ListViewSide {
    Q_OBJECT
    Q_PROPERTY(bool gridLines READ gridLines WRITE setGridLines)

public:
    explicit ListWindow(QWidget* parent = nullptr);
    ~ListWindow() override;

    /// The list view as the program uses it.
    [[nodiscard]] TListView& Facade() { return facade_; }

    // ListViewSide API
    /// Shows `model` (null: nothing), each column as wide as the model says.
    void showModel(ListModel* model) override;
    /// Stops the view following the model until endUpdate.
    void beginUpdate() override;
    /// Shows the model as it now is, each column as wide as the model says.
    void endUpdate() override;
    [[nodiscard]] int columnWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    [[nodiscard]] int selectedRow() const override;
    /// Selects `row`, scrolls it and `column` into view and marks that cell until the
    /// selection moves; -1 selects none.
    void selectRow(int row, int column) override;
    [[nodiscard]] ListScrollPlace scrollPlace() const override;
    void scrollToPlace(const ListScrollPlace& place) override;
    [[nodiscard]] int rowsOnScreen() const override { return pageRows(); }
    [[nodiscard]] ScreenRect rowOnScreen(int row) const override;

    /// The model as Qt's views and accessibility see it.
    [[nodiscard]] ListModelAdapter& Model() const { return *model_; }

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
    /// Fits every column, as Ctrl with the keypad's plus does.
    void fitAllColumns();
    /// Fits `columns`, or none of them when the user stops the fit.
    void fitColumns(const std::vector<int>& columns);
    /// Copies the selected row's line, with the captions' line first when `withCaptions`.
    void copy(bool withCaptions) const;
    /// Opens the editor on the selected row's caption, as F2 does.
    void editCaption();

    /// Carries out `command`: copying and fitting here, anything else by the facade's
    /// OnCommand.
    void giveCommand(ListCommand command);
    /// The cell selectRow marked, or an invalid index.
    [[nodiscard]] QModelIndex markedCell() const;
    /// Opens the context menu of every command at `at` (in the viewport).
    void showCommandMenu(const QPoint& at);

    /// How wide a text shows in a heading or a cell, with the room around it.
    [[nodiscard]] const TextMeasure& measure() const;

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
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    // QWidget and QAbstractScrollArea API
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    [[nodiscard]] int topRow() const;
    /// Rows that fit wholly in the viewport, at least one.
    [[nodiscard]] int pageRows() const;
    /// The row a moving key selects while no row is selected, if the key is one.
    [[nodiscard]] std::optional<int> firstSelectedRow(const QKeyEvent& event) const;
    [[nodiscard]] int rowAt(int y) const;
    void fitRowsToFont();
    /// Tells the model how many rows fit in int pixels at the current row height.
    void applyRowLimit();
    void paintGrid(QPainter& painter, int firstRow, int lastRow) const;
    /// Each column as wide as the model says.
    void showModelWidths();
    /// Widens the columns narrower than the model wants them whatever their width.
    void keepLeastWidths();
    /// The whole text as a tooltip when `shown` is cut off in its column; otherwise none.
    void tipWhenCutOff(const QPoint& at, TextPlace place, const QString& shown, int columnWidth,
                       QWidget* over, const QRect& area);

    ListModelAdapter* model_;
    ListHeader* header_;
    bool gridLines_ = false;
    int rowHeight_ = 1;
    int markedRow_ = -1;
    int markedColumn_ = -1;
    QString typed_;
    QElapsedTimer typedAt_;
    class Measure;
    std::unique_ptr<Measure> measure_;
    TListView facade_{*this, *this};
};

} // namespace backend
} // namespace quillet
