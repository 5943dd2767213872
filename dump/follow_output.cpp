#include "dump/follow_output.h"

#include "dump/output_reader.h"
#include "export/output_buffer.h"
#include "load/log_follower.h"
#include "table/log_table.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iostream>

namespace quillet {

namespace {

using Clock = std::chrono::steady_clock;

/// How often the log is looked at: often enough to keep up with a fast writer, while a look at
/// a log that did not change is one question to the system.
constexpr auto kLookEvery = std::chrono::milliseconds(200);
/// A last row is complete when its log has not grown for this long.
constexpr auto kQuietForComplete = std::chrono::seconds(2);

/// Why following ended, for standard error and the JSON Lines outcome.
const char* changeReason(LogChange change) {
    switch (change) {
    case LogChange::Shrank:
        return "the log shrank";
    case LogChange::Replaced:
        return "the log was replaced by another file";
    case LogChange::Rewritten:
        return "the log was written anew";
    default:
        return "the log changed";
    }
}

/// The rows written so far, and how the next ones are written.
class FollowWriter {
public:
    FollowWriter(const LogTable& table, const FollowSettings& settings, FileSink& sink,
                 void (*writeFailed)(int))
        : table_(table), settings_(settings), sink_(sink), writeFailed_(writeFailed), out_(sink),
          stream_(table, out_, settings.format, settings.encoding) {
        if (settings.filter) filter_.emplace(table, *settings.filter);
        if (settings.byteOrderMark) out_.append("\xEF\xBB\xBF");
        stream_.writeColumns();
        columns_ = table.columnCount();
        flush();
    }

    /// Row `row`, written before, gained fields: it is written again once complete.
    void rowChanged(int row) {
        if (row >= 0 && row < written_) rewrite_ = true;
    }

    /// Writes the rows before `complete` not written yet, and the last one written again if it
    /// changed and is complete now.
    void writeUpTo(int complete) {
        if (complete <= written_ && !(rewrite_ && written_ - 1 < complete)) return;
        if (table_.columnCount() > columns_) newColumns();
        if (rewrite_ && written_ - 1 < complete) {
            writeIfShown(written_ - 1);
            rewrite_ = false;
        }
        for (; written_ < complete; ++written_)
            writeIfShown(written_);
        flush();
    }

    /// The first row that can still be written or written again: the rows before it were
    /// written for good, and only the table's last row gains fields.
    [[nodiscard]] int firstRowStillWanted() const {
        return std::min(written_, std::max(0, table_.rowCount() - 1));
    }

    /// Ends JSON Lines with what ended the following.
    void end(std::string_view outcome, std::string_view message) {
        if (settings_.format == StreamFormat::JsonLines) {
            stream_.writeOutcome(outcome, message);
            flush();
        }
    }

private:
    void writeIfShown(int row) {
        if (filter_ && !filter_->passes(row)) return;
        stream_.writeRow(row);
    }

    /// Columns that appeared after the first line: JSON Lines says so in a line of its own,
    /// CSV writes them as further cells from here on and says so once.
    void newColumns() {
        if (settings_.format == StreamFormat::JsonLines) {
            stream_.writeColumns();
        } else if (!toldOfColumns_) {
            std::cerr << "quillet-dump: the log gained columns after the first line; from row "
                      << written_ + 1 << " on, rows have cells for them after the others\n";
            toldOfColumns_ = true;
        }
        columns_ = table_.columnCount();
    }

    void flush() {
        out_.flush();
        if (!sink_.finish()) writeFailed_(sink_.error());
    }

    const LogTable& table_;
    const FollowSettings& settings_;
    FileSink& sink_;
    void (*writeFailed_)(int);
    OutputBuffer out_;
    RowStream stream_;
    std::optional<RowFilter> filter_;
    int written_ = 0;      ///< rows before this were written
    bool rewrite_ = false; ///< the last row written gained fields since
    int columns_ = 0;      ///< the columns the output has told of
    bool toldOfColumns_ = false;
};

} // namespace

int followLog(LogTable& table, const LoadResult& loaded, const FollowSettings& settings,
              std::FILE* output, void (*writeFailed)(int error), FileLayer& files) {
    FileSink sink(output);
    FollowWriter writer(table, settings, sink, writeFailed);
    LogFollower follower(loaded.logFileName, loaded.resume.value_or(ResumePoint{}), files);
    // The last row is written when following ends, perhaps after its log was cut short.
    table.keepLastRow();
    Clock::time_point grew = Clock::now();
    for (;;) {
        // Every row but the last is complete; the last one once the log is quiet, unless a filter
        // judges it: the fields it may still gain could change the verdict.
        const bool quiet = !settings.filter && Clock::now() - grew >= kQuietForComplete;
        writer.writeUpTo(quiet ? table.rowCount() : std::max(0, table.rowCount() - 1));
        // However long it follows, it holds no more than the rows it may still write.
        table.forgetRowsBefore(writer.firstRowStillWanted());
        // A reader that went away is noticed while the log is quiet, not only at the next row.
        if (readerLeftWithin(output, kLookEvery)) writeFailed(EPIPE);
        FollowUpdate update = follower.check(table);
        if (update.change == LogChange::Missing || update.change == LogChange::Replaced) {
            // Renamed away or deleted, as log rotation does: what the device wrote into the file
            // since the last look is still in it, and the table holds it open.
            const FollowUpdate rest = follower.readRest(table);
            if (rest.change == LogChange::Corrupted) {
                update = rest;
            } else if (rest.change == LogChange::Grew) {
                grew = Clock::now();
                if (rest.lastRowChanged) writer.rowChanged(rest.firstNewRow - 1);
            }
        }
        switch (update.change) {
        case LogChange::None:
        case LogChange::Missing: // perhaps being made again: that shows as replaced
            break;
        case LogChange::Grew:
            grew = Clock::now();
            if (update.lastRowChanged) writer.rowChanged(update.firstNewRow - 1);
            break;
        case LogChange::Shrank:
        case LogChange::Replaced:
        case LogChange::Rewritten:
            // The log read so far will not gain its last row's fields any more.
            writer.writeUpTo(table.rowCount());
            writer.end("log changed", changeReason(update.change));
            std::cerr << "quillet-dump: " << visibleName(loaded.logFileName) << ": "
                      << changeReason(update.change) << "; stopped following it\n";
            return 1;
        case LogChange::Corrupted:
            // The rows read before the fault are as a load would leave them; the last row before
            // this look may have gained fields before it, if there is one.
            writer.rowChanged(update.firstNewRow - 1);
            writer.writeUpTo(table.rowCount());
            writer.end(outcomeName(LoadOutcome::Corrupted), kCorruptedMessage);
            std::cerr << kCorruptedMessage << '\n' << visibleName(update.diagnostic.text()) << '\n';
            return 1;
        }
    }
}

} // namespace quillet
