#include "failing_files.h"
#include "io/binary_file.h"
#include "load/log_follower.h"
#include "load_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillet {
/// As the load's tests print a diagnostic: its text.
void PrintTo(const LoadDiagnostic& diagnostic, std::ostream* out);
} // namespace quillet

namespace quillet::test {
namespace {

/// What a table shows: captions, widths and rows.
struct Shown {
    Texts captions;
    std::vector<int> widths;
    Rows rows;
    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown shown(const LogTable& table) {
    return {columnCaptions(table), columnWidths(table), rowTexts(table)};
}

void appendTo(const std::string& path, const Bytes& bytes, std::size_t from, std::size_t to) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data() + from),
              static_cast<std::streamsize>(to - from));
    if (!out) throw std::runtime_error("cannot append to " + path);
}

Bytes prefix(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

/// A log of random items: runs of record markers, fillers, and fields of known and new tags, of
/// no bytes and of many, after a header that may be longer than its version bytes.
struct RandomLog {
    DefinitionSettings settings;
    Bytes bytes;
};

RandomLog randomLog(std::mt19937& random) {
    const auto pick = [&](int below) { return static_cast<int>(random() % below); };
    RandomLog made;
    const int markers[] = {0xFF, 0x00, 0x7E};
    made.settings.marker = markers[pick(3)];
    made.settings.headerLength = pick(2) == 0 ? 2 : 5;
    made.settings.captions = {"Name (s01)", "Count (n02)", "Dump (n03)"};
    LogBytes log = afterHeader();
    for (int at = 2; at < made.settings.headerLength; ++at)
        log.raw({pick(256)});
    log.raw({made.settings.marker});
    const int tags[] = {0x01, 0x02, 0x03, 0x41, 0x42};
    for (int item = 0; item < 30; ++item) {
        const int kind = pick(20);
        if (kind < 3) {
            for (int run = pick(3); run >= 0; --run) // a run of empty records
                log.raw({made.settings.marker});
        } else if (kind < 5 && made.settings.marker != 0) {
            log.raw({0x00});
        } else {
            int tag = tags[pick(5)];
            if (tag == made.settings.marker) tag = 0x01;
            const int length = pick(12) == 0 ? 0 : pick(4) == 0 ? 1 + pick(40) : 1 + pick(6);
            Bytes data;
            for (int i = 0; i < length; ++i)
                data.push_back(static_cast<std::uint8_t>(tag == 0x01 ? 'a' + pick(26) : pick(256)));
            log.field(tag, data);
        }
    }
    made.bytes = log.bytes();
    return made;
}

/// Loads and follows logs in a temporary directory: the log under test is events.log, one-shot
/// loads of other bytes go to whole.log.
class LogFollowing : public LoadTest {
protected:
    /// What one load of `bytes` shows.
    Shown loadedAtOnce(const Bytes& bytes, const DefinitionSettings& settings) {
        const std::string logPath = dir.write("whole.log", bytes);
        LogTable whole;
        RecordingHost quiet;
        const LoadResult result =
            runLoad(dir.write("whole.def", definitionText(logPath, settings.headerLength,
                                                          settings.version1, settings.version2,
                                                          settings.marker, settings.captions)),
                    whole, quiet);
        EXPECT_EQ(result.outcome, LoadOutcome::Filled);
        return shown(whole);
    }

    /// Loads `bytes` as events.log and makes a follower from where the load ended.
    LogFollower loadAndFollow(const Bytes& bytes, const DefinitionSettings& settings = {},
                              FileLayer& files = systemFiles()) {
        reset();
        const LoadResult result = load(LogBytes().raw(bytes), settings);
        EXPECT_EQ(result.outcome, LoadOutcome::Filled);
        EXPECT_TRUE(result.resume);
        return LogFollower(logPath(), result.resume.value_or(ResumePoint{}), files);
    }

    [[nodiscard]] std::string logPath() const { return dir.file("events.log"); }
};

TEST_F(LogFollowing, ALogCutAnywhereAndCompletedInPiecesEndsAsOneLoadOfTheWhole) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
        std::mt19937 random(seed);
        const RandomLog log = randomLog(random);
        const Bytes& bytes = log.bytes;
        // What one load shows of every prefix: what following must show after each piece.
        std::vector<Shown> atOnce;
        for (std::size_t size = 0; size <= bytes.size(); ++size)
            atOnce.push_back(size < 2 ? Shown{} : loadedAtOnce(prefix(bytes, size), log.settings));

        // Every cut after the version bytes: inside the header, a marker run, a tag, a length,
        // a field's data.
        for (std::size_t cut = 2; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", cut at " + std::to_string(cut) +
                         " of " + std::to_string(bytes.size()));
            LogFollower follower = loadAndFollow(prefix(bytes, cut), log.settings);
            ASSERT_EQ(shown(table), atOnce[cut]);
            std::size_t written = cut;
            while (written < bytes.size()) {
                // Mostly a few bytes, so that every kind of item is cut again on the way.
                const std::size_t piece = random() % 3 == 0 ? 1 + random() % 3 : 1 + random() % 24;
                const std::size_t next = std::min(bytes.size(), written + piece);
                appendTo(logPath(), bytes, written, next);
                const Rows before = rowTexts(table);
                const int columnsBefore = table.columnCount();
                const FollowUpdate update = follower.check(table);
                ASSERT_EQ(update.change, LogChange::Grew) << "after " << next;
                ASSERT_EQ(shown(table), atOnce[next]) << "after " << next;
                EXPECT_EQ(update.firstNewRow, static_cast<int>(before.size()));
                EXPECT_EQ(update.firstNewColumn, columnsBefore);
                if (!before.empty()) {
                    // Cells of the row that was last arrive with the new bytes; new columns
                    // alone give it empty cells, which is no change.
                    Texts was = before.back();
                    const Texts last = rowTexts(table)[before.size() - 1];
                    was.resize(last.size());
                    if (last != was) {
                        EXPECT_TRUE(update.lastRowChanged);
                    }
                    if (!update.lastRowChanged) {
                        EXPECT_EQ(last, was);
                    }
                }
                written = next;
            }
            EXPECT_EQ(follower.check(table).change, LogChange::None);
            EXPECT_EQ(follower.resumePoint().readTo, bytes.size());
        }
    }
}

/// The system's files, counting what a follower asks of them.
class CountingFiles : public FileLayer {
public:
    std::unique_ptr<InputFile> openForReading(const std::string& path) override {
        ++opens;
        auto file = systemFiles().openForReading(path);
        if (file == nullptr) return nullptr;
        return std::make_unique<Counted>(std::move(file), bytesRead);
    }
    std::optional<FileStatus> status(const std::string& path) override {
        ++statuses;
        return systemFiles().status(path);
    }

    int opens = 0;
    int statuses = 0;
    std::uint64_t bytesRead = 0;

private:
    class Counted : public InputFile {
    public:
        Counted(std::unique_ptr<InputFile> file, std::uint64_t& bytesRead)
            : file_(std::move(file)), bytesRead_(bytesRead) {}
        ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
            const ReadCount count = file_->read(buffer, capacity);
            bytesRead_ += count.bytes;
            return count;
        }
        std::optional<std::uint64_t> size() override { return file_->size(); }
        std::optional<FileIdentity> identity() override { return file_->identity(); }
        std::optional<std::int64_t> written() override { return file_->written(); }
        bool seek(std::uint64_t offset) override { return file_->seek(offset); }
        ReadCount readAt(std::uint64_t offset, std::uint8_t* buffer,
                         std::size_t capacity) override {
            const ReadCount count = file_->readAt(offset, buffer, capacity);
            bytesRead_ += count.bytes;
            return count;
        }

    private:
        std::unique_ptr<InputFile> file_;
        std::uint64_t& bytesRead_;
    };
};

TEST_F(LogFollowing, ALookReadsNothingWhileTheLogIsUnchangedAndOnlyTheNewBytesWhenItGrew) {
    LogBytes log = afterHeader();
    for (int row = 0; row < 20000; ++row) // a log of 200 KB
        log.raw({0xFF}).text(0x01, "reading");
    CountingFiles files;
    LogFollower follower = loadAndFollow(log.bytes(), {.captions = {"Name (s01)"}}, files);
    for (int look = 0; look < 3; ++look) {
        EXPECT_EQ(follower.check(table).change, LogChange::None);
    }
    EXPECT_EQ(files.opens, 0) << "an unchanged log is not opened";
    EXPECT_EQ(files.bytesRead, 0u);
    EXPECT_EQ(files.statuses, 3);

    const Bytes more = LogBytes().raw({0xFF}).text(0x01, "new").bytes();
    appendTo(logPath(), more, 0, more.size());
    const FollowUpdate update = follower.check(table);
    EXPECT_EQ(update.change, LogChange::Grew);
    EXPECT_EQ(update.firstNewRow, 20000);
    EXPECT_FALSE(update.lastRowChanged);
    EXPECT_EQ(table.rowCount(), 20001);
    EXPECT_EQ(table.cellText(20000, 1), "new");
    EXPECT_EQ(files.opens, 1);
    // The header and the last bytes read before, to see that the log is the same, the new
    // bytes, and the last bytes again to hold for the next look.
    EXPECT_EQ(files.bytesRead, 2 + 2 * ResumePoint::kHeldLastBytes + more.size());
}

TEST_F(LogFollowing, ALogWrittenWithoutGrowingIsComparedAndATouchChangesNothing) {
    const Bytes start = afterHeader().raw({0xFF}).text(0x01, "first").bytes();
    CountingFiles files;
    LogFollower follower = loadAndFollow(start, {.captions = {"Name (s01)"}}, files);
    const Shown before = shown(table);
    const auto touch = [&] {
        std::filesystem::last_write_time(logPath(), std::filesystem::last_write_time(logPath()) +
                                                        std::chrono::seconds(1));
    };
    touch();
    EXPECT_EQ(follower.check(table).change, LogChange::None) << "the same bytes, written again";
    EXPECT_EQ(files.opens, 1);
    EXPECT_EQ(follower.check(table).change, LogChange::None);
    EXPECT_EQ(files.opens, 1) << "the new time is the one compared from now on";
    EXPECT_EQ(shown(table), before);

    const Bytes more = LogBytes().raw({0xFF}).text(0x01, "second").bytes();
    appendTo(logPath(), more, 0, more.size());
    EXPECT_EQ(follower.check(table).change, LogChange::Grew);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.cellText(1, 1), "second");
}

TEST_F(LogFollowing, TellsALogThatWasCutReplacedOrWrittenAnewOrThatBreaksItsFormat) {
    const Bytes start = afterHeader().raw({0xFF}).text(0x01, "first").bytes();
    const Bytes grown = LogBytes().raw(start).raw({0xFF}).text(0x01, "second").bytes();
    enum class Step {
        Shrink,
        Replace,
        Remove,
        RewriteHeader,
        RewriteInPlace,
        RewriteLonger,
        FieldBeforeRecord,
        FailRead
    };
    struct Case {
        const char* name;
        Step step;
        LogChange change;
        std::optional<std::uint64_t> diagnosticByte{};
    };
    const Case cases[] = {
        {"a log cut shorter", Step::Shrink, LogChange::Shrank},
        {"another file under the name", Step::Replace, LogChange::Replaced},
        {"no file under the name", Step::Remove, LogChange::Missing},
        {"the same file written anew", Step::RewriteHeader, LogChange::Rewritten},
        {"written anew in place, to the same size", Step::RewriteInPlace, LogChange::Rewritten},
        {"cut and written again past its old size, with the same header", Step::RewriteLonger,
         LogChange::Rewritten},
        {"a field with no record to go to", Step::FieldBeforeRecord, LogChange::Corrupted, 2},
        {"new bytes the system cannot read", Step::FailRead, LogChange::Corrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingFiles files;
        const bool noRecords = c.step == Step::FieldBeforeRecord;
        LogFollower follower = loadAndFollow(noRecords ? afterHeader().bytes() : start,
                                             {.captions = {"Name (s01)"}}, files);
        const Shown before = shown(table);
        switch (c.step) {
        case Step::Shrink:
            dir.write("events.log", prefix(start, start.size() - 1));
            break;
        case Step::Replace:
            // Made beside it and moved to its name once it was moved away (Windows lets no file
            // be moved onto one that is open, and the table holds the log open).
            dir.write("other.log", grown);
            std::filesystem::rename(logPath(), dir.file("moved.log"));
            std::filesystem::rename(dir.file("other.log"), logPath());
            break;
        case Step::Remove:
            std::filesystem::remove(logPath());
            break;
        case Step::RewriteHeader: {
            Bytes rewritten = grown;
            rewritten[1] = 7;
            std::ofstream(logPath(), std::ios::binary | std::ios::in | std::ios::out)
                .write(reinterpret_cast<const char*>(rewritten.data()),
                       static_cast<std::streamsize>(rewritten.size()));
            break;
        }
        case Step::RewriteInPlace: {
            Bytes rewritten = start;
            rewritten.back() = 'X';
            const auto time = std::filesystem::last_write_time(logPath());
            std::ofstream(logPath(), std::ios::binary | std::ios::in | std::ios::out)
                .write(reinterpret_cast<const char*>(rewritten.data()),
                       static_cast<std::streamsize>(rewritten.size()));
            // Two writes within the system clock's step would keep the time: the test's own.
            std::filesystem::last_write_time(logPath(), time + std::chrono::seconds(1));
            break;
        }
        case Step::RewriteLonger:
            dir.write("events.log", afterHeader()
                                        .raw({0xFF})
                                        .text(0x01, "other")
                                        .raw({0xFF})
                                        .text(0x01, "second")
                                        .bytes());
            break;
        case Step::FieldBeforeRecord: {
            const Bytes field = LogBytes().text(0x01, "stray").bytes();
            appendTo(logPath(), field, 0, field.size());
            break;
        }
        case Step::FailRead:
            appendTo(logPath(), grown, start.size(), grown.size());
            files.failReadsAfter(logPath(), 2);
            break;
        }
        const FollowUpdate update = follower.check(table);
#ifdef _WIN32
        // On Windows a file deleted while the table holds it open keeps its name until the
        // table lets it go; under wine it even opens, unchanged. Either way nothing is read.
        if (c.step == Step::Remove && update.change == LogChange::None) {
            EXPECT_EQ(shown(table), before);
            continue;
        }
#endif
        EXPECT_EQ(update.change, c.change);
        EXPECT_EQ(shown(table), before) << "the table stays as it was";
        if (c.change == LogChange::Corrupted) {
            EXPECT_NE(update.diagnostic.kind, FailureKind::None);
            EXPECT_EQ(update.diagnostic.file, logPath());
            if (c.diagnosticByte) {
                EXPECT_EQ(update.diagnostic.byte, c.diagnosticByte);
            }
            // Once broken, it stays broken, and says why again.
            appendTo(logPath(), grown, 0, grown.size());
            const FollowUpdate again = follower.check(table);
            EXPECT_EQ(again.change, LogChange::Corrupted);
            EXPECT_EQ(again.diagnostic, update.diagnostic);
            EXPECT_EQ(shown(table), before);
        }
    }
}

/// A failure of the reading says why and where the same way whether the load or a look at the
/// followed log met it: one rule over both.
#ifndef _WIN32
// Windows lets no one rename or delete a file that a stream of this library holds open (it does
// not share deletion), so there a device's log cannot go away under it this way.
TEST_F(LogFollowing, TheLastRowsOfALogRenamedAwayOrDeletedAreReadFromTheFileStillOpen) {
    // As log rotation does: renamed, and a new log made under its name; or deleted. The device
    // may still write a few records into the old file, which the table holds open.
    const auto records = [](int first, int count) {
        LogBytes log;
        for (int row = first; row < first + count; ++row) {
            std::string name = "r"; // appended: GCC 12 warns of "r" + to_string falsely
            name += std::to_string(row);
            log.raw({0xFF}).text(0x01, name);
        }
        return log.bytes();
    };
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "renamed away");
        Bytes start = afterHeader().bytes();
        const Bytes first = records(1, 3);
        start.insert(start.end(), first.begin(), first.end());
        LogFollower follower = loadAndFollow(start, {.captions = {"Name (s01)"}});
        {
            // Opened before it goes away, as the device holds it.
            std::ofstream device(logPath(), std::ios::binary | std::ios::app);
            const Bytes more = records(4, 2);
            device.write(reinterpret_cast<const char*>(more.data()),
                         static_cast<std::streamsize>(more.size()));
            device.flush();
            if (deleted) {
                std::filesystem::remove(logPath());
            } else {
                std::filesystem::rename(logPath(), dir.file("events.log.1"));
                dir.write("events.log", afterHeader().bytes());
            }
            const Bytes last = records(6, 1);
            device.write(reinterpret_cast<const char*>(last.data()),
                         static_cast<std::streamsize>(last.size()));
        }
        EXPECT_EQ(follower.check(table).change, deleted ? LogChange::Missing : LogChange::Replaced);
        EXPECT_EQ(table.rowCount(), 3) << "the look read nothing of another file";
        const FollowUpdate rest = follower.readRest(table);
        EXPECT_EQ(rest.change, LogChange::Grew);
        EXPECT_EQ(rest.firstNewRow, 3);
        EXPECT_EQ(
            rowTexts(table),
            (Rows{{"1", "r1"}, {"2", "r2"}, {"3", "r3"}, {"4", "r4"}, {"5", "r5"}, {"6", "r6"}}));
        EXPECT_EQ(follower.readRest(table).change, LogChange::None) << "read to its end once";
        std::filesystem::remove(dir.file("events.log.1"));
    }
}

#endif

TEST_F(LogFollowing, TheLoadAndTheFollowerTellAFailureAlike) {
    const Bytes start = afterHeader().raw({0xFF}).text(0x01, "first").bytes();
    const Bytes grown = LogBytes().raw(start).raw({0xFF}).text(0x01, "second").bytes();
    // Within the bytes the log grew by: the follower reads there, the load on its way through.
    const std::uint64_t reached = start.size() + 2;
    struct Case {
        const char* name;
        std::exception_ptr failure;
        FailureKind kind;
        std::uint64_t byte;
        std::string reason;
    };
    const Case cases[] = {
        {"the memory ran out", std::make_exception_ptr(std::bad_alloc()), FailureKind::OutOfMemory,
         reached, "the memory ran out"},
        {"a limit of the table", std::make_exception_ptr(std::length_error("too many rows")),
         FailureKind::Other, reached, "too many rows"},
        {"a read the system refused, at its own byte",
         std::make_exception_ptr(LogReadError(reached - 1, "read error")),
         FailureKind::UnreadableLog, reached - 1, "read error"},
        {"the log's format, at its own byte",
         std::make_exception_ptr(LogFormatError(reached - 1, "field before the first record")),
         FailureKind::MalformedLog, reached - 1, "field before the first record"},
        {"no exception the program knows", std::make_exception_ptr(42), FailureKind::Other, reached,
         "an unknown failure"},
    };
    const DefinitionSettings settings{.captions = {"Name (s01)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadDiagnostic expected{c.kind, logPath(), 0, c.byte, c.reason};

        FailingFiles files;
        files.throwFromReadsAfter(logPath(), reached, c.failure);
        reset();
        dir.write("events.log", grown);
        const LoadResult loaded = runLoad(
            dir.write("test.def", definitionText(logPath(), 2, 1, 0, 0xFF, settings.captions)),
            table, host, files);
        EXPECT_EQ(loaded.outcome, LoadOutcome::Corrupted);
        EXPECT_EQ(loaded.diagnostic, expected) << "the load";

        LogFollower follower = loadAndFollow(start, settings, files);
        appendTo(logPath(), grown, start.size(), grown.size());
        const FollowUpdate update = follower.check(table);
        EXPECT_EQ(update.change, LogChange::Corrupted);
        EXPECT_EQ(update.diagnostic, expected) << "the follower";
    }

    // Before it reads on, a look reads the bytes it holds again: a failure there lies where the
    // reading had come to, not at the start of the log.
    FailingFiles files;
    LogFollower follower = loadAndFollow(start, settings, files);
    appendTo(logPath(), grown, start.size(), grown.size());
    files.throwFromReadsAfter(logPath(), 0, std::make_exception_ptr(std::bad_alloc()));
    EXPECT_EQ(follower.check(table).diagnostic,
              (LoadDiagnostic{FailureKind::OutOfMemory, logPath(), 0, start.size(),
                              "the memory ran out"}));
}

} // namespace
} // namespace quillet::test
