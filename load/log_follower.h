#pragma once

#include "io/file_layer.h"
#include "load/load_diagnostic.h"
#include "logfile/record_reader.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quillet {

class BinaryFile;
class LogTable;

/// What a look at a followed log found.
enum class LogChange {
    None,      ///< the log is as it was; nothing was read
    Grew,      ///< the log grew and its new bytes were read into the table
    Missing,   ///< nothing can be opened under the log's name just now
    Shrank,    ///< the log is shorter than what was read of it: load it again
    Replaced,  ///< another file has the log's name: load it again
    Rewritten, ///< the log's first bytes, or the last ones read, changed: load it again
    Corrupted, ///< the new bytes break the log's format or could not be read: stop following
};

/// What a look at a followed log changed in the table.
struct FollowUpdate {
    LogChange change = LogChange::None;
    int firstNewRow = 0;         ///< the table's rows from here on are new
    int firstNewColumn = 0;      ///< the table's columns from here on are new
    bool lastRowChanged = false; ///< row firstNewRow - 1, there before, gained cells
    LoadDiagnostic diagnostic;   ///< why and where, when Corrupted
};

/// Reads a log on as it grows, into the table a load made of it, from where that load ended:
/// rows, columns, widths and cells come out as one load of the whole log would make them. Meant
/// to be asked from a timer: a look at a log that did not change asks the system for its size,
/// identity and last write only; one that grew reads its header, the last bytes read before and
/// its new bytes only; one written without growing reads its header and those last bytes.
class LogFollower {
public:
    /// Follows the log at `logPath` from `resume`, where a load of it into the table ended.
    /// Sets memory aside for telling a failure; throws std::bad_alloc when there is none.
    LogFollower(std::string logPath, ResumePoint resume, FileLayer& files = systemFiles());

    /// How far a look's reading has come: the offset reached and the log's size. Returning
    /// false stops the reading at the next item; the next look reads on from there.
    using Progress = std::function<bool(std::uint64_t position, std::uint64_t size)>;

    /// Looks at the log and reads into `table` what it gained since the last look. Once
    /// Corrupted, every later look says so again, with the same diagnostic, and reads nothing.
    /// Without `readNew`, a log that grew with the bytes read before unchanged counts as None
    /// and nothing new is read: what a table that is shown but not followed needs to know.
    [[nodiscard]] FollowUpdate check(LogTable& table, bool readNew = true,
                                     const Progress& progress = {});

    /// How many bytes the log has beyond those read, as the system said at the last look.
    [[nodiscard]] std::uint64_t unreadBytes() const { return unread_; }

    /// Reads into `table` what the file it reads its rows from gained since the last look, to
    /// that file's end: the log's last rows when another file took its name or it was deleted,
    /// which the file still open holds. Grew or None, or Corrupted as check() says it.
    [[nodiscard]] FollowUpdate readRest(LogTable& table);

    /// Where reading goes on at the next look.
    [[nodiscard]] const ResumePoint& resumePoint() const { return resume_; }

private:
    /// A look's update before it looks: where the table's new rows and columns will start, and
    /// Corrupted with the diagnostic once a look has failed (a broken log stays broken).
    [[nodiscard]] FollowUpdate startUpdate(const LogTable& table) const;
    /// Reads the log, which has grown to `size`, on from the resume point.
    [[nodiscard]] LogChange readOn(LogTable& table, std::uint64_t size, bool readNew,
                                   const Progress& progress, FollowUpdate& update);
    /// Inside a handler of what ended a look: keeps why and where, the reading having come to
    /// `position` in this look, and says Corrupted from now on.
    [[nodiscard]] LogChange failed(FollowUpdate& update, std::uint64_t position);
    /// Whether the open log still holds the bytes read before where they were: Replaced or
    /// Rewritten when not, None when it does.
    [[nodiscard]] LogChange compareHeldBytes(BinaryFile& log) const;

    std::string logPath_;
    ResumePoint resume_;
    FileLayer& files_;
    LoadDiagnostic failure_;
    /// Given back at the first failure, which ends the reading for good.
    FailureRoom failureRoom_;
    std::uint64_t unread_ = 0;
};

} // namespace quillet
