#pragma once

#include "fields/field_format.h"
#include "table/log_table.h"
#include "text/case_fold.h"
#include "text/shown_text.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// What to look for in a table's rows: a text, in one column or any, with or without case.
struct RowQuery {
    std::string text; ///< UTF-8, as the user typed it
    bool matchCase = false;
    int column = -1; ///< -1 for any column
};

/// Finds a text in a table's rows as the window shows them: in each cell's shown text, and in a
/// row's caption where it was edited (a row's own number is no text: going to a number is Go To's
/// job). A text never spans two cells. It keeps the texts it renders in buffers of its own, so
/// one matcher serves one thread.
class RowMatcher {
public:
    RowMatcher(const LogTable& table, const RowQuery& query);
    /// The first column of `row` whose text holds the query's text, or -1 for none.
    [[nodiscard]] int matchingColumn(int row) const;
    [[nodiscard]] bool matches(int row) const { return matchingColumn(row) >= 0; }
    /// The same for a row whose fields are given by column index, as LogTable::rowFields and
    /// forEachRow give them: every one of them, also in columns the table gained after the
    /// matcher was made.
    [[nodiscard]] int matchingColumn(int row,
                                     std::span<const std::span<const std::uint8_t>> fields) const;

private:
    [[nodiscard]] bool captionMatches(int row) const;
    [[nodiscard]] bool fieldMatches(int column, std::span<const std::uint8_t> field) const;

    /// The rendering of `column`, learnt from the table for a column it gained since.
    [[nodiscard]] Rendering renderingOf(int column) const;

    const LogTable& table_;
    TextMatcher text_;
    int column_;
    mutable std::vector<Rendering> renderings_; ///< by column index
    mutable std::vector<std::span<const std::uint8_t>> fields_;
    mutable std::array<char, kMaxFieldTextLength> rendered_;
    mutable std::array<char, kMaxFieldTextLength * kMaxShownBytesPerByte> shown_;
};

} // namespace quillet
