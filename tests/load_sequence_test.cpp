/*
 * Runs whole loads on real files in a temporary directory and checks the outcome, the table's rows
 * and columns, and what the host was told. Most cases build a log from bytes and a definition from
 * text, call `runLoad`, then compare the three. A host that can stop the load at a chosen report
 * drives the tests of progress and partial tables. The later tests pin down the failure texts and
 * the small helpers that format them. Cases sharing one fixture must call `reset` in between, or
 * rows and calls of the previous case would be compared too.
 */
#include "load_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace quillet::test {
namespace {

// The name starts after the last slash, backslash or colon, whatever the platform, and only its
// last extension is replaced: `x.tar.gz` gives `x.tar.def`. A dot in a directory does not count,
// so `dir.d/prog` gives `prog.def`. In `.hidden` the leading dot already starts the extension,
// which leaves just `.def`.
TEST(DefinitionFileName, KeepsTheFileNameAndReplacesItsExtension) {
    struct Case {
        const char* executable;
        const char* definition;
    };
    const Case cases[] = {
        {"C:\\Tools\\Quillet.exe", "Quillet.def"},
        {"/usr/bin/quillet", "quillet.def"},
        {"a:b", "b.def"},
        {"dir.d/prog", "prog.def"},
        {"C:\\dir.d\\prog", "prog.def"},
        {"x.tar.gz", "x.tar.def"},
        {".hidden", ".def"},
        {"Other", "Other.def"},
        {"Other.exe", "Other.def"},
        {"./build/tools/quillet-dump", "quillet-dump.def"},
        {"/mixed\\sep:arated/name.bin", "name.def"},
        {"name.", "name.def"},
    };
    for (const auto& c : cases) {
        // Names the failing input in the test output, since the loop's expectations share one
        // source line.
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(definitionFileName(c.executable), c.definition);
    }
}

using LoadSequence = LoadTest;

TEST_F(LoadSequence, FillsTheTableWithoutAWord) {
    // After the header 01 00, FF opens a record and field 01 holds AB. The caption's `s01` ties
    // the column to that field, and the expected row begins with its number, 1, under the `#`
    // column.
    const auto log = afterHeader().raw({0xFF}).text(0x01, "AB");
    const auto result = load(log, {.captions = {"Name (s01)"}});
    EXPECT_EQ(result.outcome, LoadOutcome::Filled);
    EXPECT_EQ(result.logFileName, dir.file("events.log"));
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "AB"}}));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(LoadSequence, EndsQuietlyWithoutADefinitionFile) {
    // A directory with the definition's name must count as no definition at all, not as a file
    // that fails to read.
    std::filesystem::create_directory(dir.path() / "folder.def");
    for (const auto& path : {dir.file("missing.def"), dir.file("folder.def")}) {
        SCOPED_TRACE(path);
        reset();
        const auto result = runLoad(path, table, host);
        EXPECT_EQ(result.outcome, LoadOutcome::NoDefinition);
        EXPECT_EQ(result.logFileName, "");
        // The table has its `#` column even when no definition was found.
        EXPECT_EQ(columnCaptions(table), Texts{"#"});
        EXPECT_EQ(table.rowCount(), 0);
        EXPECT_TRUE(host.calls.empty());
    }
}

// The columns come from the definition before the log is opened, so they are there although no log
// is. A missing file, a directory and an empty name all end the same way, without a message.
TEST_F(LoadSequence, EndsQuietlyWithTheDefinitionsColumnsWithoutALog) {
    std::filesystem::create_directory(dir.path() / "folder.log");
    for (const auto& logName : {dir.file("missing.log"), dir.file("folder.log"), std::string()}) {
        SCOPED_TRACE(logName);
        reset();
        const auto result =
            loadDefinition(definitionText(logName, 2, 1, 0, 0xFF, {"Name (s01)", "Count"}));
        EXPECT_EQ(result.outcome, LoadOutcome::NoLog);
        // The name is reported even though nothing could be read from it.
        EXPECT_EQ(result.logFileName, logName);
        EXPECT_EQ(columnCaptions(table), (Texts{"#", "Name (s01)", "Count"}));
        EXPECT_EQ(table.rowCount(), 0);
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST_F(LoadSequence, AMalformedDefinitionAddsNoColumnAndReadsNoLog) {
    // A log that would fill rows, so a load that read it anyway would show.
    const std::string logPath =
        dir.write("events.log", afterHeader().raw({0xFF}).text(0x01, "AB").bytes());
    // In order: a word for the header length, no final line feed, a caption of 255 characters, a
    // zero byte, a header length of 1 and a missing marker line. Where a good caption precedes the
    // bad line, it must not become a column either. The explicit length 4 keeps the text after the
    // zero byte, where a plain literal would end.
    const std::string cases[] = {
        logPath + "\nsixteen\n1\n0\n255\nName (s01)\n",
        logPath + "\n2\n1\n0\n255\nName (s01)\nLast without line feed",
        logPath + "\n2\n1\n0\n255\nName (s01)\n" + std::string(255, 'c') + "\n",
        logPath + "\n2\n1\n0\n255\nName (s01)\n" + std::string("A\0B\n", 4),
        logPath + "\n1\n1\n0\n255\nName (s01)\n",
        logPath + "\n2\n1\n0\n",
    };
    for (const auto& definition : cases) {
        // Drops the temporary path, so the trace shows just the part that differs between cases.
        SCOPED_TRACE(definition.substr(logPath.size()));
        reset();
        const auto result = loadDefinition(definition);
        EXPECT_EQ(result.outcome, LoadOutcome::Corrupted);
        EXPECT_EQ(columnCaptions(table), Texts{"#"});
        EXPECT_EQ(table.rowCount(), 0);
        EXPECT_EQ(host.calls, messageAndEnd(".DEF or .LOG corrupted"));
    }
}

TEST_F(LoadSequence, AnyFailureKeepsWhatTheTableHoldsSoFar) {
    // Running out of rows is not a malformed file, but it ends the load the same way.
    table.setLimits(2, 100);
    // Three records against a limit of two rows: the third marker ends the load, and rows 1 and 2
    // stay in the table beside the error message.
    const auto log =
        afterHeader().raw({0xFF}).field(0x01, {1}).raw({0xFF}).field(0x01, {2}).raw({0xFF}).field(
            0x01, {3});
    const auto result = load(log, {.captions = {"A (n01)"}});
    EXPECT_EQ(result.outcome, LoadOutcome::Corrupted);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "1"}, {"2", "2"}}));
    EXPECT_EQ(host.calls, messageAndEnd(".DEF or .LOG corrupted"));
}

// The definition lies in `elsewhere` and the log in its parent, which is made the current
// directory. Looking next to the definition would find no log and give `NoLog`.
TEST_F(LoadSequence, ResolvesARelativeLogNameAgainstTheCurrentDirectory) {
    std::filesystem::create_directory(dir.path() / "elsewhere");
    dir.write("events.log", afterHeader().raw({0xFF}).field(0x01, {7}).bytes());
    const std::string definition =
        dir.write("elsewhere/test.def", definitionText("events.log", 2, 1, 0, 0xFF, {}));
    const ScopedCurrentDirectory inside(dir.path());
    const auto result = runLoad(definition, table, host);
    EXPECT_EQ(result.outcome, LoadOutcome::Filled);
    // The result keeps the name as the definition wrote it, not a resolved path.
    EXPECT_EQ(result.logFileName, "events.log");
    // The definition has no captions, yet the value of field 01 still shows in the row.
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "7"}}));
}

} // namespace
} // namespace quillet::test

namespace quillet::test {
namespace {

/// Hears the load's progress and stops it once it has heard `stopAfter` reports.
class ProgressHost : public RecordingHost {
public:
    explicit ProgressHost(std::size_t stopAfter) : stopAfter_(stopAfter) {}
    // Records the report before deciding, so the report that stops the load is in `heard` too.
    // With `stopAfter` 2 the first call compares 1 < 2 and goes on, the second 2 < 2 and stops.
    bool continueLoad(const LoadProgress& progress) override {
        heard.push_back({std::string(progress.logFileName), progress.bytesRead, progress.logSize,
                         progress.rows});
        return heard.size() < stopAfter_;
    }
    // A copy of a progress report that owns its file name, so it can be examined after the load
    // has returned.
    struct Heard {
        std::string logFileName;
        std::uint64_t bytesRead;
        std::optional<std::uint64_t> logSize;
        int rows;
    };
    std::vector<Heard> heard;

private:
    std::size_t stopAfter_;
};

TEST_F(LoadSequence, ReportsProgressPieceByPieceAndStopsWhereTheHostSays) {
    // Several read buffers' worth of rows, 16 bytes each.
    constexpr int kRows = 100000;
    LogBytes log = afterHeader();
    for (int row = 0; row < kRows; ++row)
        log.raw({0xFF}).text(0x01, "sensor reading");
    const std::string logPath = dir.write("events.log", log.bytes());
    const std::string definition =
        dir.write("test.def", definitionText(logPath, 2, 1, 0, 0xFF, {"Name (s01)"}));
    const std::uint64_t size = log.bytes().size();

    // A limit that the number of reports cannot reach, so this load runs to the end and serves as
    // the measure for the stopped one.
    ProgressHost whole(SIZE_MAX);
    LogTable all;
    EXPECT_EQ(runLoad(definition, all, whole).outcome, LoadOutcome::Filled);
    EXPECT_EQ(all.rowCount(), kRows);
    // An assertion rather than an expectation, because `front` and `back` below need a report to
    // exist.
    ASSERT_GE(whole.heard.size(), 3u);
    EXPECT_EQ(whole.heard.front().bytesRead, 0u);
    for (std::size_t i = 1; i < whole.heard.size(); ++i) {
        // Bytes must grow strictly from report to report, while rows may stay equal, as when a
        // piece ends inside a long record.
        EXPECT_GT(whole.heard[i].bytesRead, whole.heard[i - 1].bytesRead);
        EXPECT_GE(whole.heard[i].rows, whole.heard[i - 1].rows);
        EXPECT_EQ(whole.heard[i].logSize, size);
        EXPECT_EQ(whole.heard[i].logFileName, logPath);
    }
    EXPECT_EQ(whole.heard.back().bytesRead, size) << "the last report comes at the end";

    // Stopped after the second report: the rows of the first piece, and a filled table.
    ProgressHost stopping(2);
    LogTable part;
    EXPECT_EQ(runLoad(definition, part, stopping).outcome, LoadOutcome::Filled);
    // A stop asked for by the host is not a failure: no message is shown and no end is requested.
    EXPECT_TRUE(stopping.calls.empty());
    EXPECT_GT(part.rowCount(), 0);
    EXPECT_LT(part.rowCount(), kRows);
    // Finishing the record under way adds no row here, so the table holds exactly what the last
    // report counted.
    EXPECT_EQ(part.rowCount(), stopping.heard.back().rows);
    EXPECT_EQ(stopping.heard.size(), 2u);
}

/// A log whose records straddle the read buffer's refills: each has fields in two columns,
/// several of them long, and its own texts, so a row cut anywhere shows.
struct StraddlingLog {
    LogBytes log = afterHeader();
    std::vector<std::uint64_t> recordStarts; ///< each record's marker
};

// Builds `records` records that differ in length and text. Each has a marker, a zero byte, a long
// text in field 01, its number in field 02, and a second, short text in field 01 that replaces the
// first. A load that stopped before that last field would show the long text instead.
StraddlingLog straddlingLog(int records) {
    StraddlingLog made;
    for (int record = 0; record < records; ++record) {
        // Taken before the marker is appended, so the current size is the marker's own offset; the
        // first one is 2, right after the header.
        made.recordStarts.push_back(made.log.bytes().size());
        made.log.raw({0xFF, 0x00});
        const std::string name = "record " + std::to_string(record) + " ";
        // 3 to 250 bytes, so that record lengths are not a divisor of the buffer's.
        made.log.text(0x01, name + std::string(static_cast<std::size_t>(record * 37 % 240), 'x'));
        // The record number goes in as four bytes, lowest first: record 300 becomes 44, 1, 0, 0.
        // Two bytes suffice up to 65535, well above the 6000 used.
        made.log.field(0x02, {static_cast<std::uint8_t>(record),
                              static_cast<std::uint8_t>(record >> 8), 0, 0});
        made.log.text(0x01, name + "last"); // the later field of a column wins
    }
    return made;
}

// Loads the log once in full, then again for each report of that load, stopping one report later
// each time. Rows of a stopped load must be an exact beginning of the full table, and the reported
// position must be the marker of the first record not loaded.
TEST_F(LoadSequence, AStoppedLoadEndsAtTheEndOfTheRecordUnderWay) {
    const StraddlingLog made = straddlingLog(6000); // about 1 MB: several refills
    const std::string logPath = dir.write("events.log", made.log.bytes());
    const std::string definition =
        dir.write("test.def", definitionText(logPath, 2, 1, 0, 0xFF, {"Name (s01)", "N (n02)"}));
    ProgressHost whole(SIZE_MAX);
    LogTable all;
    const LoadResult full = runLoad(definition, all, whole);
    // The full load is the reference for the comparisons below, so going on without it would make
    // them meaningless.
    ASSERT_EQ(full.outcome, LoadOutcome::Filled);
    EXPECT_FALSE(full.stopped);
    const Rows allRows = rowTexts(all);
    ASSERT_EQ(allRows.size(), 6000u);
    ASSERT_GE(whole.heard.size(), 4u);

    // Stopped at each refill: before the header, inside the log, and at the end of the file.
    for (std::size_t stopAt = 1; stopAt <= whole.heard.size(); ++stopAt) {
        SCOPED_TRACE("stopped at report " + std::to_string(stopAt));
        ProgressHost stopping(stopAt);
        LogTable part;
        const LoadResult result = runLoad(definition, part, stopping);
        EXPECT_EQ(result.outcome, LoadOutcome::Filled);
        EXPECT_TRUE(stopping.calls.empty());
        const Rows rows = rowTexts(part);
        // `std::equal` with three iterators does not check the second range's length, so a longer
        // partial table would make it read past the end of `allRows`.
        ASSERT_LE(rows.size(), allRows.size());
        // Every row, the last one included, as the whole load shows it.
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), allRows.begin()));
        // The host says stop here as well, but the file has already been read to its end. The
        // `continue` matters: with all 6000 rows loaded, `recordStarts[rows.size()]` would be
        // index 6000, one past the last.
        if (stopAt == whole.heard.size()) {
            // Asked at the end of the file: nothing was left, so the table is whole.
            EXPECT_FALSE(result.stopped);
            EXPECT_EQ(rows.size(), allRows.size());
            continue;
        }
        // Asserted because the lines below dereference it.
        ASSERT_TRUE(result.stopped);
        EXPECT_EQ(result.stopped->rows, part.rowCount());
        EXPECT_EQ(result.stopped->logSize, made.log.bytes().size());
        // At most one record more than the last report had: the one under way.
        EXPECT_LE(part.rowCount(), stopping.heard.back().rows + 1);
        // It stops at the next record's marker, which it leaves.
        EXPECT_EQ(result.stopped->bytesRead, made.recordStarts[rows.size()]);
        // The stop lies beyond the last report's position, since the load still reads on to the
        // next marker.
        EXPECT_GT(result.stopped->bytesRead, stopping.heard.back().bytesRead);
        ASSERT_TRUE(result.resume);
        // Resuming begins at the marker that was left, so no record is skipped or loaded twice.
        EXPECT_EQ(result.resume->resumeAt, result.stopped->bytesRead);
    }
}

// The share is cut to a whole number, 419 of 1000 giving 41. Once there are rows, the result stays
// between 1 and 99, so a partial table reads neither as empty nor as complete. An unknown or zero
// log size gives 1.
TEST(StoppedPercent, RoundsDownButNeverShowsAllOrNothingForAPartialTable) {
    struct Case {
        std::uint64_t bytesRead;
        std::optional<std::uint64_t> logSize;
        int rows;
        int percent;
    };
    // Close to the top of 64 bits, so multiplying the bytes read by 100 before dividing would
    // overflow and give a wrong percentage.
    constexpr std::uint64_t kHuge = UINT64_MAX - 7;
    const Case cases[] = {
        {410, 1000, 3, 41},      {419, 1000, 3, 41},  {1, 1000, 1, 1}, // 0.1 %, but rows were read
        {2, 1000, 0, 0},                                               // nothing to show yet
        {999, 1000, 5, 99},                                            // 99.9 %, still not whole
        {1000, 1000, 5, 99},     {1500, 1000, 5, 99}, // a log that grew while it was read
        {5, std::nullopt, 3, 1}, {5, 0, 3, 1},        {1, kHuge, 9, 1}, {kHuge - 1, kHuge, 9, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytesRead) + " of " +
                     (c.logSize ? std::to_string(*c.logSize) : "?"));
        EXPECT_EQ(stoppedPercent({c.bytesRead, c.logSize, c.rows}), c.percent);
    }
}

} // namespace
} // namespace quillet::test

namespace quillet {
// GoogleTest finds this through argument-dependent lookup, which is why it stands in `quillet` and
// not in `quillet::test`. A failed comparison then prints the readable line instead of the
// object's raw bytes.
void PrintTo(const LoadDiagnostic& diagnostic, std::ostream* out) {
    *out << '"' << diagnostic.text() << '"';
}
} // namespace quillet

namespace quillet::test {
namespace {

/// Why and where each kind of failure stopped the load, as quillet-dump tells definition
/// writers.
TEST_F(LoadSequence, AFailureKeepsWhyAndWhere) {
    // Tells which path the diagnostic should name; the paths themselves are known only at run
    // time, once the temporary directory exists.
    enum class File { Definition, Log };
    struct Case {
        const char* name;
        std::string definition; ///< "LOG" stands for the log's path
        LogBytes log;
        LoadOutcome outcome;
        FailureKind kind;
        File file;
        // Counted from 1, and 0 where no line applies. A missing line is reported under the number
        // it would have had: three lines present gives 4.
        int line;
        // Unset where no byte applies, since 0 is a real position, the one given for wrong version
        // bytes.
        std::optional<std::uint64_t> byte;
        std::string reason;
    };
    using enum FailureKind;
    // One character more than the 254 a line may have.
    const std::string longLine(255, 'c');
    // Two byte positions are worth tracing. For the early field the header is 01 00 07 07, the
    // zero at byte 4 is passed over, and the field starts at 5. For too many rows the markers lie
    // at 2, 3, 4 and 5; the fourth exceeds the limit of three, and reading stands at 6.
    const Case cases[] = {
        {"header length not a number", "LOG\n1b\n1\n0\n255\n", afterHeader(),
         LoadOutcome::Corrupted, MalformedDefinition, File::Definition, 2, std::nullopt,
         "header length is not a number: '1b'"},
        {"marker not a number", "LOG\n2\n1\n0\n 0x\n", afterHeader(), LoadOutcome::Corrupted,
         MalformedDefinition, File::Definition, 5, std::nullopt,
         "record marker is not a number: ' 0x'"},
        {"header too short", "LOG\n1\n1\n0\n255\n", afterHeader(), LoadOutcome::Corrupted,
         MalformedDefinition, File::Definition, 2, std::nullopt,
         "header length 1 leaves no room for the two version bytes"},
        {"missing line", "LOG\n2\n1\n", afterHeader(), LoadOutcome::Corrupted, MalformedDefinition,
         File::Definition, 4, std::nullopt, "no line for the second version byte"},
        {"long caption", "LOG\n2\n1\n0\n255\nA\n" + longLine + "\n", afterHeader(),
         LoadOutcome::Corrupted, MalformedDefinition, File::Definition, 7, std::nullopt,
         "line longer than 254 characters"},
        {"no final line feed", "LOG\n2\n1\n0\n255\nA\nB", afterHeader(), LoadOutcome::Corrupted,
         MalformedDefinition, File::Definition, 7, std::nullopt,
         "no line feed at the end of the file"},
        {"zero byte", std::string("LOG\n2\n1\n0\n255\nA\0B\n", 19), afterHeader(),
         LoadOutcome::Corrupted, MalformedDefinition, File::Definition, 6, std::nullopt,
         "a zero byte in the line"},
        {"field before the first record", "LOG\n4\n1\n0\n255\n",
         afterHeader().raw({7, 7, 0}).text(0x01, "early"), LoadOutcome::Corrupted, MalformedLog,
         File::Log, 0, 5, "field before the first record"},
        {"wrong version", "LOG\n2\n1\n0\n255\n", LogBytes().raw({1, 2, 0xFF}),
         LoadOutcome::WrongVersion, WrongVersion, File::Log, 0, 0,
         "version bytes 01 02, the definition wants 01 00"},
        {"too short for its version", "LOG\n2\n1\n256\n255\n", LogBytes().raw({1}),
         LoadOutcome::WrongVersion, WrongVersion, File::Log, 0, 0,
         "version bytes 01, the definition wants 01 256"},
        {"no version bytes at all", "LOG\n2\n1\n0\n255\n", LogBytes(), LoadOutcome::WrongVersion,
         WrongVersion, File::Log, 0, 0, "no version bytes, the definition wants 01 00"},
        {"too many rows for the table", "LOG\n2\n1\n0\n255\n",
         afterHeader().raw({0xFF, 0xFF, 0xFF, 0xFF}), LoadOutcome::Corrupted, Other, File::Log, 0,
         6, "too many rows"}, // where the reading stopped: past the marker of a row too many
        {"filled", "LOG\n2\n1\n0\n255\n", afterHeader().raw({0xFF}), LoadOutcome::Filled, None,
         File::Definition, 0, std::nullopt, ""},
    };
    const std::string logPath = dir.file("events.log");
    const std::string definitionPath = dir.file("test.def");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Must follow `reset`, which replaces the table and its limits with it.
        table.setLimits(3, 100);
        dir.write("events.log", c.log.bytes());
        std::string definition = c.definition;
        // Overwrites the first three characters without looking at them, so each definition in the
        // table has to begin with `LOG`.
        definition.replace(0, 3, logPath);
        const LoadResult result = loadDefinition(definition);
        EXPECT_EQ(result.outcome, c.outcome);
        // A filled load is expected to have an empty file name, whatever the case's `file` says.
        const LoadDiagnostic expected{c.kind,
                                      c.kind == None        ? ""
                                      : c.file == File::Log ? logPath
                                                            : definitionPath,
                                      c.line, c.byte, c.reason};
        EXPECT_EQ(result.diagnostic, expected);
        // The message the user sees comes with that same line as its details.
        if (c.kind == None) {
            EXPECT_TRUE(host.messages.empty());
        } else {
            // Comparing the whole list also checks that there was exactly one message.
            EXPECT_EQ(host.details(), std::vector<std::string>{expected.text()});
        }
    }
}

TEST(LoadDiagnosticText, NamesTheFileThenTheLineOrTheByteThenWhy) {
    using enum FailureKind;
    struct Case {
        LoadDiagnostic diagnostic;
        const char* text;
    };
    const Case cases[] = {
        {{MalformedDefinition, "a.def", 7, std::nullopt, "no line feed"}, "a.def:7: no line feed"},
        {{MalformedLog, "x.log", 0, 12, "field before the first record"},
         "x.log: byte 12: field before the first record"},
        {{WrongVersion, "x.log", 0, 0, "no version bytes, the definition wants 01 00"},
         "x.log: byte 0: no version bytes, the definition wants 01 00"},
        {{Other, "a.def", 0, std::nullopt, "too many columns"}, "a.def: too many columns"},
        {{Other, "", 0, 3, "out of memory"}, ": byte 3: out of memory"},
        {{None, "a.def", 0, std::nullopt, ""}, ""},
        {{MalformedDefinition, "\t.def", 1, std::nullopt, "why"}, "\\x09.def:1: why"},
        {{UnreadableLog, "\xEF\xBB\xBFx.log", 0, 5, "read error"},
         "\\xEF\\xBB\\xBFx.log: byte 5: read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.diagnostic.text(), c.text);
    }
}

TEST(VisibleName, EscapesTheBytesATerminalWouldNotShowAsThemselves) {
    struct Case {
        const char* name;
        // A view with its own length, so that a case can contain a zero byte.
        std::string_view bytes;
        const char* shown;
    };
    // Some literals are split because a hex escape takes in all hex digits that follow: `\xBF`
    // directly before `events` would swallow the `e`. Escaping works byte by byte. In FF C3 ( E2
    // 82, the C3 lacks its second byte, so it is escaped alone and the bracket stays, and E2 82 is
    // a three-byte form cut short. Backslashes stay single, which keeps Windows paths readable.
    const Case cases[] = {
        {"plain", "events.log", "events.log"},
        {"a Windows path", "C:\\logs\\a b.log", "C:\\logs\\a b.log"},
        {"letters beyond ASCII", "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9C.log",
         "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9C.log"},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "events.log",
         "\\xEF\\xBB\\xBF"
         "events.log"},
        {"control bytes", "a\tb\rc\x7F", "a\\x09b\\x0Dc\\x7F"},
        {"a zero byte", std::string_view("a\0b", 3), "a\\x00b"},
        {"a zero-width space and a soft hyphen",
         "a\xE2\x80\x8B"
         "b\xC2\xAD",
         "a\\xE2\\x80\\x8Bb\\xC2\\xAD"},
        {"bytes that are no UTF-8", "\xFF\xC3(\xE2\x82", "\\xFF\\xC3(\\xE2\\x82"},
        {"an overlong form and a surrogate", "\xC0\xAF\xED\xA0\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleName(c.bytes), c.shown);
    }
}

// A definition may ask for a version byte that no byte can equal, such as 256. Such numbers appear
// in decimal as written, which gives texts like `01 256` in the wrong-version message.
TEST(HexByte, ByteValuesAsTwoDigitsAndOthersAsWritten) {
    EXPECT_EQ(hexByte(0), "00");
    EXPECT_EQ(hexByte(0x0A), "0A");
    EXPECT_EQ(hexByte(0xFF), "FF");
    EXPECT_EQ(hexByte(256), "256");
    EXPECT_EQ(hexByte(-1), "-1");
}

} // namespace
} // namespace quillet::test
