#pragma once

#include "chart/chart_data.h"
#include "chart/ticks.h"

#include <string>

namespace quillet::chart {

/// An x as the user reads it: a row's number, or a date and time as the table shows one.
[[nodiscard]] std::string xText(const ChartData& data, double x, const NumberText& numberText);

/// A mean to two decimals at most, its whole part written by `numberText`.
[[nodiscard]] std::string meanText(std::int64_t sum, std::int64_t count,
                                   const NumberText& numberText);

/// One series' line of the chart's summary: "CAPTION: N values, minimum A (row R), maximum B
/// (row S), mean C, from X1 to X2".
[[nodiscard]] std::string summaryLine(const ChartData& data, int series, std::string_view caption,
                                      const NumberText& numberText);

/// A column as a condition names it: its whole caption in double quotes, a quote in it doubled.
[[nodiscard]] std::string quotedColumn(std::string_view caption);
/// A time as a condition writes it: "2024-03-01 12:00:00".
[[nodiscard]] std::string conditionTime(std::int64_t seconds);

/// The condition that keeps the rows whose x lies in [low, high], as whole rows or whole
/// seconds: "row between A and B", or "\"CAPTION\" between T1 and T2" on a time axis
/// (`timeCaption` the time column's caption).
[[nodiscard]] std::string rangeCondition(bool timeAxis, std::string_view timeCaption, double low,
                                         double high);

} // namespace quillet::chart
