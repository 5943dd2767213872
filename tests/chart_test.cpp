// The chart's rules without a display: its points and summaries from a table, the span each
// pixel column draws, the counts per interval, the ticks and the texts.

#include "chart/chart_data.h"
#include "chart/chart_text.h"
#include "chart/ticks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet::chart {
namespace {

// The tags match the digits in the names `n05` and `t06` that ChartTable gives its columns, so a
// change to one needs the other.
constexpr std::uint8_t kValueTag = 0x05;
constexpr std::uint8_t kTimeTag = 0x06;
constexpr int kValueColumn = 1;
constexpr int kTimeColumn = 2;

// Gives bare decimal digits, so the texts expected below depend on the chart code's own wording
// and not on a number format.
std::string plainNumber(long long number) {
    return std::to_string(number);
}

// The parts are cut to 16 bits and passed on unchecked: month 13 or second 61 reaches secondsOf as
// given, which a test below relies on. A negative part would wrap to a large one.
std::int64_t at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    CalendarValue time;
    time.year = static_cast<std::uint16_t>(year);
    time.month = static_cast<std::uint16_t>(month);
    time.day = static_cast<std::uint16_t>(day);
    time.hour = static_cast<std::uint16_t>(hour);
    time.minute = static_cast<std::uint16_t>(minute);
    time.second = static_cast<std::uint16_t>(second);
    return secondsOf(time);
}

/// A table of one number column and one date-and-time column, a row per entry; a value of
/// none leaves the row without the field, `hex` gives it a 2-byte field shown as hex.
struct ChartTable {
    LogTable table;

    ChartTable() { table.addDefinitionColumns({"Reading (n05)", "Time (t06)"}); }

    // `hex` wins over `value`, so a row given both gets only the 2-byte field. A row given neither
    // still exists in the table, and along the row number it is a point with a gap.
    void row(std::optional<std::int32_t> value, std::optional<std::int64_t> time = std::nullopt,
             bool hex = false) {
        table.startRow();
        if (hex) {
            const std::uint8_t bytes[2] = {1, 2};
            table.addField(kValueTag, bytes);
        } else if (value) {
            // The number goes in low byte first, through unsigned so that the shifts of a negative
            // value are plain bit moves: -3 becomes FD FF FF FF.
            const auto bits = static_cast<std::uint32_t>(*value);
            const std::uint8_t bytes[4] = {
                static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
            table.addField(kValueTag, bytes);
        }
        if (time) {
            const CalendarValue t = calendarOf(*time);
            // Six 16-bit words from year to second, each low byte first: the year 2026 is 0x07EA
            // and is written EA 07.
            const std::uint16_t words[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
            std::uint8_t bytes[12];
            for (int i = 0; i < 6; ++i) {
                bytes[2 * i] = static_cast<std::uint8_t>(words[i]);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
            }
            table.addField(kTimeTag, bytes);
        }
    }

    // Without `tableRow` the table's rows are taken as they stand; with it, it maps a shown
    // position to a table row, and `count` must then say how many positions there are. A negative
    // count means all rows of the table.
    [[nodiscard]] ChartData chart(bool timeAxis, std::function<int(int)> tableRow = {},
                                  int count = -1) const {
        ChartData data(table, {kValueColumn}, timeAxis ? kTimeColumn : -1);
        // Without a callback to stop it, add has to reach the end; a false here would leave the
        // chart with only part of its points.
        EXPECT_TRUE(data.add({count < 0 ? table.rowCount() : count, std::move(tableRow)}));
        return data;
    }
};

// ---------------------------------------------------------------------------------------------
// The envelope

struct EnvelopeCase {
    const char* name;
    // An entry of none is a row without the field: it remains a point but has no value to draw.
    std::vector<std::optional<std::int32_t>> values;
    // When given, it needs one time per entry of `values`, as both are read with the same index.
    std::vector<std::int64_t> times; ///< empty: along the row number
    int width;
    double low = 0, high = 0; ///< both 0: the whole x range
};

std::vector<std::optional<std::int32_t>> filled(int count, std::int32_t value) {
    return std::vector<std::optional<std::int32_t>>(static_cast<std::size_t>(count), value);
}

// Shapes that a summary by blocks could get wrong: a lone extreme, an edge, runs without values,
// the limits of int32 and an x that does not rise with the point number.
std::vector<EnvelopeCase> envelopeCases() {
    std::vector<EnvelopeCase> cases;
    {
        EnvelopeCase spike{"a single spike", filled(10000, 0), {}, 300};
        // Index 5123 is row 5124, as x counts rows from 1, so the view from 5000 to 5400.5 below
        // still contains the spike. There a column covers about 3.3 rows, against about 33 in the
        // whole range.
        spike.values[5123] = 1000;
        cases.push_back(spike);
        EnvelopeCase zoomed = spike;
        zoomed.name = "a single spike, zoomed in";
        zoomed.low = 5000;
        zoomed.high = 5400.5;
        zoomed.width = 123;
        cases.push_back(zoomed);
    }
    {
        EnvelopeCase step{"a step", filled(5000, 0), {}, 97};
        for (int i = 2500; i < 5000; ++i)
            step.values[static_cast<std::size_t>(i)] = 100;
        cases.push_back(step);
    }
    {
        // The whole range gives each of the 50 columns 60 points, so the run of gaps from 1001 to
        // 1399 covers several columns completely. Elsewhere every third point is a gap among
        // values from -8 to 8.
        EnvelopeCase gaps{"gaps", {}, {}, 50};
        for (int i = 0; i < 3000; ++i)
            gaps.values.push_back(i % 3 == 0 || (i > 1000 && i < 1400)
                                      ? std::nullopt
                                      : std::optional<std::int32_t>(i % 17 - 8));
        cases.push_back(gaps);
    }
    // 4099 is 3 past 4096, so the points do not end on a round power of two, and a column covers
    // only about 6.4 of them.
    cases.push_back({"all equal", filled(4099, 7), {}, 640});
    {
        // The difference between these two limits does not fit an int32. They stand side by side
        // at 64 and 65, and at the first and last point, where a range is most easily cut one
        // short.
        EnvelopeCase extremes{"int32 extremes", filled(20000, 0), {}, 256};
        extremes.values[64] = INT_MIN;
        extremes.values[65] = INT_MAX;
        extremes.values[19999] = INT_MAX;
        extremes.values[0] = INT_MIN;
        cases.push_back(extremes);
    }
    {
        // A clock that went back an hour in the middle, and a few points out of order.
        EnvelopeCase clock{"times out of order", {}, {}, 200};
        const std::int64_t start = at(2026, 3, 14, 9);
        for (int i = 0; i < 6000; ++i) {
            clock.values.push_back((i * 7919) % 1000 - 500);
            // Point 3000 lies at start - 600 and has the lowest time, while point 2991 (3 * 997)
            // lies at start + 7991 and has the highest. So neither the first nor the last point
            // bounds the x range.
            std::int64_t time = start + i;
            if (i >= 3000) time -= 3600;
            if (i % 997 == 0) time += 5000;
            clock.times.push_back(time);
        }
        cases.push_back(clock);
    }
    return cases;
}

// Checks the envelope from both sides: a span too narrow would hide a value, and one too wide
// would draw a value from a block that does not reach the column. Either check alone would pass
// for an envelope that is plainly wrong, such as one spanning everything everywhere.
TEST(ChartEnvelope, EveryValueLiesInItsColumnsSpanAndNoSpanReachesBeyondItsBlocks) {
    for (const EnvelopeCase& test : envelopeCases()) {
        SCOPED_TRACE(test.name);
        ChartTable source;
        const bool timeAxis = !test.times.empty();
        for (std::size_t i = 0; i < test.values.size(); ++i)
            source.row(test.values[i], timeAxis ? std::optional(test.times[i]) : std::nullopt);
        const ChartData data = source.chart(timeAxis);
        // Rows without a value count as points too, so the index into test.values is also the
        // point number in what follows.
        ASSERT_EQ(data.pointCount(), test.values.size());

        const Extent<XValue> range = data.xRange();
        // The 1 added ends the view past the last point, so that point falls inside it; without it
        // the view of a single x would have no width.
        XView view{static_cast<double>(range.low), static_cast<double>(range.high) + 1, test.width};
        if (test.low != 0 || test.high != 0) view = XView{test.low, test.high, test.width};
        const std::vector<Extent<std::int32_t>> spans = envelope(data, 0, view);
        ASSERT_EQ(spans.size(), static_cast<std::size_t>(test.width));

        // What each column may show: the values of the smallest blocks that reach into it.
        std::vector<Extent<std::int32_t>> allowed(spans.size());
        const std::size_t leaf = BlockExtents<std::int32_t>::kLeafPoints;
        // Along the rows, x is the row number counted from 1, hence i + 1; along the time axis it
        // is the time itself.
        const auto xOf = [&](std::size_t i) {
            return timeAxis ? static_cast<double>(test.times[i]) : static_cast<double>(i + 1);
        };
        for (std::size_t first = 0; first < test.values.size(); first += leaf) {
            // Takes the lowest and highest column among the block's points. When times are out of
            // order, the block counts as reaching all columns between them, even those where none
            // of its points lie.
            Extent<double> columns;
            Extent<std::int32_t> values;
            for (std::size_t i = first; i < std::min(first + leaf, test.values.size()); ++i) {
                columns.add(static_cast<double>(view.column(xOf(i))));
                if (test.values[i]) values.add(*test.values[i]);
            }
            // Clamps to the view, as a zoomed view leaves blocks outside it: with 123 columns, a
            // block from column 200 to 219 gives a loop from 200 to 122, which does not run.
            for (long long column = std::max(0LL, static_cast<long long>(columns.low));
                 column <=
                 std::min<long long>(test.width - 1, static_cast<long long>(columns.high));
                 ++column)
                allowed[static_cast<std::size_t>(column)].add(values);
        }
        for (std::size_t i = 0; i < test.values.size(); ++i) {
            const long long column = view.column(xOf(i));
            // Gaps have nothing to find, and points outside a zoomed view have no column to be
            // found in.
            if (!test.values[i] || column < 0 || column >= test.width) continue;
            const Extent<std::int32_t>& span = spans[static_cast<std::size_t>(column)];
            ASSERT_FALSE(span.empty()) << "point " << i;
            EXPECT_LE(span.low, *test.values[i]) << "point " << i;
            EXPECT_GE(span.high, *test.values[i]) << "point " << i;
        }
        for (std::size_t column = 0; column < spans.size(); ++column) {
            // An empty column is right here: the loop above has already made sure that every
            // column in which a value falls has a span.
            if (spans[column].empty()) continue;
            ASSERT_FALSE(allowed[column].empty()) << "column " << column;
            EXPECT_GE(spans[column].low, allowed[column].low) << "column " << column;
            EXPECT_LE(spans[column].high, allowed[column].high) << "column " << column;
        }
    }
}

// A column covers 100000 / 500 = 200 rows. The block that holds the spike may straddle the border
// between two columns, which is why two are allowed.
TEST(ChartEnvelope, ASpikeAmongManyRowsShowsInOneOrTwoColumnsOnly) {
    ChartTable source;
    for (int i = 0; i < 100000; ++i)
        source.row(i == 61234 ? 5000 : i % 10);
    const ChartData data = source.chart(false);
    const XView view{1, 100001, 500};
    int columns = 0;
    for (const Extent<std::int32_t>& span : envelope(data, 0, view))
        columns += span.high == 5000;
    EXPECT_GE(columns, 1);
    EXPECT_LE(columns, 2);
    // Index 61234 is row 61235, and (61235 - 1) / 200 puts it in column 306, which must show the
    // spike whether or not a neighbour does too.
    EXPECT_EQ(envelope(data, 0, view)[static_cast<std::size_t>(view.column(61235))].high, 5000);
}

// ---------------------------------------------------------------------------------------------
// Points, summaries and the blocks' other uses

TEST(ChartData, TakesTheShownRowsAndLeavesGapsForHexAndMissingFields) {
    ChartTable source;
    // Rows 1..8: values, a missing field, a hex field, a row without a time.
    source.row(5, at(2026, 1, 1, 0, 0, 10));
    source.row(-3, at(2026, 1, 1, 0, 0, 11));
    source.row(12, at(2026, 1, 1, 0, 0, 12));
    source.row(std::nullopt, at(2026, 1, 1, 0, 0, 13));
    source.row(12, at(2026, 1, 1, 0, 0, 14));
    source.row(std::nullopt, at(2026, 1, 1, 0, 0, 15), true);
    source.row(99);
    source.row(200, at(2026, 1, 1, 0, 0, 20));

    // All 8 rows are points here, but rows 4 and 6 have no number, which leaves 6 values. Their
    // sum is 5 - 3 + 12 + 12 + 99 + 200 = 325, and 325 / 6 gives the mean 54.17.
    const ChartData byRow = source.chart(false);
    EXPECT_EQ(byRow.pointCount(), 8u);
    EXPECT_EQ(byRow.summary(0).count, 6);
    EXPECT_EQ(summaryLine(byRow, 0, "Reading (n05)", plainNumber),
              "Reading (n05): 6 values, minimum -3 (row 2), maximum 200 (row 8), mean 54.17, "
              "from 1 to 8");

    // Along the time axis the row without a time is no point.
    const ChartData byTime = source.chart(true);
    EXPECT_EQ(byTime.pointCount(), 7u);
    // Table rows count from 0 here, so the row without a time is 6 and point 6 is table row 7.
    // Without the 99 the sum is 226, and 226 / 5 = 45.2.
    EXPECT_EQ(byTime.tableRow(6), 7);
    EXPECT_EQ(byTime.pointOfRow(6), std::nullopt);
    EXPECT_EQ(summaryLine(byTime, 0, "Reading (n05)", plainNumber),
              "Reading (n05): 5 values, minimum -3 (row 2), maximum 200 (row 8), mean 45.2, "
              "from 1.1.2026, 0:00:10 to 1.1.2026, 0:00:20");

    // Under a filter, only the shown rows.
    const std::vector<int> shown = {0, 2, 4};
    // Table rows 0, 2 and 4 hold 5, 12 and 12, so the mean is 29 / 3 = 9.67. The maximum occurs
    // twice and is reported at the earlier row, 3.
    const ChartData filtered = source.chart(
        false, [&](int at) { return shown[static_cast<std::size_t>(at)]; }, 3);
    EXPECT_EQ(filtered.pointCount(), 3u);
    EXPECT_EQ(summaryLine(filtered, 0, "R", plainNumber),
              "R: 3 values, minimum 5 (row 1), maximum 12 (row 3), mean 9.67, from 1 to 5");
    PointValues values;
    // Point 1 is the second shown row; its x stays the row number in the table, 3, and does not
    // become its place among the shown rows.
    ASSERT_TRUE(filtered.read(1, values));
    EXPECT_EQ(values.x, 3);
    EXPECT_EQ(values.values.front(), 12);
}

TEST(ChartData, OnePassAndRowByRowAgreeAndGrowingKeepsTheExtents) {
    ChartTable source;
    for (int i = 0; i < 20000; ++i)
        source.row(i % 5 == 0 ? std::nullopt : std::optional<std::int32_t>((i * 31) % 1001));
    const ChartData whole = source.chart(false); // one pass
    ChartData grown(source.table, {kValueColumn}, -1);
    // The counts are totals and not additions, so the last one brings `grown` to the same 20000
    // rows as `whole`. The stops lie just before, on and just after 64, and just after 4096, so
    // that partly filled blocks have to be taken up again.
    for (const int count : {1, 63, 64, 65, 4000, 4097, 12345, 20000})
        ASSERT_TRUE(grown.add({count, {}}));
    ASSERT_EQ(grown.pointCount(), whole.pointCount());
    // Has to hold before the loop, which asks `grown` for every level that `whole` has.
    ASSERT_EQ(grown.extents(0).levelCount(), whole.extents(0).levelCount());
    for (std::size_t level = 0; level < whole.extents(0).levelCount(); ++level)
        EXPECT_EQ(grown.extents(0).level(level), whole.extents(0).level(level)) << level;
    EXPECT_EQ(grown.summary(0).sum, whole.summary(0).sum);
    // The top block holds every value.
    const auto& top = whole.extents(0).level(whole.extents(0).levelCount() - 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top.front().low, whole.summary(0).minimum);
    EXPECT_EQ(top.front().high, whole.summary(0).maximum);
}

TEST(ChartData, TheBlocksCostLessThanAByteARowAndTheBuildStopsWhenAsked) {
    ChartTable source;
    for (int i = 0; i < 300000; ++i)
        source.row(i);
    const ChartData data = source.chart(false);
    EXPECT_LT(data.bytes(), data.pointCount());

    ChartData stopped(source.table, {kValueColumn}, -1);
    int asked = 0;
    // The callback gets the share done and stops the build by returning true, here on its third
    // call. The test therefore also needs enough rows for three calls: with fewer, add would
    // finish and return true.
    EXPECT_FALSE(stopped.add({source.table.rowCount(), {}}, [&](double share) {
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 1.0);
        return ++asked == 3;
    }));
    EXPECT_LT(stopped.pointCount(), data.pointCount());
}

TEST(ChartData, ExtremesNextValuesAndCountsAgreeWithAWalkOverEveryPoint) {
    ChartTable source;
    std::vector<std::optional<std::int32_t>> values;
    const std::int64_t start = at(2026, 3, 14, 23, 59, 0);
    std::vector<std::int64_t> times;
    for (int i = 0; i < 9000; ++i) {
        // 10007 is prime and larger than 9000, so no two points share a value. That makes an
        // extreme unique, and comparing values is enough to tell that the right point was found.
        values.push_back(i % 7 == 3 || (i >= 4000 && i < 4300)
                             ? std::nullopt
                             : std::optional<std::int32_t>((i * 7919) % 10007 - 5000));
        // Three points share each second. Point 5000 is put back to start + 1666 - 4000 = start -
        // 2334, which breaks the order of the times and lies before the first interval counted
        // below.
        times.push_back(start + i / 3 - (i == 5000 ? 4000 : 0));
        source.row(values.back(), times.back());
    }
    const ChartData data = source.chart(true);
    // The ranges are half open: everything, a single point, ends that cut into blocks, only gaps
    // (where no extreme may be found), and one that starts inside the gaps.
    for (const auto& [first, last] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 9000}, {5, 6}, {63, 4097}, {4000, 4300}, {4001, 8999}}) {
        for (const bool largest : {true, false}) {
            std::optional<std::int32_t> best;
            for (std::size_t i = first; i < last; ++i)
                if (values[i] && (!best || (largest ? *values[i] > *best : *values[i] < *best)))
                    best = values[i];
            const auto point = extremePoint(data, 0, first, last, largest);
            ASSERT_EQ(point.has_value(), best.has_value()) << first << ".." << last;
            if (point) {
                EXPECT_GE(*point, first);
                EXPECT_LT(*point, last);
                EXPECT_EQ(values[*point], best) << first << ".." << last;
            }
        }
    }
    // The search includes the point it starts from: 3999 has a value and is its own answer, while
    // 3993 is a gap (3993 % 7 is 3) and moves on to 3994.
    EXPECT_EQ(nextValuePoint(data, 0, 3999, 1), 3999u);
    EXPECT_EQ(nextValuePoint(data, 0, 3993, 1), 3994u);
    // 4000 on are gaps until 4300.
    EXPECT_EQ(nextValuePoint(data, 0, 4000, 1), 4300u);
    EXPECT_EQ(nextValuePoint(data, 0, 4299, -1), 3999u);
    EXPECT_EQ(nextValuePoint(data, 0, 3, -1), 2u);

    // Steps of 60 seconds and no months; the range runs past midnight, as `start` is a minute
    // before it.
    const std::vector<std::int64_t> bounds = stepBounds(start - 100, start + 3100, TimeStep{60, 0});
    const std::vector<std::int64_t> counts = countPerInterval(data, bounds);
    std::vector<std::int64_t> expected(bounds.size() - 1);
    // Tries each time against each half-open interval, so a time on a border belongs to the later
    // one. Points whose value is a gap are counted as well, since only their time matters.
    for (const std::int64_t time : times)
        for (std::size_t b = 0; b + 1 < bounds.size(); ++b)
            if (time >= bounds[b] && time < bounds[b + 1]) ++expected[b];
    EXPECT_EQ(counts, expected);
}

TEST(ChartData, PointsInViewAreWholeBlocksUpToTheLimit) {
    ChartTable source;
    for (int i = 0; i < 1000; ++i)
        source.row(i);
    const ChartData data = source.chart(false);
    // Rows 100 to 150 are points 99 to 149, which touch the blocks 64..127 and 128..191. Those
    // join into one range of 128 points, within the limit of 400; the view of all the rows exceeds
    // it and gives none.
    const auto ranges = pointsInView(data, XView{100, 150, 400}, 400);
    ASSERT_TRUE(ranges.has_value());
    ASSERT_EQ(ranges->size(), 1u);
    EXPECT_EQ(ranges->front(), (std::pair<std::size_t, std::size_t>{64, 192}));
    EXPECT_FALSE(pointsInView(data, XView{1, 1000, 400}, 400).has_value());
}

// ---------------------------------------------------------------------------------------------
// Ticks and times

TEST(ChartTicks, NumbersFallOnRoundSteps) {
    struct Case {
        double low, high;
        int maxTicks;
        std::vector<double> ticks;
    };
    // The ticks fit steps of 1, 2 or 5 times a power of ten, not below 1 and at least the range
    // divided by maxTicks. For 17 to 83, 66 / 4 = 16.5 leads to 20, but 66 / 3 = 22 leads to 50.
    // So maxTicks is no strict limit: 0 to 100 with 10 gives 11 ticks.
    const std::vector<Case> cases = {
        {0, 100, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {-3.5, 3.5, 10, {-3, -2, -1, 0, 1, 2, 3}},
        {0.2, 0.9, 5, {}},
        {1, 1000000000, 5, {200000000, 400000000, 600000000, 800000000, 1000000000}},
        {-2147483648.0, 2147483647.0, 4, {-2000000000, 0, 2000000000}},
        {17, 83, 4, {20, 40, 60, 80}},
        {17, 83, 3, {50}},
    };
    for (const Case& test : cases) {
        std::vector<double> ticks;
        for (const Tick& tick : numberTicks(test.low, test.high, test.maxTicks, plainNumber))
            ticks.push_back(tick.at);
        EXPECT_EQ(ticks, test.ticks) << test.low << ".." << test.high;
    }
    // The range 0 to 20 with 2 ticks gives a step of 10, so the last tick is 20; its `<` shows
    // that the text comes from the function passed in.
    EXPECT_EQ(numberTicks(0, 20, 2,
                          [](long long n) {
                              std::string text(1, '<');
                              text += std::to_string(n);
                              return text;
                          })
                  .back()
                  .text,
              "<20");
}

TEST(ChartTicks, TimesFromSecondsToYears) {
    struct Case {
        std::int64_t low, high;
        int maxTicks;
        std::vector<std::string> texts;
    };
    // The first text carries the date and later ones only the time, until a new day brings the
    // date back, as at 15.3.2026, 0:00. Ticks fall on multiples of the step and not on the start:
    // from 9:00 with a step of two hours, the first is 10:00.
    const std::vector<Case> cases = {
        {at(2026, 3, 14, 9, 0, 0),
         at(2026, 3, 14, 9, 0, 50),
         6,
         {"14.3.2026, 9:00:00", "9:00:10", "9:00:20", "9:00:30", "9:00:40", "9:00:50"}},
        {at(2026, 3, 14, 9), at(2026, 3, 14, 15), 4, {"14.3.2026, 10:00", "12:00", "14:00"}},
        {at(2026, 3, 14, 22),
         at(2026, 3, 15, 1, 30),
         4,
         {"14.3.2026, 22:00", "23:00", "15.3.2026, 0:00", "1:00"}},
        {at(2026, 3, 14, 12), at(2026, 3, 17, 12), 5, {"15.3.2026", "16.3.2026", "17.3.2026"}},
        {at(2025, 1, 1),
         at(2027, 1, 1),
         8,
         {"1.2025", "4.2025", "7.2025", "10.2025", "1.2026", "4.2026", "7.2026", "10.2026",
          "1.2027"}},
        {at(2000, 1, 1),
         at(2030, 1, 1),
         7,
         {"2000", "2005", "2010", "2015", "2020", "2025", "2030"}},
    };
    for (const Case& test : cases) {
        std::vector<std::string> texts;
        for (const Tick& tick : timeTicks(test.low, test.high, test.maxTicks))
            texts.push_back(tick.text);
        EXPECT_EQ(texts, test.texts) << timeText(test.low) << " to " << timeText(test.high);
    }
}

TEST(ChartTicks, TimesCountOnPastTheirRangeAndRoundTrip) {
    EXPECT_EQ(at(2025, 13, 1), at(2026, 1, 1));
    // February 2026 has 28 days, so 1 March follows at once; 2024 is a leap year and has the 29th
    // in between.
    EXPECT_EQ(at(2026, 3, 1) - at(2026, 2, 28), 86400);
    EXPECT_EQ(at(2024, 3, 1) - at(2024, 2, 28), 2 * 86400);
    EXPECT_EQ(at(2026, 1, 1, 0, 0, 61), at(2026, 1, 1, 0, 1, 1));
    // Year 0 and year 65535 are the ends of what a 16-bit year holds, and the second before 1970
    // lies just below a common zero point for times.
    for (const std::int64_t time : {at(0, 1, 1), at(1969, 12, 31, 23, 59, 59), at(2026, 12, 31, 12),
                                    at(65535, 12, 31, 23, 59, 59)}) {
        EXPECT_EQ(secondsOf(calendarOf(time)), time);
    }
    EXPECT_EQ(timeText(at(2026, 3, 14, 9, 5)), "14.3.2026, 9:05:00");
    // Three years in 10 steps ask for about 110 days each, more than three months, so the step
    // becomes six months, held as 0 seconds and 6 months.
    EXPECT_EQ(roundTimeStep(0, 3600 * 24 * 365 * 3LL, 10), (TimeStep{0, 6}));
}

// ---------------------------------------------------------------------------------------------
// Texts

TEST(ChartText, TheRangeFilterTakesTheWholeRowsAndSecondsOfTheRange) {
    // Both ends round inward, so 2.3 to 7.9 takes rows 3 to 7, and a range that begins below the
    // first row starts at 1.
    EXPECT_EQ(rangeCondition(false, "", 2.3, 7.9), "row between 3 and 7");
    EXPECT_EQ(rangeCondition(false, "", 2, 7), "row between 2 and 7");
    EXPECT_EQ(rangeCondition(false, "", -5, 3), "row between 1 and 3");
    // Quotes inside the column name are doubled. Seconds round inward like rows: half a second
    // past 12:00:00 starts at 12:00:01, and 0.2 past 12:00:10 ends at 12:00:10.
    EXPECT_EQ(rangeCondition(true, "Time \"UTC\" (t06)",
                             static_cast<double>(at(2024, 3, 1, 12)) + 0.5,
                             static_cast<double>(at(2024, 3, 1, 12, 0, 10)) + 0.2),
              "\"Time \"\"UTC\"\" (t06)\" between 2024-03-01 12:00:01 and 2024-03-01 12:00:10");
    // The arguments are the sum and the count; the mean gets at most two decimals here, with zeros
    // at the end dropped, so -9 / 3 is -3 and 10 / 4 is 2.5.
    EXPECT_EQ(meanText(-1, 3, plainNumber), "-0.33");
    EXPECT_EQ(meanText(10, 4, plainNumber), "2.5");
    EXPECT_EQ(meanText(-9, 3, plainNumber), "-3");
    // The temporary ChartTable lives until the whole expression ends, so its table is still there
    // for summaryLine. With no values the line stops after the count, and there is no mean to
    // divide by zero for.
    EXPECT_EQ(summaryLine(ChartTable().chart(false), 0, "Empty", plainNumber), "Empty: 0 values");
}

} // namespace
} // namespace quillet::chart
