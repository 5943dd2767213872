/*
 * Converts dates to one running count of seconds and back, and places round, labelled marks on
 * number and time axes. Both conversions go through a day number whose day 0 is 1 January of year
 * 0, plus the seconds within that day. For a time axis, timeTicks takes a step from roundTimeStep,
 * has stepBounds list its multiples and writes a label for each one in range; numberTicks does the
 * same for plain numbers on its own. No state is kept between calls.
 */
#include "chart/ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quillet::chart {

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

/// Days from 1 January of year 0 to the given date of the proleptic Gregorian calendar.
std::int64_t daysOf(std::int64_t year, std::int64_t month, std::int64_t day) {
    // January and February count as the end of the year before, so a leap day is the last day of
    // its year and shifts no later month.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are moved down first: year -1 gives era -1
    // and year 399 of that era, never a negative remainder.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // March to July and August to December each hold 153 days, which this formula spreads over
    // five months. For 1 July, (153 * 4 + 2) / 5 = 122, the days of March to June.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The algorithm counts from 1 March of year 0, a leap year's 61st day.
    return era * 146097 + dayOfEra + 60;
}

struct Civil {
    std::int64_t year, month, day;
};

// The inverse of daysOf, with the same years starting in March and the same shift of 60 days.
Civil civilOf(std::int64_t days) {
    days -= 60;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Leap days are taken out before dividing by 365. Day 1460 of an era is a 29 February: (1460 -
    // 1) / 365 = 3 keeps it in year 3, where 1460 / 365 would already give 4.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// Rounds down where `/` rounds toward zero: floorDiv(-1, 12) is -1, not 0. Times before year 0
// thus still fall into the day or step that begins before them. `b` must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

/// The month count (year * 12 + month - 1) of a time.
std::int64_t monthIndex(std::int64_t seconds) {
    const CalendarValue time = calendarOf(seconds);
    return std::int64_t{time.year} * 12 + time.month - 1;
}

// The inverse of monthIndex for a month's first midnight: 24314 is 2026 * 12 + 2, so 1 March 2026.
std::int64_t monthStart(std::int64_t index) {
    return daysOf(floorDiv(index, 12), index - floorDiv(index, 12) * 12 + 1, 1) * kDay;
}

// `value` must lie in 0 to 99; beyond that the first character is no digit.
std::string twoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

} // namespace

std::int64_t secondsOf(const CalendarValue& time) {
    // A month out of range counts on from January of the year; day 0 is the month's eve.
    const std::int64_t months = std::max<std::int64_t>(time.month, 1) - 1;
    // Only the month is normalised; the day is added as a plain count, so 31 April becomes 1 May.
    // Month 13 gives months = 12, January of the next year.
    const std::int64_t days = daysOf(time.year + months / 12, months % 12 + 1, 1) + time.day - 1;
    return days * kDay + time.hour * kHour + time.minute * kMinute + time.second;
}

CalendarValue calendarOf(std::int64_t seconds) {
    const std::int64_t days = floorDiv(seconds, kDay);
    // Since the days were rounded down, the rest lies in 0 to 86399 even for negative input: -1
    // second is 23:59:59 of the day before.
    const std::int64_t rest = seconds - days * kDay;
    const Civil civil = civilOf(days);
    CalendarValue time;
    time.year = static_cast<std::uint16_t>(civil.year);
    time.month = static_cast<std::uint16_t>(civil.month);
    time.day = static_cast<std::uint16_t>(civil.day);
    time.hour = static_cast<std::uint16_t>(rest / kHour);
    time.minute = static_cast<std::uint16_t>(rest % kHour / kMinute);
    time.second = static_cast<std::uint16_t>(rest % kMinute);
    return time;
}

std::string timeText(std::int64_t seconds) {
    const CalendarValue t = calendarOf(seconds);
    return std::to_string(t.day) + '.' + std::to_string(t.month) + '.' + std::to_string(t.year) +
           ", " + std::to_string(t.hour) + ':' + twoDigits(t.minute) + ':' + twoDigits(t.second);
}

std::vector<Tick> numberTicks(double low, double high, int maxTicks, const NumberText& numberText) {
    std::vector<Tick> ticks;
    // Written as a negation so that a NaN bound also returns no ticks.
    if (!(high >= low) || maxTicks < 1) return ticks;
    const double span = high - low;
    double step = 1;
    // The smallest of 1, 2, 5 times a power of ten that keeps the ticks few enough.
    if (span / maxTicks > 1) {
        // For 0 to 730 and 5 ticks, 146 per tick gives power 100; step 100 makes 7.3 steps, 200
        // makes 3.65 and is taken, with ticks at 0, 200, 400 and 600. The limit counts steps, so a
        // span whose ends both fall on ticks gets one tick more.
        const double power = std::pow(10.0, std::floor(std::log10(span / maxTicks)));
        step = power;
        for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
            step = factor * power;
            if (span / step <= maxTicks) break;
        }
    }
    for (double at = std::ceil(low / step) * step; at <= high; at += step)
        ticks.push_back({at, numberText(std::llround(at))});
    return ticks;
}

// Exactly one field of the result is set, which stepBounds and timeTicks rely on to tell fixed
// steps from calendar ones. One day with `maxCount` 8 gives 3 hours: 2 hours would make 12 steps,
// 3 hours make 8.
TimeStep roundTimeStep(std::int64_t low, std::int64_t high, int maxCount) {
    static constexpr std::array<std::int64_t, 22> kSeconds = {1,
                                                              2,
                                                              5,
                                                              10,
                                                              15,
                                                              30,
                                                              kMinute,
                                                              2 * kMinute,
                                                              5 * kMinute,
                                                              10 * kMinute,
                                                              15 * kMinute,
                                                              30 * kMinute,
                                                              kHour,
                                                              2 * kHour,
                                                              3 * kHour,
                                                              6 * kHour,
                                                              12 * kHour,
                                                              kDay,
                                                              2 * kDay,
                                                              7 * kDay,
                                                              14 * kDay,
                                                              0};
    const double span = static_cast<double>(high - low);
    const double count = std::max(maxCount, 1);
    for (const std::int64_t seconds : kSeconds) {
        if (seconds == 0) break;
        if (span / static_cast<double>(seconds) <= count) return {seconds, 0};
    }
    // Months and years vary in length, so their number is estimated from average lengths;
    // stepBounds later places them on true calendar dates.
    const double days = span / kDay;
    for (const int months : {1, 3, 6}) {
        if (days / (30.44 * months) <= count) return {0, months};
    }
    for (int years = 1;; years *= 10) {
        for (const int factor : {1, 2, 5}) {
            // The cap at 10000 years ends the loop whatever the span.
            if (days / (365.25 * years * factor) <= count || years >= 10000)
                return {0, 12 * years * factor};
        }
    }
}

std::vector<std::int64_t> stepBounds(std::int64_t low, std::int64_t high, TimeStep step) {
    std::vector<std::int64_t> bounds;
    if (step.seconds > 0) {
        // Steps of days and longer begin at midnight; weeks on the days their count gives.
        for (std::int64_t at = floorDiv(low, step.seconds) * step.seconds;; at += step.seconds) {
            bounds.push_back(at);
            if (at > high) break;
        }
        return bounds;
    }
    // `step.months` must be positive here, as it divides. Rounding the month count down aligns the
    // steps with the calendar: with 6 months, March 2026 (24314) goes back to 24312, January 2026.
    const std::int64_t first = floorDiv(monthIndex(low), step.months) * step.months;
    for (std::int64_t index = first;; index += step.months) {
        const std::int64_t at = monthStart(index);
        bounds.push_back(at);
        if (at > high) break;
    }
    return bounds;
}

std::vector<Tick> timeTicks(std::int64_t low, std::int64_t high, int maxTicks) {
    std::vector<Tick> ticks;
    if (high < low || maxTicks < 1) return ticks;
    const TimeStep step = roundTimeStep(low, high, maxTicks);
    // No real day equals this, so the first tick shown carries its date.
    std::int64_t lastDay = std::numeric_limits<std::int64_t>::min();
    for (const std::int64_t at : stepBounds(low, high, step)) {
        // stepBounds reaches past both ends. Skipping those bounds here, before lastDay is set,
        // keeps an unseen one from using up the date label.
        if (at < low || at > high) continue;
        const CalendarValue t = calendarOf(at);
        const std::string date =
            std::to_string(t.day) + '.' + std::to_string(t.month) + '.' + std::to_string(t.year);
        std::string text;
        // 0 % 12 is 0 too, so the second test keeps steps in seconds out of the year branch.
        if (step.months % 12 == 0 && step.months > 0) {
            text = std::to_string(t.year);
        } else if (step.months > 0) {
            text = std::to_string(t.month) + '.' + std::to_string(t.year);
        } else if (step.seconds % kDay == 0) {
            text = date;
        } else {
            text = std::to_string(t.hour) + ':' + twoDigits(t.minute);
            if (step.seconds < kMinute) text += ':' + twoDigits(t.second);
            // The date where the day changes, so that the axis names its days.
            const std::int64_t day = floorDiv(at, kDay);
            if (day != lastDay) text = date + ", " + text;
            lastDay = day;
        }
        ticks.push_back({static_cast<double>(at), text});
    }
    return ticks;
}

} // namespace quillet::chart
