#include "log_view/log_list_model.h"

#include "log_view/type_ahead.h"
#include "log_view/width_bound.h"
#include "text/shown_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace quillet {

namespace {

/// How many rows are looked at between two questions whether the user gave up.
constexpr int kRowsBetweenStops = 4096;

/// When long work over a table's rows asks whether to stop: every kRowsBetweenStops rows, and
/// after each read of the log, so that on a slow disk Esc waits for one read at most.
class StopPoints {
public:
    explicit StopPoints(const LogTable& table) : table_(table), reads_(table.reads()) {}
    [[nodiscard]] bool due(long long done) {
        const std::uint64_t reads = table_.reads();
        if (done % kRowsBetweenStops != 0 && reads == reads_) return false;
        reads_ = reads;
        return true;
    }

private:
    const LogTable& table_;
    std::uint64_t reads_;
};

/// The most bytes of texts a fit keeps to know them again.
constexpr std::size_t kMeasuredBytes = std::size_t{1} << 20;

/// Hashes a string and a string_view alike, to look a view up among strings without a copy.
struct TextHash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

/// The widest of a column's texts as `measure` measures them. Every shown text counts, since in
/// a proportional font a text of fewer characters can be the wider; only one whose bound beats
/// the widest so far is measured.
class WidestText {
public:
    WidestText(const TextMeasure& measure, int least)
        : measure_(measure), bound_(measure, TextPlace::Cell), widest_(least) {}

    /// Counts a text as the list shows it.
    void widen(std::string_view shown) {
        if (bound_.of(shown) <= widest_ || measured_.contains(shown)) return;
        widest_ = std::max(widest_, measure_.width(TextPlace::Cell, shown));
        if (measuredBytes_ + shown.size() <= kMeasuredBytes) {
            measured_.emplace(shown);
            measuredBytes_ += shown.size();
        }
    }
    /// Whether an ASCII text of `length` characters may be wider than the widest so far.
    [[nodiscard]] bool mayBeat(std::size_t asciiLength) const {
        return bound_.ofAscii(asciiLength) > widest_;
    }
    [[nodiscard]] int widest() const { return widest_; }

private:
    const TextMeasure& measure_;
    WidthBound bound_;
    int widest_;
    // The texts measured so far: one seen again (a sensor's name, a message) is as wide as it
    // was then, which the widest already holds. Kept within a budget, as most texts of a
    // column of numbers or dates are seen once.
    std::unordered_set<std::string, TextHash, std::equal_to<>> measured_;
    std::size_t measuredBytes_ = 0;
};

/// The widest of a column's fields, each as the list shows it.
class WidestField {
public:
    WidestField(const TextMeasure& measure, int least, Rendering rendering)
        : widest_(measure, least), rendering_(rendering),
          // Numbers, dates and hex dumps are ASCII: a field whose longest possible text cannot
          // beat the widest so far is passed over unread.
          asciiOnly_(rendering == Rendering::DateTime || rendering == Rendering::ByLength) {}

    void widen(std::span<const std::uint8_t> field) {
        if (field.empty()) return;
        if (asciiOnly_ && !widest_.mayBeat(maxFieldTextLength(rendering_, field.size()))) return;
        const std::size_t length = formatField(rendering_, field, rendered_.data());
        const std::string_view text(rendered_.data(), length);
        if (isAscii(text)) {
            // ASCII shows as it is; most texts end at the cheapest bound.
            if (widest_.mayBeat(length)) widest_.widen(text);
        } else {
            widest_.widen(std::string_view(shown_.data(), shownText(text, shown_.data())));
        }
    }

    [[nodiscard]] int widest() const { return widest_.widest(); }

private:
    WidestText widest_;
    Rendering rendering_;
    bool asciiOnly_;
    std::array<char, kMaxFieldTextLength> rendered_;
    std::array<char, kMaxFieldTextLength * kMaxShownBytesPerByte> shown_;
};

/// A text as one field of a copied line: a tab or a line break inside it would split the line.
void appendOneLine(std::string& line, std::string_view text) {
    for (const char c : text)
        line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
}

} // namespace

void LogListModel::beginFill() {
    if (ListModelObserver* view = observer()) view->beginReset();
}

void LogListModel::endFill() {
    if (ListModelObserver* view = observer()) view->endReset();
}

void LogListModel::tableGrew(int rows, int columns, bool lastRowChanged) {
    ListModelObserver* view = observer();
    if (view != nullptr && columns < table_.columnCount()) {
        view->beginAppendColumns(columns, table_.columnCount() - 1);
        view->endAppendColumns();
    }
    if (!filtered_) {
        if (view != nullptr && lastRowChanged && rows > 0) view->rowChanged(rows - 1);
        if (view != nullptr && rows < table_.rowCount()) {
            view->beginAppendRows(rows, table_.rowCount() - 1);
            view->endAppendRows();
        }
        return;
    }
    const RowFilter filter(table_, filter_);
    std::vector<int> added;
    int from = rows;
    if (lastRowChanged && rows > 0) {
        // The row that gained cells may show now; if it shows already it stays.
        if (const int shown = shownRow(rows - 1); shown >= 0) {
            if (view != nullptr) view->rowChanged(shown);
        } else {
            from = rows - 1;
        }
    }
    for (int row = from; row < table_.rowCount(); ++row) {
        if (filter.passes(row)) added.push_back(row);
    }
    if (added.empty()) return;
    // The room first, growing as the list would by itself: a view told of rows to come must be
    // told that they came.
    if (const std::size_t needed = shown_.size() + added.size(); needed > shown_.capacity())
        shown_.reserve(std::max(needed, 2 * shown_.capacity()));
    const int first = static_cast<int>(shown_.size());
    if (view != nullptr) view->beginAppendRows(first, first + static_cast<int>(added.size()) - 1);
    shown_.insert(shown_.end(), added.begin(), added.end());
    if (view != nullptr) view->endAppendRows();
}

LogTable LogListModel::emptyTable() const {
    LogTable table;
    table.setLimits(maxRows_, INT_MAX / kMaxColumnWidth);
    return table;
}

void LogListModel::replaceTable(LogTable table) {
    beginFill();
    table_ = std::move(table);
    filtered_ = false;
    shown_.clear();
    shown_.shrink_to_fit();
    filter_ = {};
    endFill();
}

void LogListModel::showRows(std::vector<int> rows) {
    beginFill();
    shown_ = std::move(rows);
    filtered_ = true;
    endFill();
}

void LogListModel::showAllRows() {
    beginFill();
    shown_.clear();
    shown_.shrink_to_fit();
    filtered_ = false;
    endFill();
}

int LogListModel::shownRow(int tableRow) const {
    if (!filtered_) return tableRow >= 0 && tableRow < table_.rowCount() ? tableRow : -1;
    const auto found = std::lower_bound(shown_.begin(), shown_.end(), tableRow);
    return found != shown_.end() && *found == tableRow ? static_cast<int>(found - shown_.begin())
                                                       : -1;
}

int LogListModel::rowCount() const {
    return filtered_ ? static_cast<int>(shown_.size()) : table_.rowCount();
}

std::string LogListModel::columnCaption(int column) const {
    return shownText(table_.columnCaption(column));
}

std::string LogListModel::text(int row, int column) const {
    const int at = tableRow(row);
    return shownText(column == 0 ? table_.rowCaption(at) : table_.cellText(at, column));
}

void LogListModel::setRowCaption(int row, std::string_view caption) {
    table_.setRowCaption(tableRow(row), typedBytes(caption));
    if (ListModelObserver* view = observer()) view->rowChanged(row);
}

std::string LogListModel::copyText(int row, bool withCaptions, std::string_view lineEnd) const {
    std::string copied;
    if (withCaptions) {
        for (int column = 0; column < table_.columnCount(); ++column) {
            if (column > 0) copied += '\t';
            appendOneLine(copied, columnCaption(column));
        }
        copied += lineEnd;
    }
    if (row >= 0 && row < rowCount()) {
        const int at = tableRow(row);
        appendOneLine(copied, shownText(table_.rowCaption(at)));
        std::vector<std::string> cells;
        table_.rowCells(at, cells);
        for (const std::string& cell : cells) {
            copied += '\t';
            appendOneLine(copied, shownText(cell));
        }
        copied += lineEnd;
    }
    return copied;
}

template <typename Visit>
bool LogListModel::forEachShownField(int column, const std::function<bool(double)>& stop,
                                     Visit&& visit) const {
    std::vector<std::span<const std::uint8_t>> fields(
        static_cast<std::size_t>(table_.columnCount()));
    const int rows = rowCount();
    bool stopped = false;
    StopPoints stopPoints(table_);
    const auto goOn = [&](int row) {
        if (stop && row > 0 && stopPoints.due(row) && stop(static_cast<double>(row) / rows))
            stopped = true;
        return !stopped;
    };
    if (!filtered_) {
        table_.forEachRow(fields, [&](int row, std::span<std::span<const std::uint8_t>> byColumn) {
            // The only entry read, so the only one that must be emptied for the next row.
            std::span<const std::uint8_t>& field = byColumn[static_cast<std::size_t>(column)];
            visit(field);
            field = {};
            return goOn(row + 1);
        });
    } else {
        for (int row = 0; row < rows && goOn(row); ++row) {
            table_.rowFields(shown_[static_cast<std::size_t>(row)], fields);
            visit(fields[static_cast<std::size_t>(column)]);
        }
    }
    return !stopped;
}

std::optional<int> LogListModel::fittingWidth(int column, const TextMeasure& measure,
                                              const std::function<bool(double)>& stop) const {
    const int heading = measure.width(TextPlace::Heading, columnCaption(column));
    if (column == 0) {
        WidestText widest(measure, heading);
        // The last row shown has the longest number; an edited caption may be longer still.
        if (rowCount() > 0) widest.widen(std::to_string(tableRow(rowCount() - 1) + 1));
        for (const auto& [row, caption] : table_.editedCaptions()) {
            if (shownRow(row) >= 0) widest.widen(shownText(caption));
        }
        return widest.widest();
    }
    if (column < 1 || column >= table_.columnCount()) return heading;
    WidestField widest(measure, heading, table_.columnRendering(column));
    if (!forEachShownField(column, stop,
                           [&](std::span<const std::uint8_t> field) { widest.widen(field); }))
        return std::nullopt;
    return widest.widest();
}

int LogListModel::leastWidth(int column, const TextMeasure& measure) const {
    if (column != 0 || rowCount() == 0) return 0;
    return measure.width(TextPlace::Cell, std::to_string(tableRow(rowCount() - 1) + 1));
}

int LogListModel::typedRow(std::string_view typed, int start, int firstOnScreen, int lastOnScreen,
                           const std::function<bool(std::string_view caption)>& begins) const {
    class ShownRows final : public TypeAheadRows {
    public:
        explicit ShownRows(const LogListModel& model) : model_(model) {}
        [[nodiscard]] int count() const override { return model_.rowCount(); }
        [[nodiscard]] int rowNumbered(long long number) const override {
            if (number > model_.table_.rowCount()) return -1;
            const int row = static_cast<int>(number - 1);
            if (!model_.filtered_) return row;
            // A row the filter hides: the next shown row after it.
            const auto next = std::lower_bound(model_.shown_.begin(), model_.shown_.end(), row);
            return next != model_.shown_.end() ? static_cast<int>(next - model_.shown_.begin())
                                               : -1;
        }
        void forEachEdited(
            const std::function<void(int row, std::string_view caption)>& visit) const override {
            for (const auto& [row, caption] : model_.table_.editedCaptions()) {
                if (const int shown = model_.shownRow(row); shown >= 0)
                    visit(shown, shownText(caption));
            }
        }
        [[nodiscard]] std::string caption(int row) const override { return model_.text(row, 0); }

    private:
        const LogListModel& model_;
    };
    return typeAheadRow(ShownRows(*this), typed, start, firstOnScreen, lastOnScreen, begins);
}

std::optional<LogListModel::Found>
LogListModel::find(const RowQuery& query, int from, bool down,
                   const std::function<bool(double)>& stop) const {
    const int rows = rowCount();
    if (rows == 0 || query.text.empty()) return std::nullopt;
    const RowMatcher matcher(table_, query);
    if (from < 0 || from >= rows) from = down ? -1 : rows;
    // Every row once, the start row last: it is where the user is, so it is found only after
    // going round.
    StopPoints stopPoints(table_);
    for (int step = 1; step <= rows; ++step) {
        if (stop && stopPoints.due(step) && stop(static_cast<double>(step) / rows))
            return std::nullopt;
        const long long at =
            down ? static_cast<long long>(from) + step : static_cast<long long>(from) - step;
        const bool wrapped = at < 0 || at >= rows;
        const int row = static_cast<int>((at % rows + rows) % rows);
        if (const int column = matcher.matchingColumn(tableRow(row)); column >= 0)
            return Found{row, column, wrapped};
    }
    return std::nullopt;
}

bool LogListModel::filter(const RowQuery& query, bool invert,
                          const std::function<bool(double)>& stop) {
    FilterSettings settings;
    settings.text = query;
    settings.invert = invert;
    return filter(std::move(settings), stop);
}

bool LogListModel::filter(FilterSettings settings, const std::function<bool(double)>& stop) {
    const RowFilter filter(table_, settings);
    std::vector<int> kept;
    const int rows = table_.rowCount();
    StopPoints stopPoints(table_);
    for (int row = 0; row < rows; ++row) {
        if (stop && stopPoints.due(row) && stop(static_cast<double>(row) / rows)) return false;
        if (filter.passes(row)) kept.push_back(row);
    }
    kept.shrink_to_fit(); // at most 4 bytes a shown row
    showRows(std::move(kept));
    filter_ = std::move(settings);
    return true;
}

LogListModel::GoTo LogListModel::goTo(long long number) const {
    if (number < 1 || number > table_.rowCount()) return {GoTo::OutOfRange, -1};
    const int row = shownRow(static_cast<int>(number - 1));
    return row >= 0 ? GoTo{GoTo::Shown, row} : GoTo{GoTo::Hidden, -1};
}

void LogListModel::setMaxRows(int rows) {
    maxRows_ = rows;
    // The view indexes columns by their pixels in int as well.
    table_.setLimits(rows, INT_MAX / kMaxColumnWidth);
}

} // namespace quillet
