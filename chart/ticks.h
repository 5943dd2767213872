#pragma once

#include "fields/field_value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet::chart {

/// Writes a whole number as the user's locale does, its digits grouped.
using NumberText = std::function<std::string(long long)>;

/// A date and time as seconds from the first of January of year 0, so that times subtract. A
/// device's clock may write a 13th month or a 61st second: such a time counts on into the next
/// year or minute, as the numbers say.
[[nodiscard]] std::int64_t secondsOf(const CalendarValue& time);
/// The date and time `seconds` stands for, in range.
[[nodiscard]] CalendarValue calendarOf(std::int64_t seconds);
/// A time as the table shows a date and time: "14.3.2026, 9:05:00".
[[nodiscard]] std::string timeText(std::int64_t seconds);

/// A mark on an axis, and its text.
struct Tick {
    double at;
    std::string text;
};

/// Round ticks (1, 2 or 5 times a power of ten, at least 1) over [low, high], their step
/// splitting the span into at most `maxTicks` steps, written by `numberText`.
[[nodiscard]] std::vector<Tick> numberTicks(double low, double high, int maxTicks,
                                            const NumberText& numberText);

/// A round step of time: a number of seconds, or of months (a year is 12).
struct TimeStep {
    std::int64_t seconds = 0;
    int months = 0;
    friend bool operator==(const TimeStep&, const TimeStep&) = default;
};
/// The smallest round step (a second, 2, 5, 10, 15, 30 seconds, a minute, ... an hour, 3, 6,
/// 12 hours, a day, 2 days, a week, a month, 3, 6 months, a year, 2, 5, 10, ... years) that
/// splits [low, high] into at most `maxCount` steps.
[[nodiscard]] TimeStep roundTimeStep(std::int64_t low, std::int64_t high, int maxCount);
/// The boundaries of `step` from the last one at or before `low` to the first after `high`.
[[nodiscard]] std::vector<std::int64_t> stepBounds(std::int64_t low, std::int64_t high,
                                                   TimeStep step);

/// Round ticks over the times [low, high] at the step roundTimeStep gives for `maxTicks`,
/// written as suits the step: years
/// "2026", months "3.2026", days "14.3.2026", hours and minutes "9:05" (with the date where the
/// day changes), seconds "9:05:30".
[[nodiscard]] std::vector<Tick> timeTicks(std::int64_t low, std::int64_t high, int maxTicks);

} // namespace quillet::chart
