#include "platform/type_ahead.h"

#include "table/log_table.h"

#include <algorithm>
#include <climits>

namespace quillet {

namespace {

[[nodiscard]] bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The row the digits number, counting from 1, or -1 past the last row.
[[nodiscard]] int numberedRow(std::string_view digits, int rows) {
    long long number = 0;
    for (const char digit : digits) {
        number = number * 10 + (digit - '0');
        if (number > rows) return -1; // also keeps a long run of digits from overflowing
    }
    return number >= 1 ? static_cast<int>(number - 1) : -1;
}

} // namespace

int typeAheadRow(const LogTable& table, std::string_view typed, int start, int firstOnScreen,
                 int lastOnScreen, const std::function<bool(const std::string&)>& begins) {
    const int rows = table.rowCount();
    if (rows == 0 || typed.empty()) return -1;
    if (allDigits(typed)) return numberedRow(typed, rows);

    start = std::clamp(start, 0, rows - 1);
    // How far a row lies after the start, going round the end of the table.
    const auto distance = [&](int row) { return (row - start + rows) % rows; };
    int found = -1;
    for (const auto& [row, caption] : table.editedCaptions()) {
        if (row < rows && (found < 0 || distance(row) < distance(found)) && begins(caption))
            found = row;
    }
    if (found >= 0) return found;

    firstOnScreen = std::max(firstOnScreen, 0);
    lastOnScreen = std::min(lastOnScreen, rows - 1);
    for (int row = firstOnScreen; row <= lastOnScreen; ++row) {
        if ((found < 0 || distance(row) < distance(found)) && begins(table.rowCaption(row)))
            found = row;
    }
    return found;
}

} // namespace quillet
