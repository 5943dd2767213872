#pragma once

#include "load/load_sequence.h"
#include "load/log_follower.h"
#include "platform/timer.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quillet {

class TMainForm;

/// The log as it lives on after the start-up load: following it while it grows, reading it
/// again, and opening another definition. Without these commands the table stays as the load
/// left it.
class LiveLog {
public:
    /// How often a followed log is looked at.
    static constexpr std::chrono::milliseconds kFollowInterval{500};

    explicit LiveLog(TMainForm& form);
    ~LiveLog();

    /// What the start-up load of `definitionPath` gave.
    void loaded(std::string definitionPath, const LoadResult& result);

    /// Turns following on or off.
    void toggleFollowing();
    /// Reads the definition and the log again, keeping the user's place.
    void reload();
    /// Asks for a definition and opens it.
    void open();
    /// Opens the definition at `path` (the system's file name), its folder becoming the current
    /// one, with a fresh place. False, showing the table as it was, when it could not be opened.
    bool openDefinition(const std::string& path);

    /// Looks at the followed log once, as the timer does.
    void look();

private:
    /// Loads `definitionPath` into a table of its own and shows it if the load read the whole
    /// log; a failure or a stop keeps the table shown. `keepPlace` carries the selection, the
    /// scrolling, the edits, the widths and the filter over.
    bool load(const std::string& definitionPath, bool keepPlace, bool quiet);
    void startFollowing();
    void stopFollowing();

    TMainForm& form_;
    std::string definitionPath_;
    std::string logFileName_;
    std::optional<ResumePoint> resume_;
    std::unique_ptr<LogFollower> follower_;
    TTimer timer_;
    /// A reload that a change of the log asked for failed: no message again until it works.
    bool quietFailure_ = false;
};

} // namespace quillet
