#pragma once

#include "find/row_filter.h"
#include "find/row_match.h"
#include "platform/list_model.h"
#include "table/log_table.h"

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// The log table as the window's list shows it, with the list's rules written once for every
/// window system: the texts as the user reads them, the copied lines, fitting a column,
/// type-ahead and the limits a view sets. It owns the table. It shows all of the table's rows,
/// or the ones a filter keeps (`showRows`).
class LogListModel final : public ListModel {
public:
    LogListModel() = default;

    [[nodiscard]] LogTable& table() { return table_; }
    [[nodiscard]] const LogTable& table() const { return table_; }

    /// Brackets a fill of the table: the view drops what it knows at the start and takes the
    /// whole table afresh at the end.
    void beginFill();
    void endFill();
    /// Tells the view of the rows and columns the table gained since `rows` and `columns`,
    /// after the table grew at its end (a log that is still being written), and of the row
    /// before them when `lastRowChanged` (it gained cells). Under a filter the new rows are
    /// filtered as they come, on all their fields, new columns' too; the row that gained cells
    /// is judged again if it was hidden, and stays if it was shown, so that no row the user
    /// sees goes away under the pointer.
    void tableGrew(int rows, int columns, bool lastRowChanged = false);
    /// An empty table with the limits the view set, for a load to fill before it replaces the
    /// one shown.
    [[nodiscard]] LogTable emptyTable() const;
    /// Shows `table` instead of the one shown, all of its rows.
    void replaceTable(LogTable table);

    /// Shows only the table's rows `rows` (ascending); showAllRows shows every row again. The
    /// table row of a shown row is tableRow(row).
    void showRows(std::vector<int> rows);
    void showAllRows();
    [[nodiscard]] bool showsAllRows() const { return !filtered_; }
    [[nodiscard]] int tableRow(int shownRow) const {
        return filtered_ ? shown_[static_cast<std::size_t>(shownRow)] : shownRow;
    }
    /// The shown row of a table row, or -1 when the row is not shown.
    [[nodiscard]] int shownRow(int tableRow) const;

    /// A cell find found: its shown row and column, and whether the search went round an end of
    /// the table to reach it.
    struct Found {
        int row;
        int column;
        bool wrapped;
    };
    /// Looks for `query` in the shown rows after `from` (before it, going up), going round the
    /// end of the table once; -1 starts at the first row (the last, going up). `stop` is asked
    /// every few thousand rows, with the share of the rows looked at, whether the user gave up.
    [[nodiscard]] std::optional<Found> find(const RowQuery& query, int from, bool down,
                                            const std::function<bool(double)>& stop = {}) const;
    /// Shows only the rows that hold `query`'s text, or with `invert` the rows that do not;
    /// false, showing what was shown before, when `stop` said the user gave up.
    bool filter(const RowQuery& query, bool invert, const std::function<bool(double)>& stop = {});
    /// Shows only the rows that pass `settings` (a text, a condition or both), as filter above.
    bool filter(FilterSettings settings, const std::function<bool(double)>& stop = {});

    /// Where Go To takes a row's own number.
    struct GoTo {
        enum Kind { Shown, OutOfRange, Hidden } kind;
        int row; ///< the shown row when kind is Shown
    };
    [[nodiscard]] GoTo goTo(long long number) const;

    /// The widest column a view must give room to, in pixels at 96 dots per inch: the longest
    /// text a field can have at the table's 8 pixels a character.
    static constexpr int kMaxColumnWidth =
        LogTable::kPixelsPerCharacter * static_cast<int>(kMaxFieldTextLength);

    // ListModel API
    [[nodiscard]] int rowCount() const override;
    [[nodiscard]] int columnCount() const override { return table_.columnCount(); }
    [[nodiscard]] std::string columnCaption(int column) const override;
    [[nodiscard]] int columnWidth(int column) const override { return table_.columnWidth(column); }
    void setColumnWidth(int column, int width) override { table_.setColumnWidth(column, width); }
    [[nodiscard]] std::string text(int row, int column) const override;
    void setRowCaption(int row, std::string_view caption) override;
    [[nodiscard]] std::string copyText(int row, bool withCaptions,
                                       std::string_view lineEnd) const override;
    using ListModel::fittingWidth;
    [[nodiscard]] std::optional<int>
    fittingWidth(int column, const TextMeasure& measure,
                 const std::function<bool(double share)>& stop) const override;
    /// The "#" column's: room for the last row's number, the longest.
    [[nodiscard]] int leastWidth(int column, const TextMeasure& measure) const override;
    [[nodiscard]] int
    typedRow(std::string_view typed, int start, int firstOnScreen, int lastOnScreen,
             const std::function<bool(std::string_view caption)>& begins) const override;
    void setMaxRows(int rows) override;

private:
    /// Calls visit(field) with `column`'s field of each shown row in order, asking `stop` now
    /// and then with the share done; false when it stopped.
    template <typename Visit>
    bool forEachShownField(int column, const std::function<bool(double share)>& stop,
                           Visit&& visit) const;

    LogTable table_;
    bool filtered_ = false;
    std::vector<int> shown_;
    /// The filter shown, to filter rows that come later.
    FilterSettings filter_;
    int maxRows_ = INT_MAX;
};

} // namespace quillet
