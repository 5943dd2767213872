#pragma once

#include "table/log_table.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::chart {

/// Where a point sits along the x axis: its row's number (1, 2, ...) or its time in seconds
/// (see ticks.h).
using XValue = std::int64_t;

/// The smallest and largest of some values; empty while it has seen none.
template <typename T> struct Extent {
    T low = std::numeric_limits<T>::max();
    T high = std::numeric_limits<T>::lowest();
    [[nodiscard]] bool empty() const { return low > high; }
    void add(T value) {
        if (value < low) low = value;
        if (value > high) high = value;
    }
    void add(const Extent& other) {
        if (other.low < low) low = other.low;
        if (other.high > high) high = other.high;
    }
    friend bool operator==(const Extent&, const Extent&) = default;
};

/// Extents of consecutive points over blocks at several sizes: kLeafPoints points a block at
/// the finest level, kFanout times as many at each level above. What lets a chart of millions
/// of rows be drawn without reading them: 8 bytes per 64 points for 32-bit values, and a third
/// of that again for the levels above.
template <typename T> class BlockExtents {
public:
    static constexpr std::size_t kLeafShift = 6;
    static constexpr std::size_t kLeafPoints = std::size_t{1} << kLeafShift;
    static constexpr std::size_t kFanoutShift = 2;
    static constexpr std::size_t kFanout = std::size_t{1} << kFanoutShift;

    /// Takes point `point`'s value (none for a gap); points come in order, each once.
    void add(std::size_t point, std::optional<T> value) {
        const std::size_t block = point >> kLeafShift;
        if (levels_.empty()) levels_.emplace_back();
        std::vector<Extent<T>>& leaves = levels_.front();
        if (block == leaves.size()) leaves.emplace_back();
        if (value) leaves.back().add(*value);
        // A full leaf joins the levels above; a partial last one does when sealed.
        if ((point & (kLeafPoints - 1)) == kLeafPoints - 1) propagate(block);
        points_ = point + 1;
    }
    /// Makes room for `points` points in all, so that the blocks take what they need and no
    /// more; before the first point.
    void reserve(std::size_t points) {
        std::size_t blocks = (points + kLeafPoints - 1) >> kLeafShift;
        for (std::size_t level = 0; level == 0 || blocks > 1; ++level) {
            if (level == levels_.size()) levels_.emplace_back();
            levels_[level].reserve(blocks);
            blocks = (blocks + kFanout - 1) >> kFanoutShift;
        }
    }
    /// Makes the levels above hold the last, partial leaf too; adding may go on after.
    void seal() {
        if (!levels_.empty() && !levels_.front().empty()) propagate(levels_.front().size() - 1);
    }

    [[nodiscard]] std::size_t points() const { return points_; }
    [[nodiscard]] std::size_t levelCount() const { return levels_.size(); }
    [[nodiscard]] const std::vector<Extent<T>>& level(std::size_t level) const {
        return levels_[level];
    }
    /// How many points a block of `level` covers.
    [[nodiscard]] static std::size_t blockPoints(std::size_t level) {
        return std::size_t{1} << (kLeafShift + kFanoutShift * level);
    }
    /// The memory the extents take, in bytes.
    [[nodiscard]] std::size_t bytes() const {
        std::size_t total = 0;
        for (const auto& level : levels_)
            total += level.capacity() * sizeof(Extent<T>);
        return total;
    }

private:
    void propagate(std::size_t leaf) {
        std::size_t child = leaf;
        for (std::size_t level = 1;; ++level) {
            const std::size_t block = child >> kFanoutShift;
            if (level == levels_.size()) {
                // The top level is the first to hold a single block; a new one starts from
                // every block below it.
                if (levels_[level - 1].size() <= 1) return;
                levels_.emplace_back();
                const std::vector<Extent<T>>& below = levels_[level - 1];
                std::vector<Extent<T>>& blocks = levels_[level];
                for (std::size_t at = 0; at < below.size(); ++at) {
                    if ((at >> kFanoutShift) == blocks.size()) blocks.emplace_back();
                    blocks.back().add(below[at]);
                }
            } else {
                std::vector<Extent<T>>& blocks = levels_[level];
                while (blocks.size() <= block)
                    blocks.emplace_back();
                blocks[block].add(levels_[level - 1][child]);
            }
            child = block;
        }
    }

    std::vector<std::vector<Extent<T>>> levels_;
    std::size_t points_ = 0;
};

/// What the chart shows of one column: its values' count, extremes with their rows, mean and x
/// range, over every point.
struct SeriesSummary {
    std::int64_t count = 0;
    std::int32_t minimum = 0;
    int minimumRow = -1; ///< a table row
    std::int32_t maximum = 0;
    int maximumRow = -1;
    std::int64_t sum = 0;
    Extent<XValue> x;
};

/// One point's values as read from its row.
struct PointValues {
    XValue x = 0;
    /// One per series: none where the row has no number for it (no field, or one shown as hex).
    std::vector<std::optional<std::int32_t>> values;
};

/// The points of a chart: one per row the table shows that has an x (every row along the row
/// axis, the rows with a date and time along a time axis), each with a value or a gap per
/// series, and the extents that draw them. It reads rows from its table again only where a view
/// shows fewer rows than pixels.
class ChartData {
public:
    /// A chart of `seriesColumns` over the row number (`timeColumn` -1) or a date-and-time column.
    ChartData(const LogTable& table, std::vector<int> seriesColumns, int timeColumn);

    /// The rows the table shows: `count` of them, shown row i being table row tableRow(i), or
    /// table row i without tableRow.
    struct ShownRows {
        int count = 0;
        std::function<int(int shown)> tableRow;
    };
    /// Adds the points of the shown rows from shownTaken() on, in one pass over the table where
    /// they are many, asking `stop` every few thousand rows with the share done; false when it
    /// stopped (the points added so far stay, sealed).
    bool add(const ShownRows& shown, const std::function<bool(double share)>& stop = {});
    /// How many of the shown rows have been looked at: the next add() starts there.
    [[nodiscard]] int shownTaken() const { return shownTaken_; }

    [[nodiscard]] const LogTable& table() const { return table_; }
    [[nodiscard]] std::size_t pointCount() const { return x_.points(); }
    [[nodiscard]] int seriesCount() const { return static_cast<int>(columns_.size()); }
    [[nodiscard]] int seriesColumn(int series) const { return columns_[series]; }
    [[nodiscard]] int timeColumn() const { return timeColumn_; }
    [[nodiscard]] bool timeAxis() const { return timeColumn_ >= 0; }

    [[nodiscard]] const BlockExtents<XValue>& xExtents() const { return x_; }
    [[nodiscard]] const BlockExtents<std::int32_t>& extents(int series) const {
        return values_[series];
    }
    [[nodiscard]] const SeriesSummary& summary(int series) const { return summaries_[series]; }
    /// The extent of every point's x.
    [[nodiscard]] Extent<XValue> xRange() const {
        if (x_.levelCount() == 0 || x_.level(x_.levelCount() - 1).empty()) return {};
        return x_.level(x_.levelCount() - 1).front();
    }

    /// The table row of point `point`.
    [[nodiscard]] int tableRow(std::size_t point) const {
        return rows_.empty() && rowsAreIndices_ ? static_cast<int>(point) : rows_[point];
    }
    /// The point of table row `row`, or none when the row is no point.
    [[nodiscard]] std::optional<std::size_t> pointOfRow(int row) const;
    /// Reads point `point` from its row; false when the row can no longer be read.
    bool read(std::size_t point, PointValues& values) const;

    /// The memory the chart takes beside its table, in bytes.
    [[nodiscard]] std::size_t bytes() const;

private:
    /// Takes a row's fields, by column index, as the point after the last when it has an x.
    void take(int row, std::span<const std::span<const std::uint8_t>> fields);

    const LogTable& table_;
    std::vector<int> columns_;
    int timeColumn_;
    BlockExtents<XValue> x_;
    std::vector<BlockExtents<std::int32_t>> values_;
    std::vector<SeriesSummary> summaries_;
    /// The table row of each point, kept only once a point's row differs from its index.
    std::vector<int> rows_;
    bool rowsAreIndices_ = true;
    int shownTaken_ = 0;
    mutable std::vector<std::span<const std::uint8_t>> fields_;
};

/// A field's value as a series point: a number, or none.
[[nodiscard]] std::optional<std::int32_t> numberOf(std::span<const std::uint8_t> field);
/// A "(t" field's time in seconds, or none for a row without the field.
[[nodiscard]] std::optional<XValue> timeOf(std::span<const std::uint8_t> field);

/// The number columns of `table` a chart can show: no type marker.
[[nodiscard]] std::vector<int> numberColumns(const LogTable& table);
/// The date-and-time columns of `table`.
[[nodiscard]] std::vector<int> timeColumns(const LogTable& table);

/// The visible part of the x axis, drawn across `width` pixel columns: x lands in column
/// floor((x - low) / (high - low) * width).
struct XView {
    double low = 0;
    double high = 1;
    int width = 1;
    [[nodiscard]] double pixel(double x) const { return (x - low) / (high - low) * width; }
    [[nodiscard]] long long column(double x) const {
        return static_cast<long long>(std::floor(pixel(x)));
    }
    [[nodiscard]] double xAt(double pixel) const { return low + pixel * (high - low) / width; }
};

/// The span of values drawn in each pixel column of `view` for `series`: every value of a point
/// whose x lands in a column lies inside that column's span, so nothing is averaged away. A
/// column no point lands in is empty. A block of points that straddles columns (the smallest
/// block, where the x's are in order; a clock that went back spreads wider) gives its span to
/// each column it covers.
[[nodiscard]] std::vector<Extent<std::int32_t>> envelope(const ChartData& data, int series,
                                                         const XView& view);

/// The ranges of points [first, last) whose blocks reach into `view`, when they hold at most
/// `limit` points in all; none when more. Whole smallest blocks, so the points just outside the
/// view are among them.
[[nodiscard]] std::optional<std::vector<std::pair<std::size_t, std::size_t>>>
pointsInView(const ChartData& data, const XView& view, std::size_t limit);

/// How many points land in each interval [bounds[i], bounds[i + 1]) (ascending bounds).
[[nodiscard]] std::vector<std::int64_t> countPerInterval(const ChartData& data,
                                                         std::span<const XValue> bounds);

/// The point nearest to x along `series` that holds a value, looking from `from` in direction
/// `step` (+1 or -1) and including `from`; none at the end.
[[nodiscard]] std::optional<std::size_t> nextValuePoint(const ChartData& data, int series,
                                                        std::size_t from, int step);

/// A point of `series` within points [first, last) holding its largest (`largest`) or smallest
/// value there, found through the blocks; none when the range holds no value.
[[nodiscard]] std::optional<std::size_t>
extremePoint(const ChartData& data, int series, std::size_t first, std::size_t last, bool largest);

} // namespace quillet::chart
