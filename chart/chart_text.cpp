/*
 * Turns a chart's numbers, times and column names into text, both for reading and for filter
 * conditions. summaryLine builds on meanText and xText, while rangeCondition builds on
 * quotedColumn and conditionTime. Nothing here keeps state, and numbers meant for reading are
 * written by the caller's NumberText.
 */
#include "chart/chart_text.h"

#include <cmath>
#include <cstdio>

namespace quillet::chart {

std::string xText(const ChartData& data, double x, const NumberText& numberText) {
    if (data.timeAxis()) return timeText(std::llround(x));
    return numberText(std::llround(x));
}

std::string meanText(std::int64_t sum, std::int64_t count, const NumberText& numberText) {
    // An empty series has no mean, and the division below must not meet a zero count.
    if (count == 0) return "0";
    // In hundredths, rounded half away from zero, so that no binary fraction shows.
    const long double exact = static_cast<long double>(sum) * 100 / count;
    const long long hundredths = std::llround(exact);
    const long long whole = hundredths / 100;
    const long long rest = std::llabs(hundredths % 100);
    std::string text = numberText(whole);
    // A whole part of 0 has lost the sign: -1 over 2 gives -50 hundredths, whole 0 and rest 50,
    // hence "-0.5".
    if (hundredths < 0 && whole == 0) text = "-" + text;
    if (rest != 0) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02lld", rest);
        std::string fraction = digits;
        // One zero at most can go, since rest is not 0: "50" becomes "5", while "05" stays.
        if (fraction.back() == '0') fraction.pop_back();
        text += '.' + fraction;
    }
    return text;
}

std::string summaryLine(const ChartData& data, int series, std::string_view caption,
                        const NumberText& numberText) {
    const SeriesSummary& summary = data.summary(series);
    std::string line(caption);
    line += ": " + numberText(summary.count) + (summary.count == 1 ? " value" : " values");
    if (summary.count == 0) return line;
    // Rows count from 0 inside and from 1 for the reader; 1LL widens the sum, so even the largest
    // int cannot overflow.
    line += ", minimum " + numberText(summary.minimum) + " (row " +
            numberText(summary.minimumRow + 1LL) + "), maximum " + numberText(summary.maximum) +
            " (row " + numberText(summary.maximumRow + 1LL) + "), mean " +
            meanText(summary.sum, summary.count, numberText) + ", from " +
            xText(data, static_cast<double>(summary.x.low), numberText) + " to " +
            xText(data, static_cast<double>(summary.x.high), numberText);
    return line;
}

std::string quotedColumn(std::string_view caption) {
    std::string quoted = "\"";
    for (const char c : caption) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string conditionTime(std::int64_t seconds) {
    const CalendarValue t = calendarOf(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year},
                  unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second});
    return text;
}

std::string rangeCondition(bool timeAxis, std::string_view timeCaption, double low, double high) {
    // A row's x and a time are whole numbers: the whole ones inside the range are exactly the
    // points shown.
    const auto first = static_cast<long long>(std::ceil(low));
    const auto last = static_cast<long long>(std::floor(high));
    // Low 2.3 and high 7.8 give rows 3 to 7. A view's margin can reach below the first row, so
    // both ends are held at 1 or more.
    if (!timeAxis)
        return "row between " + std::to_string(std::max(first, 1LL)) + " and " +
               std::to_string(std::max(last, 1LL));
    return quotedColumn(timeCaption) + " between " + conditionTime(first) + " and " +
           conditionTime(last);
}

} // namespace quillet::chart
