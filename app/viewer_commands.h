#pragma once

#include "find/condition.h"
#include "find/row_filter.h"
#include "find/row_match.h"
#include "platform/dialogs.h"
#include "platform/list_commands.h"
#include "platform/list_view.h"

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace quillet {

class TMainForm;

/// How long a find, a filter or a fit runs before its progress window shows: half a second, or
/// less in tests.
extern std::chrono::milliseconds commandProgressDelay;

/// What the main window does for find, find next and previous, go to and filter: the rules
/// written once, over the window layer's dialogs and the list model.
class ViewerCommands {
public:
    explicit ViewerCommands(TMainForm& form);
    ~ViewerCommands();

    /// Carries out `command` as the user gave it.
    void run(ListCommand command);
    /// Whether `command` can act now, and whether what it turns on and off is on, as the context
    /// menu shows it.
    [[nodiscard]] ListCommandState state(ListCommand command) const;

    /// Finds the next match of `request` from the selected row, as Find Next does.
    void findNext(const FindRequest& request);
    /// Shows only the rows `request` asks for and names the filter in the caption.
    void applyFilter(const FilterRequest& request);
    /// Shows every row again.
    void removeFilter();
    /// The filter ran out of memory, filtering or taking rows a followed log gained: every row
    /// shows, which gives the filter's memory back, the caption names no filter, and a box says
    /// why. Toggling the filter on tries the last one that worked again.
    void filterRanOutOfMemory();
    /// Runs `work`, fitting `columns`, as long work; false when the user stopped it.
    bool runFitting(std::span<const int> columns, const TListView::RowWork& work);

    /// The filter last asked for, on or off.
    [[nodiscard]] const std::optional<FilterRequest>& lastFilter() const { return lastFilter_; }
    /// The filters used since the program started, newest first, as the Filter dialog's
    /// drop-down lists them.
    [[nodiscard]] const std::vector<FilterRequest>& recentFilters() const { return recentFilters_; }
    /// How many filters the drop-down keeps.
    static constexpr std::size_t kRecentFilters = 10;

    /// The Find window, once it was opened.
    [[nodiscard]] TFindWindow* findWindow() const { return findWindow_.get(); }

private:
    void openFind();
    void goToRow();
    /// Asks for a filter in the Filter dialog and applies it.
    void askFilter();
    /// What filtering rows by `request` takes: its text, or its condition bound to the table's
    /// columns, or why the condition cannot be.
    [[nodiscard]] std::variant<FilterSettings, ConditionError>
    filterSettings(const FilterRequest& request) const;
    /// Shows only the rows `settings` keep, made for `request`, and names the filter.
    void filterBy(const FilterRequest& request, FilterSettings settings);
    /// Shows `text` in a box under the application's title.
    void tell(const std::string& text) const;

    TMainForm& form_;
    std::unique_ptr<TFindWindow> findWindow_;
    std::optional<FindRequest> lastFind_;
    std::optional<FilterRequest> lastFilter_;
    std::vector<FilterRequest> recentFilters_;
};

} // namespace quillet
