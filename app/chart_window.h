#pragma once

#include "chart/chart_view.h"
#include "platform/painted_window.h"

#include <memory>
#include <string>

namespace quillet {

class TMainForm;

/// The chart of the table's number columns in a window of its own, opened on request (Ctrl+H)
/// and linked to the table: it charts the rows the table shows, follows them as they change,
/// and a click or the keyboard cursor selects the row in the table. One at a time.
class ChartWindow {
public:
    explicit ChartWindow(TMainForm& form);
    ~ChartWindow();
    ChartWindow(const ChartWindow&) = delete;
    ChartWindow& operator=(const ChartWindow&) = delete;

    /// Whether the table has a column to chart.
    [[nodiscard]] bool canOpen() const;
    /// Opens the chart of the first number column, or brings the open one forward; says so when
    /// no column holds numbers.
    void open();
    /// Closes the chart, which lets its data go.
    void close();
    [[nodiscard]] bool isOpen() const { return view_ != nullptr; }

    /// The table is about to be replaced: the chart lets go of its rows.
    void tableGoing();
    /// The table was read again (F5: `sameLog`), and the chart is built anew over it; another
    /// log closes it.
    void tableReplaced(bool sameLog);
    /// The table gained rows at its end (following): they join the chart.
    void rowsGrew();
    /// The table shows other rows (a filter on or off): the chart is built anew over them.
    void shownRowsChanged();

    /// The window, once the chart was opened, and the chart shown, while it is open.
    [[nodiscard]] TPaintedWindow* window() const { return window_.get(); }
    [[nodiscard]] chart::ChartView* view() const { return view_.get(); }

private:
    [[nodiscard]] std::unique_ptr<chart::ChartView> makeView() const;
    /// Builds the chart for `choice` over the rows shown, as long work; false when the user
    /// stopped it, the chart shown staying as it was.
    bool build(const chart::ChartChoice& choice);
    void act(const chart::ChartAction& action);
    void showTexts();
    void makeWindow();

    TMainForm& form_;
    std::unique_ptr<TPaintedWindow> window_;
    std::unique_ptr<chart::ChartView> view_;
    /// What was charted before the table went, to chart again.
    std::optional<chart::ChartChoice> lastChoice_;
};

} // namespace quillet
