#include "log_view/type_ahead.h"

#include <algorithm>

namespace quillet {

namespace {

[[nodiscard]] bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The number the digits make, or -1 past `limit`.
[[nodiscard]] long long numberOf(std::string_view digits, long long limit) {
    long long number = 0;
    for (const char digit : digits) {
        number = number * 10 + (digit - '0');
        if (number > limit) return -1; // also keeps a long run of digits from overflowing
    }
    return number;
}

} // namespace

int typeAheadRow(const TypeAheadRows& shown, std::string_view typed, int start, int firstOnScreen,
                 int lastOnScreen, const std::function<bool(std::string_view caption)>& begins) {
    const int rows = shown.count();
    if (rows == 0 || typed.empty()) return -1;
    if (allDigits(typed)) {
        const long long number = numberOf(typed, 1LL << 40);
        return number >= 1 ? shown.rowNumbered(number) : -1;
    }

    start = std::clamp(start, 0, rows - 1);
    // How far a row lies after the start, going round the end of the table.
    const auto distance = [&](int row) { return (row - start + rows) % rows; };
    int found = -1;
    shown.forEachEdited([&](int row, std::string_view caption) {
        if (row >= 0 && row < rows && (found < 0 || distance(row) < distance(found)) &&
            begins(caption))
            found = row;
    });
    if (found >= 0) return found;

    firstOnScreen = std::max(firstOnScreen, 0);
    lastOnScreen = std::min(lastOnScreen, rows - 1);
    for (int row = firstOnScreen; row <= lastOnScreen; ++row) {
        if ((found < 0 || distance(row) < distance(found)) && begins(shown.caption(row)))
            found = row;
    }
    return found;
}

} // namespace quillet
