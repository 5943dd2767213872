#include "load/log_follower.h"

#include "io/binary_file.h"
#include "table/log_table.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace quillet {

LogFollower::LogFollower(std::string logPath, ResumePoint resume, FileLayer& files)
    : logPath_(std::move(logPath)), resume_(std::move(resume)), files_(files) {}

FollowUpdate LogFollower::startUpdate(const LogTable& table) const {
    FollowUpdate update;
    update.firstNewRow = table.rowCount();
    update.firstNewColumn = table.columnCount();
    if (failure_.kind != FailureKind::None) {
        update.change = LogChange::Corrupted;
        update.diagnostic = failure_;
    }
    return update;
}

FollowUpdate LogFollower::check(LogTable& table, bool readNew, const Progress& progress) {
    FollowUpdate update = startUpdate(table);
    if (update.change == LogChange::Corrupted) return update;
    // Size and identity first: for a log that did not change, that is all a look costs.
    std::optional<FileStatus> status;
    try {
        // On some systems asking for a name's status takes memory of its own.
        status = files_.status(logPath_);
    } catch (...) {
        update.change = failed(update, 0);
        return update;
    }
    if (!status) {
        update.change = LogChange::Missing;
    } else if (resume_.identity && status->identity && *status->identity != *resume_.identity) {
        update.change = LogChange::Replaced;
    } else if (status->size < resume_.readTo) {
        update.change = LogChange::Shrank;
    } else if (status->size > resume_.readTo) {
        unread_ = status->size - resume_.readTo;
        update.change = readOn(table, status->size, readNew, progress, update);
    } else if (status->written && resume_.written && *status->written != *resume_.written) {
        // Written without growing: in place, or cut and written again to the same size. The
        // bytes held from the reading tell which; a mere touch changes nothing.
        update.change = readOn(table, status->size, readNew, progress, update);
    }
    if (status && status->size <= resume_.readTo) unread_ = 0;
    // The time was asked before any reading, so a write during this look shows at the next.
    if (update.change == LogChange::None || update.change == LogChange::Grew)
        resume_.written = status->written;
    return update;
}

FollowUpdate LogFollower::readRest(LogTable& table) {
    FollowUpdate update = startUpdate(table);
    if (update.change == LogChange::Corrupted) return update;
    std::optional<BinaryFile> log;
    try {
        log.emplace(table.log());
        if (!log->isOpen() || (resume_.identity && log->identity() != resume_.identity)) {
            update.change = LogChange::None;
            return update;
        }
        const std::uint64_t before = resume_.readTo;
        update.lastRowChanged = continueRecords(*log, table, resume_);
        table.keepLastRow();
        update.change = resume_.readTo > before || table.rowCount() > update.firstNewRow
                            ? LogChange::Grew
                            : LogChange::None;
    } catch (...) {
        update.change = failed(update, log ? log->position() : 0);
    }
    return update;
}

LogChange LogFollower::compareHeldBytes(BinaryFile& log) const {
    const std::optional<FileIdentity> identity = log.identity();
    if (resume_.identity && identity && *identity != *resume_.identity) return LogChange::Replaced;
    std::vector<std::uint8_t> bytes(resume_.header.size());
    bytes.resize(log.readUnbuffered(bytes.data(), bytes.size()));
    if (bytes != resume_.header) return LogChange::Rewritten;
    const std::size_t count = resume_.lastBytes.size();
    if (count == 0) return LogChange::None;
    bytes.resize(count);
    if (!log.startAt(resume_.readTo - count) || log.readUnbuffered(bytes.data(), count) != count ||
        bytes != resume_.lastBytes)
        return LogChange::Rewritten;
    return LogChange::None;
}

LogChange LogFollower::readOn(LogTable& table, std::uint64_t size, bool readNew,
                              const Progress& progress, FollowUpdate& update) {
    std::optional<BinaryFile> log;
    try {
        log.emplace(logPath_, files_);
        if (!log->isOpen()) return LogChange::Missing;
        if (const LogChange change = compareHeldBytes(*log); change != LogChange::None)
            return change;
        if (size == resume_.readTo || !readNew) return LogChange::None;
        if (progress) {
            log->onRefill([&](std::uint64_t position) { return progress(position, size); });
        }
        if (size < resume_.resumeAt) {
            // A log that is still writing its header: no item yet.
            resume_.readTo = size;
            return LogChange::Grew;
        }
        update.lastRowChanged = continueRecords(*log, table, resume_);
        // What the next look finds may no longer hold the last row, which a writer still wants.
        table.keepLastRow();
        unread_ = size > resume_.readTo ? size - resume_.readTo : 0;
        return LogChange::Grew;
    } catch (...) {
        return failed(update, log ? log->position() : 0);
    }
}

LogChange LogFollower::failed(FollowUpdate& update, std::uint64_t position) {
    // Where a look's failures end: like the load's, it keeps why and where, where being as far
    // as the reading of the log has come over every look, and the rows read before the failure
    // stay in the table.
    failureRoom_.release();
    failure_ =
        failureDiagnostic(std::current_exception(), logPath_, std::max(resume_.readTo, position));
    update.diagnostic = failure_;
    return LogChange::Corrupted;
}

} // namespace quillet
