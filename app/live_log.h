#pragma once

#include "load/load_sequence.h"
#include "load/log_follower.h"
#include "platform/list_view.h"
#include "platform/timer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

class TMainForm;

/// How long a look reads a followed log before it shows the rows read so far:
/// LiveLog::kLookTime, or less in tests.
extern std::chrono::milliseconds followLookTime;

/// The log as it lives on after the start-up load: following it while it grows, reading it
/// again, and opening another definition. Without these commands the table stays as the load
/// left it.
class LiveLog {
public:
    /// How often a followed log is looked at.
    static constexpr std::chrono::milliseconds kFollowInterval{500};
    /// How often a log that is shown but not followed is looked at: its rows are read from it
    /// when they are shown, so a log cut short or written anew must be read anew soon.
    static constexpr std::chrono::milliseconds kWatchInterval{1000};
    /// How long a look reads a followed log before it shows the rows read so far: rows written
    /// in a burst show within a second, the rest at the next look.
    static constexpr std::chrono::milliseconds kLookTime{250};
    /// A followed log that has more than this left to read after a look's time is read on at
    /// once as long work, with progress and Esc, rather than in many steps of the timer.
    static constexpr std::uint64_t kCatchUpBytes = std::uint64_t{8} << 20;

    explicit LiveLog(TMainForm& form);
    ~LiveLog();

    /// What the start-up load of `definitionPath` gave.
    void loaded(std::string definitionPath, const LoadResult& result);

    /// Turns following on or off.
    void toggleFollowing();
    [[nodiscard]] bool following() const { return following_; }
    /// Whether following can be turned on or off: not for a table that holds part of its log
    /// or has no log.
    [[nodiscard]] bool canFollow() const;
    /// Reads the definition and the log again, keeping the user's place.
    void reload();
    /// Asks for a definition and opens it.
    void open();
    /// Opens the definition at `path` (the system's file name), its folder becoming the current
    /// one, with a fresh place. False, showing the table as it was, when it could not be opened.
    bool openDefinition(const std::string& path);

    /// Looks at the log once, as the timer does: a followed log is read on; one that is shown is
    /// read anew when it no longer holds what the table was made of.
    void look();

    /// Makes sure the table's log still holds its rows before a command reads many of them.
    void checkLog();

private:
    using Clock = std::chrono::steady_clock;

    /// Loads `definitionPath` into a table of its own and shows it if the load read the whole
    /// log; a failure or a stop keeps the table shown. `keepPlace` carries the selection, the
    /// scrolling, the edits, the widths and the filter over. A definition that cannot be opened
    /// is named by `chosenPath`, the path the user gave, when there is one.
    bool load(const std::string& definitionPath, bool keepPlace, bool quiet,
              std::string_view chosenPath = {});
    /// The steps of load(). readTable loads into `fresh` and gives what the load gave if it read
    /// the whole log, telling of a file that cannot be opened unless `quiet`.
    [[nodiscard]] std::optional<LoadResult> readTable(const std::string& definitionPath,
                                                      LogTable& fresh, bool keepPlace, bool quiet,
                                                      std::string_view chosenPath);
    /// Where the user was in the table a reload replaces, for the new one.
    struct ReloadPlace {
        int selected = -1; ///< the selected row of the table, -1 for none
        TListView::ScrollPlace scroll;
        std::optional<FilterRequest> filter;
        bool following = false;
    };
    /// Takes the place from the table shown, and carries its edited captions and the widths of
    /// the columns both tables have into `fresh`.
    [[nodiscard]] ReloadPlace takePlace(LogTable& fresh) const;
    /// Shows `fresh` as a table of its own: nothing selected, filtered or followed.
    void showTable(LogTable fresh, const std::string& definitionPath, const LoadResult& result);
    /// Filters, follows, selects and scrolls the new table as the old one was.
    void restorePlace(const ReloadPlace& place);
    /// Where the user left the list before a look: what decides whether it follows new rows.
    struct Place {
        int rows = 0;
        bool lastSelected = false;
        bool lastInSight = false;
        TListView::ScrollPlace scrolled;
    };
    [[nodiscard]] Place place() const;
    /// Shows what a look found, the list following new rows from `before`; true when the
    /// table grew.
    bool show(const FollowUpdate& update, const Place& before);
    /// Reads the rest of a followed log that gained much as long work; Esc stops following.
    void catchUp();
    void startFollowing();
    void stopFollowing();
    /// Looks at the log once a second while it is watched (not followed), and not at all
    /// without one.
    void watchAtItsPace();
    /// Reads the log anew as F5 does after it changed under its table; a failure is told once,
    /// and a table that is not followed is then no longer looked at until it is loaded again.
    void readAnew();

    TMainForm& form_;
    std::string definitionPath_;
    std::string logFileName_;
    std::optional<ResumePoint> resume_;
    /// Looks at the log the table reads its rows from, and reads it on while it is followed.
    std::unique_ptr<LogFollower> watch_;
    bool following_ = false;
    bool looking_ = false;
    TTimer timer_;
    /// A reload that a change of the log asked for failed: no message again until it works.
    bool quietFailure_ = false;
    /// What filtering a new row took at the last look that filtered many, for the next look to
    /// leave time for.
    double filterSecondsPerRow_ = 0;
};

} // namespace quillet
