/*
 * Turns table rows into chart points, folds them into block extents and answers the drawing
 * queries from those. add() hands rows to take(), which appends to x_ and to every series in step,
 * then seals so that the upper levels cover the last leaf too. envelope, pointsInView and
 * countPerInterval walk the blocks from coarse to fine and settle whole blocks by their extents.
 * Single rows are read again, through read(), where extents can't decide, so the table must
 * outlive the chart.
 */
#include "chart/chart_data.h"

#include "chart/ticks.h"
#include "fields/field_value.h"

#include <algorithm>
#include <numeric>

namespace quillet::chart {

// An empty span stands for a field the row lacks and gives a gap. The kind is decided for each
// field, so even a column listed by numberColumns can have gaps.
std::optional<std::int32_t> numberOf(std::span<const std::uint8_t> field) {
    if (field.empty()) return std::nullopt;
    const FieldValue value = fieldValue(Rendering::ByLength, field);
    if (value.kind != ValueKind::Number) return std::nullopt;
    return value.number;
}

std::optional<XValue> timeOf(std::span<const std::uint8_t> field) {
    if (field.empty()) return std::nullopt;
    return secondsOf(dateTimeValue(field));
}

std::vector<int> numberColumns(const LogTable& table) {
    std::vector<int> columns;
    // Starts at 1, so column 0 is not offered whatever its rendering; timeColumns does the same.
    for (int column = 1; column < table.columnCount(); ++column)
        if (table.columnRendering(column) == Rendering::ByLength) columns.push_back(column);
    return columns;
}

std::vector<int> timeColumns(const LogTable& table) {
    std::vector<int> columns;
    for (int column = 1; column < table.columnCount(); ++column)
        if (table.columnRendering(column) == Rendering::DateTime) columns.push_back(column);
    return columns;
}

// The table is held by reference. values_ and summaries_ are sized from columns_, which is
// declared before them and so already filled; the moved-from parameter could not give the size.
ChartData::ChartData(const LogTable& table, std::vector<int> seriesColumns, int timeColumn)
    : table_(table), columns_(std::move(seriesColumns)), timeColumn_(timeColumn),
      values_(columns_.size()), summaries_(columns_.size()) {}

void ChartData::take(int row, std::span<const std::span<const std::uint8_t>> fields) {
    const auto fieldOf = [&](int column) {
        // A column past the end of the fields reads as an empty span, and so becomes a gap or a
        // missing time.
        return static_cast<std::size_t>(column) < fields.size()
                   ? fields[static_cast<std::size_t>(column)]
                   : std::span<const std::uint8_t>();
    };
    XValue x = row + 1;
    if (timeColumn_ >= 0) {
        const std::optional<XValue> time = timeOf(fieldOf(timeColumn_));
        // Leaving before anything is appended keeps x_, values_ and rows_ at the same number of
        // points.
        if (!time) return; // a row without a time has no place on a time axis
        x = *time;
    }
    const std::size_t point = x_.points();
    // While each row equals its point's index, rows_ stays empty. The first difference fills in
    // the past: rows 0, 1, 2 and then 5 make point 3 differ, so rows_ becomes 0, 1, 2 before 5 is
    // appended.
    if (rowsAreIndices_ && static_cast<std::size_t>(row) != point) {
        rowsAreIndices_ = false;
        rows_.resize(point);
        std::iota(rows_.begin(), rows_.end(), 0);
    }
    if (!rowsAreIndices_) rows_.push_back(row);
    x_.add(point, x);
    for (std::size_t series = 0; series < columns_.size(); ++series) {
        const std::optional<std::int32_t> value = numberOf(fieldOf(columns_[series]));
        // A gap is added as well, because a point index must mean the same row in every series and
        // in x_.
        values_[series].add(point, value);
        if (!value) continue;
        SeriesSummary& summary = summaries_[series];
        // The count test lets the first value replace the initial zeros. The strict comparison
        // keeps the earliest row when an extreme occurs again.
        if (summary.count == 0 || *value < summary.minimum) {
            summary.minimum = *value;
            summary.minimumRow = row;
        }
        if (summary.count == 0 || *value > summary.maximum) {
            summary.maximum = *value;
            summary.maximumRow = row;
        }
        ++summary.count;
        summary.sum += *value;
        // Only points with a value get here, so this range can be narrower than the chart's
        // xRange().
        summary.x.add(x);
    }
}

bool ChartData::add(const ShownRows& shown, const std::function<bool(double)>& stop) {
    constexpr int kAskEvery = 4096;
    const auto tableRowOf = [&](int at) { return shown.tableRow ? shown.tableRow(at) : at; };
    const auto seal = [this] {
        x_.seal();
        for (auto& values : values_)
            values.seal();
    };
    bool stopped = false;
    const int total = shown.count;
    if (shownTaken_ == 0 && total > 0) {
        x_.reserve(static_cast<std::size_t>(total));
        for (auto& values : values_)
            values.reserve(static_cast<std::size_t>(total));
    }
    if (shownTaken_ == 0 && total > kAskEvery) {
        // The first build: one pass over the table in large reads, taking the shown rows.
        std::vector<std::span<const std::uint8_t>> fields(
            static_cast<std::size_t>(table_.columnCount()));
        // The pass waits for one table row at a time, so the shown rows must map to ascending
        // table rows. A row that lies behind the pass would never match, and nothing after it
        // would be taken.
        int next = tableRowOf(0);
        int taken = 0;
        table_.forEachRow(fields, [&](int row, std::span<std::span<const std::uint8_t>> byColumn) {
            if (row == next) {
                take(row, byColumn);
                ++taken;
                if (taken < total) next = tableRowOf(taken);
            }
            // The slots are reused from row to row; clearing them makes a column the next row does
            // not fill read as empty instead of keeping this row's bytes.
            std::fill(byColumn.begin(), byColumn.end(), std::span<const std::uint8_t>());
            // Asked by table row rather than by rows taken, so a sparse selection can still be
            // stopped during long stretches without a shown row.
            if (row % kAskEvery == 0 && stop && stop(static_cast<double>(taken) / total)) {
                stopped = true;
                return false;
            }
            return taken < total;
        });
        // Counts the rows looked at, including those take() dropped for want of a time, so it can
        // exceed pointCount(). After a stop with some rows taken, the next add() resumes in the
        // row-by-row branch.
        shownTaken_ = taken;
    } else {
        for (; shownTaken_ < total; ++shownTaken_) {
            if (shownTaken_ % kAskEvery == 0 && stop &&
                stop(static_cast<double>(shownTaken_) / total)) {
                stopped = true;
                break;
            }
            const int row = tableRowOf(shownTaken_);
            table_.rowFields(row, fields_);
            take(row, fields_);
        }
    }
    // Needed after a stop too, or the levels above would miss the points of a partial leaf.
    // Sealing again later does no harm, as adding an extent twice changes nothing.
    seal();
    return !stopped;
}

std::optional<std::size_t> ChartData::pointOfRow(int row) const {
    if (rowsAreIndices_) {
        if (row >= 0 && static_cast<std::size_t>(row) < pointCount())
            return static_cast<std::size_t>(row);
        return std::nullopt;
    }
    // The binary search needs rows_ ascending, which holds as long as rows were added in table
    // order.
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), row);
    if (found == rows_.end() || *found != row) return std::nullopt;
    return static_cast<std::size_t>(found - rows_.begin());
}

bool ChartData::read(std::size_t point, PointValues& values) const {
    const int row = tableRow(point);
    // fields_ is one buffer shared by all reads of this chart, so two reads must not run at once
    // even though the method is const.
    table_.rowFields(row, fields_);
    const auto fieldOf = [&](int column) {
        return static_cast<std::size_t>(column) < fields_.size()
                   ? fields_[static_cast<std::size_t>(column)]
                   : std::span<const std::uint8_t>();
    };
    values.x = row + 1;
    if (timeColumn_ >= 0) {
        const std::optional<XValue> time = timeOf(fieldOf(timeColumn_));
        // values.values still holds what an earlier point left here, so callers test the result
        // before they look at it.
        if (!time) return false;
        values.x = *time;
    }
    values.values.resize(columns_.size());
    for (std::size_t series = 0; series < columns_.size(); ++series)
        values.values[series] = numberOf(fieldOf(columns_[series]));
    return true;
}

std::size_t ChartData::bytes() const {
    // Capacity is counted instead of size, since reserved room takes memory as well.
    std::size_t total = x_.bytes() + rows_.capacity() * sizeof(int);
    for (const auto& values : values_)
        total += values.bytes();
    return total;
}

namespace {

// The number of points a block really holds, as the last one of a level may be partial. With 100
// points, leaf 1 holds min(64, 100 - 64) = 36.
template <typename T>
std::size_t blockCount(const BlockExtents<T>& extents, std::size_t level, std::size_t block) {
    const std::size_t size = BlockExtents<T>::blockPoints(level);
    return std::min(size, extents.points() - block * size);
}

/// Calls visit(level, block) from the top level down, for every block `descend(level, block)`
/// says to go into, its children next.
template <typename Descend> void walkBlocks(const BlockExtents<XValue>& xs, Descend&& descend) {
    if (xs.levelCount() == 0) return;
    struct Frame {
        std::size_t level, block;
    };
    std::vector<Frame> stack;
    const std::size_t top = xs.levelCount() - 1;
    for (std::size_t block = xs.level(top).size(); block-- > 0;)
        stack.push_back({top, block});
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        if (!descend(frame.level, frame.block) || frame.level == 0) continue;
        // Block 3 has children 12 to 15, cut off where the level below ends. Going depth first in
        // this order visits the leaves by ascending point, which pointsInView needs to join
        // neighbours.
        const std::size_t first = frame.block << BlockExtents<XValue>::kFanoutShift;
        const std::size_t end =
            std::min(first + BlockExtents<XValue>::kFanout, xs.level(frame.level - 1).size());
        // Children in order: the last pushed first popped.
        for (std::size_t child = end; child-- > first;)
            stack.push_back({frame.level - 1, child});
    }
}

} // namespace

std::vector<Extent<std::int32_t>> envelope(const ChartData& data, int series, const XView& view) {
    std::vector<Extent<std::int32_t>> columns(static_cast<std::size_t>(std::max(view.width, 0)));
    const BlockExtents<XValue>& xs = data.xExtents();
    const BlockExtents<std::int32_t>& ys = data.extents(series);
    const long long width = view.width;
    // Leaves read point by point, where a leaf reaches past the view or over more than two
    // columns (points sparser than pixels, or a clock that went back); beyond that budget their
    // span is given to every column they cover, which still holds each of their values.
    int readBudget = 32;
    PointValues point;
    walkBlocks(xs, [&](std::size_t level, std::size_t block) {
        // x_ and the series take each point together, so the same level and block name the same
        // points in both.
        const Extent<std::int32_t>& y = ys.level(level)[block];
        if (y.empty()) return false;
        const Extent<XValue>& x = xs.level(level)[block];
        const long long first = view.column(static_cast<double>(x.low));
        const long long last = view.column(static_cast<double>(x.high));
        if (last < 0 || first >= width) return false;
        // The whole block falls in one column, which the test above has shown to be in view. With
        // x from 0 to 1000 over 100 columns, a block spanning 230 to 239 goes to column 23 without
        // a row being read.
        if (first == last) {
            columns[static_cast<std::size_t>(first)].add(y);
            return false;
        }
        if (level > 0) return true;
        // A leaf over two neighbouring columns inside the view skips this and gives both its span.
        // The budget caps the rows read in one call at 32 leaves of 64 points, 2048 in all.
        if ((last - first > 1 || first < 0 || last >= width) && readBudget > 0) {
            --readBudget;
            const std::size_t begin = block << BlockExtents<XValue>::kLeafShift;
            const std::size_t end = begin + blockCount(xs, 0, block);
            for (std::size_t at = begin; at < end; ++at) {
                if (!data.read(at, point) || !point.values[series]) continue;
                const long long column = view.column(static_cast<double>(point.x));
                if (column >= 0 && column < width)
                    columns[static_cast<std::size_t>(column)].add(*point.values[series]);
            }
            return false;
        }
        // Clipped to the view: a leaf covering columns -3 to 2 marks 0 to 2.
        for (long long column = std::max(first, 0LL); column <= std::min(last, width - 1); ++column)
            columns[static_cast<std::size_t>(column)].add(y);
        return false;
    });
    return columns;
}

std::optional<std::vector<std::pair<std::size_t, std::size_t>>>
pointsInView(const ChartData& data, const XView& view, std::size_t limit) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const BlockExtents<XValue>& xs = data.xExtents();
    std::size_t total = 0;
    bool tooMany = false;
    walkBlocks(xs, [&](std::size_t level, std::size_t block) {
        // The walk can't be broken off, so once the limit is passed the blocks still on the stack
        // are refused one by one.
        if (tooMany) return false;
        const Extent<XValue>& x = xs.level(level)[block];
        if (static_cast<double>(x.high) < view.low || static_cast<double>(x.low) > view.high)
            return false;
        const std::size_t count = blockCount(xs, level, block);
        const bool inside =
            static_cast<double>(x.low) >= view.low && static_cast<double>(x.high) <= view.high;
        // A block wholly in view will count in full, so it can end the search early: with a limit
        // of 1000 and 900 points so far, a block of 256 makes 1156. One that only overlaps must be
        // descended, as some of its leaves may be outside.
        if (inside && total + count > limit) {
            tooMany = true;
            return false;
        }
        if (level > 0) return true;
        const std::size_t begin = block << BlockExtents<XValue>::kLeafShift;
        total += count;
        if (total > limit) {
            tooMany = true;
            return false;
        }
        // Adjoining leaves become one range: 0 to 64 followed by 64 to 128 gives 0 to 128.
        if (!ranges.empty() && ranges.back().second == begin)
            ranges.back().second = begin + count;
        else
            ranges.emplace_back(begin, begin + count);
        return false;
    });
    if (tooMany) return std::nullopt;
    return ranges;
}

std::vector<std::int64_t> countPerInterval(const ChartData& data, std::span<const XValue> bounds) {
    std::vector<std::int64_t> counts(bounds.size() < 2 ? 0 : bounds.size() - 1);
    if (counts.empty()) return counts;
    const BlockExtents<XValue>& xs = data.xExtents();
    // The index of the interval holding x. With bounds 0, 10, 20, an x of 10 gives 1, -1 gives -1
    // and 20 gives 2, which equals the number of intervals and so lies outside.
    const auto interval = [&](XValue x) {
        return static_cast<long long>(std::upper_bound(bounds.begin(), bounds.end(), x) -
                                      bounds.begin()) -
               1;
    };
    const auto last = static_cast<long long>(counts.size());
    PointValues point;
    walkBlocks(xs, [&](std::size_t level, std::size_t block) {
        const Extent<XValue>& x = xs.level(level)[block];
        const long long first = interval(x.low);
        const long long final = interval(x.high);
        if (final < 0 || first >= last) return false;
        // Both ends lie in one interval, so every point between them does too and the block is
        // counted unread.
        if (first == final) {
            counts[static_cast<std::size_t>(first)] +=
                static_cast<std::int64_t>(blockCount(xs, level, block));
            return false;
        }
        if (level > 0) return true;
        const std::size_t begin = block << BlockExtents<XValue>::kLeafShift;
        const std::size_t end = begin + blockCount(xs, 0, block);
        for (std::size_t at = begin; at < end; ++at) {
            if (!data.read(at, point)) continue;
            const long long in = interval(point.x);
            if (in >= 0 && in < last) ++counts[static_cast<std::size_t>(in)];
        }
        return false;
    });
    return counts;
}

std::optional<std::size_t> nextValuePoint(const ChartData& data, int series, std::size_t from,
                                          int step) {
    const BlockExtents<std::int32_t>& ys = data.extents(series);
    const std::size_t count = data.pointCount();
    if (ys.levelCount() == 0 || from >= count) return std::nullopt;
    PointValues point;
    // `at` is unsigned, so the backward search leaves by a break at leaf 0 or point 0 instead of
    // stepping below zero.
    for (std::size_t at = from; at < count;) {
        const std::size_t leaf = at >> BlockExtents<std::int32_t>::kLeafShift;
        if (ys.level(0)[leaf].empty()) {
            // A leaf without a value is passed whole.
            if (step > 0) {
                at = (leaf + 1) << BlockExtents<std::int32_t>::kLeafShift;
            } else {
                if (leaf == 0) break;
                // The last point of the leaf before: from 200 in an empty leaf 3, the search goes
                // on at 191. Forwards it would go on at 256.
                at = (leaf << BlockExtents<std::int32_t>::kLeafShift) - 1;
            }
            continue;
        }
        if (data.read(at, point) && point.values[series]) return at;
        if (step < 0 && at == 0) break;
        at = step > 0 ? at + 1 : at - 1;
    }
    return std::nullopt;
}

std::optional<std::size_t> extremePoint(const ChartData& data, int series, std::size_t first,
                                        std::size_t last, bool largest) {
    using Blocks = BlockExtents<std::int32_t>;
    const Blocks& ys = data.extents(series);
    last = std::min(last, data.pointCount());
    if (ys.levelCount() == 0 || first >= last) return std::nullopt;
    const auto better = [largest](std::int32_t a, std::int32_t b) {
        return largest ? a > b : a < b;
    };
    std::optional<std::int32_t> best;
    std::optional<std::size_t> bestPoint;
    std::size_t bestLevel = 0, bestBlock = 0;
    PointValues point;
    // The range as the largest whole blocks that fit it, and single points at its ends.
    for (std::size_t at = first; at < last;) {
        // If no block fits, the countdown wraps `level` to the largest value, which the test after
        // the loop takes to mean a single point. For points 60 to 599 of 600, 60 to 63 are read
        // singly, then come leaves 1 to 3, the block 256 to 511, leaf 8, and 576 to 599 singly.
        std::size_t level = ys.levelCount();
        while (level-- > 0) {
            const std::size_t size = Blocks::blockPoints(level);
            if (at % size == 0 && at + size <= last) break;
        }
        if (level < ys.levelCount()) {
            const std::size_t block = at / Blocks::blockPoints(level);
            const Extent<std::int32_t>& y = ys.level(level)[block];
            const std::int32_t value = largest ? y.high : y.low;
            if (!y.empty() && (!best || better(value, *best))) {
                best = value;
                // An empty bestPoint beside a set best means the extreme is known only by its
                // block, and sends the code on to the descent below.
                bestPoint.reset();
                bestLevel = level;
                bestBlock = block;
            }
            at += Blocks::blockPoints(level);
            continue;
        }
        if (data.read(at, point) && point.values[series] &&
            (!best || better(*point.values[series], *best))) {
            best = *point.values[series];
            bestPoint = at;
        }
        ++at;
    }
    if (!best || bestPoint) return bestPoint;
    // Down the block that holds the extreme to the point.
    while (bestLevel > 0) {
        const std::size_t firstChild = bestBlock << Blocks::kFanoutShift;
        const std::size_t end =
            std::min(firstChild + Blocks::kFanout, ys.level(bestLevel - 1).size());
        for (std::size_t child = firstChild; child < end; ++child) {
            const Extent<std::int32_t>& y = ys.level(bestLevel - 1)[child];
            // A block's extent is the union of its children's, so a child with the same extreme
            // exists; the first one is followed.
            if (!y.empty() && (largest ? y.high : y.low) == *best) {
                bestBlock = child;
                break;
            }
        }
        --bestLevel;
    }
    const std::size_t begin = bestBlock << Blocks::kLeafShift;
    const std::size_t end = std::min(begin + Blocks::kLeafPoints, data.pointCount());
    // Extents hold no positions, so the last step reads up to 64 rows. A gap never compares equal
    // to best, which holds a value here.
    for (std::size_t at = begin; at < end; ++at)
        if (data.read(at, point) && point.values[series] == best) return at;
    return std::nullopt;
}

} // namespace quillet::chart
