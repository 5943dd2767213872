#pragma once

#include "log_view/log_list_model.h"
#include "log_view/window_caption.h"
#include "platform/form.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quillet {

class ChartWindow;
class LiveLog;
class TListView;
class ViewerCommands;

/// The caption of the main window, which is also the application's title.
inline constexpr char kApplicationTitle[] = "Tessaro's QM4100 Log Viewer";

/// The program's only window: the log table in one report-style list view. Its construction
/// runs the load, so the window first shows the finished table.
class TMainForm : public TForm {
public:
    TMainForm();
    ~TMainForm() override;

    TListView* List = nullptr;

    /// The log table the list shows, with the list's rules.
    [[nodiscard]] LogListModel& Model() { return model_; }

    /// The table's special states, which the caption names.
    [[nodiscard]] const TableState& State() const { return state_; }
    void SetState(const TableState& state);

    /// Find, go to and filter, as the keys and the context menu give them.
    [[nodiscard]] ViewerCommands& Commands() { return *commands_; }
    /// Following the log, reloading it and opening another.
    [[nodiscard]] LiveLog& Live() { return *live_; }
    /// The chart of the table's number columns, in a window of its own.
    [[nodiscard]] ChartWindow& Chart() { return *chart_; }

private:
    /// Lets go of what the window, which outlives this part of the form, would call or show:
    /// the commands, the drop and the model.
    void letGoOfTheWindow();

    LogListModel model_;
    TableState state_;
    std::unique_ptr<ViewerCommands> commands_;
    std::unique_ptr<LiveLog> live_;
    std::unique_ptr<ChartWindow> chart_;
};

/// How long the load runs before a progress window shows: half a second, or less in tests.
extern std::chrono::milliseconds loadProgressDelay;

/// The main window from the moment its construction begins until it is destroyed.
extern TMainForm* MainForm;

/// The definition file named on the command line, as start-up leaves it for the main window's
/// load: a name that resolves against the current directory. Unset when none was named; the
/// window then loads the one named after the executable.
extern std::optional<std::string> CommandLineDefinition;
/// That definition's path as the command line gave it, for the message that it cannot be
/// opened; when empty, the message names CommandLineDefinition.
extern std::string CommandLinePath;

} // namespace quillet
