#include "platform/qt/list_window.h"

#include "platform/qt/device_text.h"
#include "platform/qt/first_cell_selection.h"
#include "platform/qt/list_accessible.h"
#include "platform/qt/log_table_model.h"
#include "platform/type_ahead.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <climits>

namespace quillet::backend {

namespace {

constexpr int kMaxColumnWidth =
    LogTable::kPixelsPerCharacter * static_cast<int>(kMaxFieldTextLength);

} // namespace

ListWindow::ListWindow(QWidget* parent)
    : QAbstractItemView(parent), model_(new LogTableModel(this)),
      header_(new QHeaderView(Qt::Horizontal, this)) {
    setModel(model_);
    QItemSelectionModel* plain = selectionModel();
    setSelectionModel(new FirstCellSelection(model_, this));
    delete plain;

    header_->setModel(model_);
    header_->setDefaultSectionSize(LogTable::kDefaultColumnWidth);
    header_->setMinimumSectionSize(0);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The table's widths rule: nothing is sized to its contents, and headings do not sort.
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setStretchLastSection(false);
    header_->setSectionsClickable(false);
    header_->setSortIndicatorShown(false);
    header_->setHighlightSections(false);
    header_->setTextElideMode(Qt::ElideRight);
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { fitColumn(column); });
    connect(header_, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        model_->table().setColumnWidth(column, width);
        updateGeometries();
        viewport()->update();
    });
    connect(header_, &QHeaderView::sectionCountChanged, this, [this] { updateGeometries(); });

    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    fitRowsToFont();
    installListAccessibility();
}

void ListWindow::beginUpdate() {
    model_->beginFill();
}

void ListWindow::endUpdate() {
    model_->endFill();
    const LogTable& table = model_->table();
    for (int column = 0; column < table.columnCount(); ++column)
        header_->resizeSection(column, table.columnWidth(column));
    updateGeometries();
}

void ListWindow::setGridLines(bool on) {
    gridLines_ = on;
    viewport()->update();
}

int ListWindow::topRow() const {
    return verticalScrollBar()->value();
}

int ListWindow::pageRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

int ListWindow::rowAt(int y) const {
    return y < 0 ? -1 : topRow() + y / rowHeight_;
}

QRect ListWindow::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model_) return {};
    // The row limit keeps every row's offset within int.
    QRect cell(header_->sectionViewportPosition(index.column()),
               (index.row() - topRow()) * rowHeight_, header_->sectionSize(index.column()),
               rowHeight_);
    if (gridLines_) cell.adjust(0, 0, -1, -1); // the grid line is not the cell's
    return cell;
}

void ListWindow::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Only ever vertically: the current cell is always a first cell, and keeping it in sight
    // must not undo the user's horizontal scrolling.
    if (!index.isValid()) return;
    const int row = index.row();
    const int top = topRow();
    const int page = pageRows();
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            verticalScrollBar()->setValue(row);
        else if (row >= top + page)
            verticalScrollBar()->setValue(row - page + 1);
        break;
    case PositionAtTop:
        verticalScrollBar()->setValue(row);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(row - page + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(row - page / 2);
        break;
    }
}

QModelIndex ListWindow::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = header_->logicalIndexAt(point.x());
    if (row < 0 || row >= model_->rowCount() || column < 0) return {};
    return model_->index(row, column);
}

QModelIndex ListWindow::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = model_->rowCount();
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model_->index(0, 0);
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row -= 1;
        break;
    case MoveDown:
    case MoveNext:
        row += 1;
        break;
    case MovePageUp:
        row -= pageRows();
        break;
    case MovePageDown:
        row += pageRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    // Within a row there is nowhere to move: the keys scroll the columns instead.
    case MoveLeft:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case MoveRight:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    }
    return model_->index(std::clamp(row, 0, rows - 1), 0);
}

int ListWindow::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int ListWindow::verticalOffset() const {
    return topRow() * rowHeight_;
}

void ListWindow::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = model_->rowCount();
    const QRect area = rect.normalized();
    const bool onColumns = area.left() < header_->length() - header_->offset() && area.right() >= 0;
    const int first = std::max(0, rowAt(std::max(0, area.top())));
    const int last = std::min(rows - 1, rowAt(std::max(0, area.bottom())));
    QItemSelection rowsHit;
    if (onColumns && first <= last) rowsHit.select(model_->index(first, 0), model_->index(last, 0));
    selectionModel()->select(rowsHit, command);
}

QRegion ListWindow::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect shown = viewport()->rect();
    const int top = topRow();
    const int bottom = top + pageRows();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first > last) continue;
        for (int column = range.left(); column <= range.right(); ++column) {
            const QRect from = visualRect(model_->index(first, column));
            const QRect to = visualRect(model_->index(last, column));
            region += QRect(from.topLeft(), to.bottomRight()).adjusted(0, 0, 1, 1) & shown;
        }
    }
    return region;
}

void ListWindow::updateGeometries() {
    const int headingHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
    setViewportMargins(0, headingHeight, 0, 0);
    const QRect shown = viewport()->geometry();
    header_->setGeometry(shown.left(), shown.top() - headingHeight, shown.width(), headingHeight);

    const int page = pageRows();
    verticalScrollBar()->setRange(0, std::max(0, model_->rowCount() - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);

    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, header_->length() - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    header_->setOffset(horizontalScrollBar()->value());

    QAbstractItemView::updateGeometries();
}

void ListWindow::scrollContentsBy(int dx, int dy) {
    if (dx != 0) header_->setOffset(horizontalScrollBar()->value());
    // Scrolling the viewport moves an open editor with its cell.
    viewport()->scroll(dx, dy * rowHeight_);
}

void ListWindow::paintEvent(QPaintEvent* event) {
    const int rows = model_->rowCount();
    const int columns = header_->count();
    if (rows == 0 || columns == 0) return;
    const QRect area = event->rect();
    const int firstRow = std::max(0, rowAt(area.top()));
    const int lastRow = std::min(rows - 1, rowAt(area.bottom()));
    if (firstRow > lastRow) return;
    int firstPlace = header_->visualIndexAt(area.left());
    int lastPlace = header_->visualIndexAt(area.right());
    if (firstPlace < 0) firstPlace = 0;
    if (lastPlace < 0) lastPlace = columns - 1;

    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State plain = option.state | QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selection = selectionModel();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int place = firstPlace; place <= lastPlace; ++place) {
            const int column = header_->logicalIndex(place);
            if (header_->isSectionHidden(column)) continue;
            const QModelIndex index = model_->index(row, column);
            option.rect = visualRect(index);
            option.state = plain;
            if (selection->isSelected(index)) option.state |= QStyle::State_Selected;
            if (index == current && hasFocus()) option.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
    if (gridLines_) paintGrid(painter, firstRow, lastRow);
}

void ListWindow::paintGrid(QPainter& painter, int firstRow, int lastRow) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto colour =
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    painter.setPen(QColor::fromRgba(colour));
    const int left = -header_->offset();
    const int right = header_->length() - header_->offset() - 1;
    const int top = (firstRow - topRow()) * rowHeight_;
    const int bottom = (lastRow - topRow() + 1) * rowHeight_ - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = (row - topRow() + 1) * rowHeight_ - 1;
        painter.drawLine(left, y, right, y);
    }
    for (int place = 0; place < header_->count(); ++place) {
        const int column = header_->logicalIndex(place);
        if (header_->isSectionHidden(column)) continue;
        const int x = header_->sectionViewportPosition(column) + header_->sectionSize(column) - 1;
        painter.drawLine(x, top, x, bottom);
    }
}

void ListWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) fitRowsToFont();
    QAbstractItemView::changeEvent(event);
}

void ListWindow::fitRowsToFont() {
    rowHeight_ = fontMetrics().height() + 4;
    // A log too long or too wide for int pixels fails its load instead.
    model_->table().setLimits(INT_MAX / rowHeight_, INT_MAX / kMaxColumnWidth);
    updateGeometries();
    viewport()->update();
}

} // namespace quillet::backend

namespace quillet::backend {

namespace {

/// A text as one field of a copied line: tabs and line breaks would split it.
QString copiedField(QString text) {
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
    }
    return text;
}

} // namespace

int ListWindow::cellPadding() const {
    // As the item delegate draws: the style's text margin on either side, and the grid line,
    // which belongs to no cell.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return 2 * margin + (gridLines_ ? 1 : 0);
}

int ListWindow::headingPadding() const {
    return 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_);
}

void ListWindow::fitColumn(int column) {
    const LogTable& table = model_->table();
    if (column < 0 || column >= table.columnCount()) return;
    const int captionWidth =
        header_->fontMetrics().horizontalAdvance(deviceText(table.columnCaption(column)));
    int textWidth = 0;
    const QFontMetrics metrics = fontMetrics();
    const auto measure = [&](const std::string& text) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(deviceText(text)));
    };
    if (column == 0) {
        // The last row has the longest number; edits may be longer still.
        if (table.rowCount() > 0) measure(std::to_string(table.rowCount()));
        for (const auto& [row, caption] : table.editedCaptions())
            measure(caption);
    } else if (const int row = table.longestTextRow(column); row >= 0) {
        measure(table.cellText(row, column));
    }
    header_->resizeSection(column,
                           std::max(captionWidth + headingPadding(), textWidth + cellPadding()));
}

QString ListWindow::rowLine(int row) const {
    const LogTable& table = model_->table();
    QStringList fields{copiedField(deviceText(table.rowCaption(row)))};
    std::vector<std::string> cells;
    table.rowCells(row, cells);
    for (const std::string& cell : cells)
        fields << copiedField(deviceText(cell));
    return fields.join(u'\t') + u'\n';
}

QString ListWindow::captionsLine() const {
    const LogTable& table = model_->table();
    QStringList fields;
    for (int column = 0; column < table.columnCount(); ++column)
        fields << copiedField(deviceText(table.columnCaption(column)));
    return fields.join(u'\t') + u'\n';
}

void ListWindow::copySelectedRow(bool withCaptions) const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    QString text = withCaptions ? captionsLine() : QString();
    if (!selected.isEmpty()) text += rowLine(selected.first().row());
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void ListWindow::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_C && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        copySelectedRow(true);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelectedRow(false);
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void ListWindow::keyboardSearch(const QString& search) {
    if (search.isEmpty()) return;
    const bool extending =
        typedAt_.isValid() && typedAt_.elapsed() <= QApplication::keyboardInputInterval();
    if (!extending) typed_.clear();
    typedAt_.start();
    typed_ += search;

    // A fresh search moves on from the current row; a longer one may stay on it.
    const QModelIndex current = currentIndex();
    const int start = current.isValid() ? current.row() + (typed_.size() == 1 ? 1 : 0) : 0;
    const int top = topRow();
    const QString typed = typed_;
    const int row =
        typeAheadRow(model_->table(), deviceBytes(typed), start, top, top + pageRows() - 1,
                     [&typed](const std::string& caption) {
                         return deviceText(caption).startsWith(typed, Qt::CaseInsensitive);
                     });
    if (row < 0) return;
    const QModelIndex found = model_->index(row, 0);
    setCurrentIndex(found);
    scrollTo(found);
}

void ListWindow::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (hasFocus()) announce(QAccessible::Focus, current);
}

void ListWindow::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    for (const QModelIndex& index : selected.indexes())
        announce(QAccessible::Selection, index);
}

void ListWindow::tipWhenCutOff(const QPoint& at, const QString& shown, int room, QWidget* over,
                               const QRect& place) {
    if (QFontMetrics(over->font()).horizontalAdvance(shown) > room)
        QToolTip::showText(at, shown, over, place);
    else
        QToolTip::hideText();
}

bool ListWindow::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (!index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        const QRect cell = visualRect(index);
        tipWhenCutOff(help->globalPos(), model_->data(index, Qt::DisplayRole).toString(),
                      header_->sectionSize(index.column()) - cellPadding(), viewport(), cell);
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int column = header_->logicalIndexAt(help->pos());
        if (column < 0) {
            QToolTip::hideText();
            return true;
        }
        const int width = header_->sectionSize(column);
        const QRect heading(header_->sectionViewportPosition(column), 0, width, header_->height());
        tipWhenCutOff(help->globalPos(),
                      model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                      width - headingPadding(), header_->viewport(), heading);
        return true;
    }
    return QAbstractItemView::eventFilter(watched, event);
}

} // namespace quillet::backend
