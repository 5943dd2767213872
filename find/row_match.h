#pragma once

#include "table/log_table.h"
#include "text/case_fold.h"

#include <string>
#include <string_view>

namespace quillet {

/// What to look for in a table's rows: a text, in one column or any, with or without case.
struct RowQuery {
    std::string text; ///< UTF-8, as the user typed it
    bool matchCase = false;
    int column = -1; ///< -1 for any column
};

/// Finds a text in a table's rows as the window shows them: in each cell's shown text, and in a
/// row's caption where it was edited (a row's own number is no text: going to a number is Go To's
/// job). A text never spans two cells.
class RowMatcher {
public:
    RowMatcher(const LogTable& table, const RowQuery& query);
    /// The first column of `row` whose text holds the query's text, or -1 for none.
    [[nodiscard]] int matchingColumn(int row) const;
    [[nodiscard]] bool matches(int row) const { return matchingColumn(row) >= 0; }

private:
    [[nodiscard]] bool columnMatches(int row, int column) const;

    const LogTable& table_;
    TextMatcher text_;
    int column_;
};

} // namespace quillet
