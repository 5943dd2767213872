#include "platform/qt/list_window.h"

#include "platform/qt/first_cell_selection.h"
#include "platform/qt/list_accessible.h"
#include "platform/qt/list_header.h"
#include "platform/qt/list_model_adapter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace quillet::backend {

/// Texts measured in the heading's font and the list's, with the margins each place adds.
class ListWindow::Measure final : public TextMeasure {
public:
    explicit Measure(const ListWindow& list) : list_(list) {}
    [[nodiscard]] int width(TextPlace place, std::string_view text) const override {
        const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        // To the pixel above: a text laid out a fraction wider than its room is cut with "…", and
        // the rounded width lets that fraction through.
        if (place == TextPlace::Heading) {
            return static_cast<int>(
                       std::ceil(QFontMetricsF(list_.header_->font()).horizontalAdvance(shown))) +
                   list_.headingPadding();
        }
        return static_cast<int>(std::ceil(QFontMetricsF(list_.font()).horizontalAdvance(shown))) +
               list_.cellPadding();
    }

private:
    const ListWindow& list_;
};

namespace {

/// The cells' painting and their editor: an editor with a frame and a background of its own, so
/// that where it grows over the next cell it covers it whole instead of running into its text.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setFrame(true);
            line->setAutoFillBackground(true);
            // A reader names the text it lands in by what it edits: the column and the row.
            line->setAccessibleName(
                QStringLiteral("%1, row %2")
                    .arg(index.model()->headerData(index.column(), Qt::Horizontal).toString())
                    .arg(index.row() + 1));
        }
        return editor;
    }
};

} // namespace

ListWindow::ListWindow(QWidget* parent)
    : QAbstractItemView(parent), model_(new ListModelAdapter(this)), header_(new ListHeader(this)),
      measure_(std::make_unique<Measure>(*this)) {
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    QItemSelectionModel* plain = selectionModel();
    setSelectionModel(new FirstCellSelection(model_, this));
    delete plain;

    header_->setModel(model_);
    // The width a column has until its model says otherwise.
    header_->setDefaultSectionSize(50);
    // Any width is taken as it is. A divider dragged past its column's left edge collapses the
    // column, as the other system's list does; the header then grabs the collapsed column's
    // divider just right of where it lies, which opens the column again.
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
        if (ListModel* source = model_->source()) source->setColumnWidth(column, width);
        updateGeometries();
        viewport()->update();
    });
    connect(header_, &QHeaderView::sectionCountChanged, this, [this] { updateGeometries(); });
    // A model shown afresh, and columns it gains, take the widths the model gives them.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        markedRow_ = -1;
        markedColumn_ = -1;
        showModelWidths();
    });
    connect(model_, &QAbstractItemModel::columnsInserted, this, [this] { showModelWidths(); });
    // The scroll range follows at once, not at the next layout: a row just appended can be
    // scrolled to before the event loop runs again, as following the log does.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        keepLeastWidths();
        updateGeometries();
    });

    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    fitRowsToFont();
    installListAccessibility();
}

ListWindow::~ListWindow() = default;

void ListWindow::showModel(ListModel* model) {
    model_->setSource(model);
    applyRowLimit();
}

void ListWindow::beginUpdate() {
    model_->beginUpdate();
}

void ListWindow::endUpdate() {
    model_->endUpdate();
}

int ListWindow::columnWidth(int column) const {
    return header_->sectionSize(column);
}

void ListWindow::setColumnWidth(int column, int width) {
    header_->resizeSection(column, width);
}

ListScrollPlace ListWindow::scrollPlace() const {
    return {verticalScrollBar()->value(), horizontalScrollBar()->value()};
}

void ListWindow::scrollToPlace(const ListScrollPlace& place) {
    verticalScrollBar()->setValue(place.topRow);
    horizontalScrollBar()->setValue(place.left);
}

ScreenRect ListWindow::rowOnScreen(int row) const {
    const QWidget& rows = *viewport();
    const QRect line(0, (row - verticalScrollBar()->value()) * rowHeight_, rows.width(),
                     rowHeight_);
    const QRect shown = line & rows.rect();
    const QPoint at = rows.mapToGlobal(shown.topLeft());
    return {at.x(), at.y(), at.x() + shown.width(), at.y() + shown.height()};
}

void ListWindow::showModelWidths() {
    const ListModel* source = model_->source();
    if (source == nullptr) return;
    for (int column = 0; column < source->columnCount(); ++column)
        header_->resizeSection(column, source->columnWidth(column));
    keepLeastWidths();
    updateGeometries();
    viewport()->update();
}

void ListWindow::keepLeastWidths() {
    const ListModel* source = model_->source();
    if (source == nullptr) return;
    for (int column = 0; column < header_->count(); ++column) {
        // Through the header, which tells the model of the width as a drag would.
        if (const int least = source->leastWidth(column, *measure_);
            header_->sectionSize(column) < least)
            header_->resizeSection(column, least);
    }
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
            const bool marked = row == markedRow_ && column == markedColumn_;
            // The cell a find marked shows in the selection's colours too, beside the row's
            // highlighted first cell, so that the match is seen wherever it lies in the row.
            if (selection->isSelected(index) || marked) option.state |= QStyle::State_Selected;
            if ((index == current && hasFocus()) || marked) option.state |= QStyle::State_HasFocus;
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
    applyRowLimit();
    updateGeometries();
    viewport()->update();
}

void ListWindow::applyRowLimit() {
    // A model too long for int pixels refuses its rows instead.
    if (ListModel* source = model_->source()) source->setMaxRows(INT_MAX / rowHeight_);
}

} // namespace quillet::backend

namespace quillet::backend {

int ListWindow::cellPadding() const {
    // As the item delegate draws: the style's text margin on either side, and the grid line,
    // which belongs to no cell.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return 2 * margin + (gridLines_ ? 1 : 0);
}

int ListWindow::headingPadding() const {
    return 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_);
}

const TextMeasure& ListWindow::measure() const {
    return *measure_;
}

void ListWindow::fitColumn(int column) {
    const ListModel* source = model_->source();
    if (source == nullptr || column < 0 || column >= source->columnCount()) return;
    fitColumns(std::vector<int>{column});
}

void ListWindow::fitAllColumns() {
    const ListModel* source = model_->source();
    if (source == nullptr) return;
    std::vector<int> columns(static_cast<std::size_t>(header_->count()));
    std::iota(columns.begin(), columns.end(), 0);
    fitColumns(columns);
}

void ListWindow::fitColumns(const std::vector<int>& columns) {
    const std::optional<std::vector<int>> widths =
        fittingWidths(facade_, *model_->source(), columns, *measure_);
    if (!widths) return; // stopped: every width stays as it was
    for (std::size_t at = 0; at < columns.size(); ++at)
        header_->resizeSection(columns[at], (*widths)[at]);
}

void ListWindow::copy(bool withCaptions) const {
    const ListModel* source = model_->source();
    if (source == nullptr) return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    const std::string text =
        source->copyText(selected.isEmpty() ? -1 : selected.first().row(), withCaptions, "\n");
    if (!text.empty()) QGuiApplication::clipboard()->setText(qText(text));
}

void ListWindow::editCaption() {
    if (const int row = selectedRow(); row >= 0) edit(model_->index(row, 0));
}

namespace {

/// The key table's chord of a key, if it is one of the table's keys: the keys are bound by the
/// table, not through the platform's standard keys, which differ between desktops (find next is
/// Ctrl+G on some).
std::optional<KeyChord> chordOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if ((modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier)) != Qt::NoModifier)
        return std::nullopt;
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    const int code = event.key();
    Key key{};
    if (code >= Qt::Key_A && code <= Qt::Key_Z) {
        key = static_cast<Key>(static_cast<int>(Key::A) + (code - Qt::Key_A));
    } else {
        switch (code) {
        case Qt::Key_Insert:
            key = Key::Insert;
            break;
        case Qt::Key_F2:
            key = Key::F2;
            break;
        case Qt::Key_F3:
            key = Key::F3;
            break;
        case Qt::Key_F5:
            key = Key::F5;
            break;
        case Qt::Key_Plus:
            if (!keypad) return std::nullopt;
            key = Key::KeypadPlus;
            break;
        default:
            return std::nullopt;
        }
    }
    return KeyChord{key, (modifiers & Qt::ControlModifier) != 0,
                    (modifiers & Qt::ShiftModifier) != 0};
}

std::optional<ListCommand> commandOf(const QKeyEvent& event) {
    const std::optional<KeyChord> chord = chordOf(event);
    return chord ? commandOfKey(*chord) : std::nullopt;
}

} // namespace

std::optional<int> ListWindow::firstSelectedRow(const QKeyEvent& event) const {
    // With nothing selected the moving keys start from before the first row, as a list of the
    // other system does, rather than from the row Qt makes current without selecting it.
    const int rows = model_->rowCount();
    if (rows == 0 || selectedRow() >= 0 ||
        (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        return 0;
    case Qt::Key_End:
        return rows - 1;
    case Qt::Key_PageDown:
        return std::min(rows, pageRows()) - 1;
    default:
        return std::nullopt;
    }
}

void ListWindow::giveCommand(ListCommand command) {
    carryOut(*this, facade_, command);
}

int ListWindow::selectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListWindow::selectRow(int row, int column) {
    if (row == -1) {
        selectionModel()->clear();
        markedRow_ = -1;
        markedColumn_ = -1;
        viewport()->update();
        return;
    }
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex index = model_->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
    if (column >= 0 && column < header_->count()) {
        // The column whole in view where it fits, its start where it does not.
        const int left = header_->sectionPosition(column);
        const int right = left + header_->sectionSize(column);
        QScrollBar& bar = *horizontalScrollBar();
        if (right > bar.value() + viewport()->width()) bar.setValue(right - viewport()->width());
        if (left < bar.value()) bar.setValue(left);
    }
    markedRow_ = row;
    markedColumn_ = column;
    viewport()->update();
}

QModelIndex ListWindow::markedCell() const {
    return markedRow_ >= 0 ? model_->index(markedRow_, markedColumn_) : QModelIndex();
}

void ListWindow::showCommandMenu(const QPoint& at) {
    QMenu menu(this);
    for (const ListCommandEntry& entry : kListCommands) {
        if (startsMenuGroup(entry.command)) menu.addSeparator();
        QAction* action = menu.addAction(QString::fromStdString(menuText(entry)));
        const ListCommandState state = facade_.StateOf(entry.command);
        action->setEnabled(state.enabled);
        if (state.on) {
            action->setCheckable(true);
            action->setChecked(*state.on);
        }
        const ListCommand command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { giveCommand(command); });
    }
    menu.exec(viewport()->mapToGlobal(at));
}

void ListWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard: at the selected row's first cell, or the list's corner.
        const QModelIndex current = currentIndex();
        showCommandMenu(current.isValid() ? visualRect(current).center() : QPoint(0, 0));
        return;
    }
    // A click reaches the view through its viewport, in the viewport's coordinates. The menu
    // is for the row under the pointer, as in other lists.
    const QPoint at = event->pos();
    if (const QModelIndex under = indexAt(at); under.isValid() && under.row() != selectedRow())
        selectRow(under.row(), -1);
    showCommandMenu(at);
}

void ListWindow::keyPressEvent(QKeyEvent* event) {
    if (const std::optional<ListCommand> command = commandOf(*event)) {
        giveCommand(*command);
        return;
    }
    if (const std::optional<int> row = firstSelectedRow(*event)) {
        selectRow(*row, -1);
        return;
    }
    if (event->key() == Qt::Key_F10 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        const QModelIndex current = currentIndex();
        showCommandMenu(current.isValid() ? visualRect(current).center() : QPoint(0, 0));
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
    const ListModel* source = model_->source();
    if (source == nullptr) return;
    const QString typed = typed_;
    const int row = source->typedRow(
        typed.toStdString(), start, top, top + pageRows() - 1, [&typed](std::string_view caption) {
            return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()))
                .startsWith(typed, Qt::CaseInsensitive);
        });
    if (row < 0) return;
    const QModelIndex found = model_->index(row, 0);
    setCurrentIndex(found);
    scrollTo(found);
}

void ListWindow::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    // The found cell stays marked only until the selection moves on.
    if (markedRow_ >= 0 && current.row() != markedRow_) {
        markedRow_ = -1;
        markedColumn_ = -1;
        viewport()->update();
    }
    if (hasFocus()) announce(QAccessible::Focus, current);
}

void ListWindow::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    // Both rows with the one kind Qt 6.4's bridge passes on, which tells the reader each cell's
    // state as it now is: not selected for the row left, selected for the row entered.
    for (const QModelIndex& index : deselected.indexes())
        announce(QAccessible::Selection, index);
    for (const QModelIndex& index : selected.indexes())
        announce(QAccessible::Selection, index);
}

void ListWindow::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QAbstractItemView::closeEditor(editor, hint);
    // The view takes the focus back; the reader goes back to the cell, not to the table.
    if (hasFocus()) announce(QAccessible::Focus, currentIndex());
}

void ListWindow::tipWhenCutOff(const QPoint& at, TextPlace place, const QString& shown,
                               int columnWidth, QWidget* over, const QRect& area) {
    if (isTextCut(*measure_, place, shown.toStdString(), columnWidth))
        QToolTip::showText(at, shown, over, area);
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
        tipWhenCutOff(help->globalPos(), TextPlace::Cell,
                      model_->data(index, Qt::DisplayRole).toString(),
                      header_->sectionSize(index.column()), viewport(), cell);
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
        tipWhenCutOff(help->globalPos(), TextPlace::Heading,
                      model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), width,
                      header_->viewport(), heading);
        return true;
    }
    return QAbstractItemView::eventFilter(watched, event);
}

} // namespace quillet::backend
