/*
 * Tests the check of a definition file at two levels. The first tests hand checkCaptions a
 * definition built in memory and compare the tags, renderings and warnings it finds, with fixed
 * lists and with what LogTable does for the same captions. The later ones run runCheck on files in
 * a temporary directory and compare its outcome and printed report. There, file access goes
 * through a wrapper that notes how far into each file the reads reach, and in the last test also
 * through a layer that fails on demand.
 */
#include "dump/definition_check.h"
#include "failing_files.h"
#include "load/load_sequence.h"
#include "table/log_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test {
namespace {

using Tags = std::vector<std::vector<std::uint8_t>>;
using Warnings = std::vector<std::pair<int, std::string>>;

LogDefinition definitionWith(std::int32_t marker, std::vector<std::string> captions) {
    LogDefinition definition;
    definition.logFileName = "events.log";
    definition.headerLength = 2;
    definition.versionByte1 = 1;
    definition.recordMarker = marker;
    definition.columnCaptions = std::move(captions);
    return definition;
}

// Keeps an empty entry for a caption without tags, so positions in the result still match the
// captions.
Tags tagsOf(const CaptionsCheck& check) {
    Tags tags;
    for (const auto& caption : check.captions)
        tags.push_back(caption.tags);
    return tags;
}

// The order stays as checkCaptions gives it, so comparing with a list also pins the order of the
// warnings.
Warnings warningsOf(const CaptionsCheck& check) {
    Warnings warnings;
    for (const auto& warning : check.warnings)
        warnings.emplace_back(warning.line, warning.text);
    return warnings;
}

// A tag is two upper-case hex digits right before a closing parenthesis, wherever that stands in
// the caption. "x10B)" gives 0B from its last two digits and "9C)D4)" gives two tags, while "01 )"
// fails on the space and "GA)" on the G.
TEST(CheckCaptions, FindsEveryTagACaptionNamesAndWarnsOfWhatNeverFillsAColumn) {
    struct Case {
        const char* name;
        // Wider than a byte, so cases can hold markers that no log byte equals, such as 256 and
        // -1.
        std::int32_t marker;
        std::vector<std::string> captions;
        // One entry per caption, its tags in the order they stand there. A tag stays listed when
        // an earlier caption takes it: "Both 02) 01)" keeps 01 and gains a warning.
        Tags tags;
        Warnings warnings;
    };
    const Case cases[] = {
        {"one tag each",
         0xFF,
         {"Name (s01)", "Stamp (t02)", "Count (n7F)"},
         {{0x01}, {0x02}, {0x7F}},
         {}},
        {"several tags in one caption, each once, overlaps included",
         0xFF,
         {"A 0A) B 1F) again 0A)", "x10B)", "9C)D4)"},
         {{0x0A, 0x1F}, {0x0B}, {0x9C, 0xD4}},
         {}},
        {"a tag named again goes to the first caption only",
         0xFF,
         {"First 01)", "Both 02) 01)", "Third (s01)"},
         {{0x01}, {0x02, 0x01}, {0x01}},
         {{7, "\"Both 02) 01)\" names tag 01, which goes to the caption on line 6, so this column "
              "never receives it"},
          {8, "\"Third (s01)\" names tag 01, which goes to the caption on line 6, so this column "
              "never receives it"}}},
        {"captions that name no tag",
         0xFF,
         {"Count", "", "(s) x)", "01 )", "GA)"},
         {{}, {}, {}, {}, {}},
         {{6, "\"Count\" names no tag, so its column stays empty"},
          {7, "\"\" names no tag, so its column stays empty"},
          {8, "\"(s) x)\" names no tag, so its column stays empty"},
          {9, "\"01 )\" names no tag, so its column stays empty"},
          {10, "\"GA)\" names no tag, so its column stays empty"}}},
        {"lower-case hex names nothing",
         0xFF,
         {"Flags (0a)", "Mixed aB) and 0C)", "Both ff) ff)"},
         {{}, {0x0C}, {}},
         {{6, "\"Flags (0a)\" names no tag, so its column stays empty"},
          {6, "\"0a)\" names no tag, since tags are upper-case hex: \"0A)\" would name tag 0A"},
          {7, "\"aB)\" names no tag, since tags are upper-case hex: \"AB)\" would name tag AB"},
          {8, "\"Both ff) ff)\" names no tag, so its column stays empty"},
          {8, "\"ff)\" names no tag, since tags are upper-case hex: \"FF)\" would name tag FF"}}},
        {"tags that never arrive as fields are not taken from later captions",
         0x7E,
         {"Zero (00)", "Mark (7E) 05)", "Zero again 00)", "Mark again 7E)"},
         {{0x00}, {0x7E, 0x05}, {0x00}, {0x7E}},
         {{6, "\"Zero (00)\" names tag 00, which never arrives as a field: 00 is the log's "
              "filler byte"},
          {7, "\"Mark (7E) 05)\" names tag 7E, which never arrives as a field: 7E is the record "
              "marker"},
          {8, "\"Zero again 00)\" names tag 00, which never arrives as a field: 00 is the log's "
              "filler byte"},
          {9, "\"Mark again 7E)\" names tag 7E, which never arrives as a field: 7E is the record "
              "marker"}}},
        {"a marker of 0 is said once, as the marker",
         0,
         {"Zero (00)"},
         {{0x00}},
         {{6, "\"Zero (00)\" names tag 00, which never arrives as a field: 00 is the record "
              "marker"}}},
        {"a marker above a byte",
         256,
         {"All (s01)"},
         {{0x01}},
         {{5, "record marker 256 is no byte value, so no record ever starts and the load stops "
              "at the log's first field"}}},
        {"a negative marker, and no captions",
         -1,
         {},
         {},
         {{5, "record marker -1 is no byte value, so no record ever starts and the load stops at "
              "the log's first field"}}},
        {"captions as the viewer shows them",
         0xFF,
         {"\xE9t\xE9"},
         {{}},
         {{6, "\"\xC3\xA9t\xC3\xA9\" names no tag, so its column stays empty"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = checkCaptions(definitionWith(c.marker, c.captions));
        EXPECT_EQ(tagsOf(check), c.tags);
        EXPECT_EQ(warningsOf(check), c.warnings);
    }
}

// The letter right before the two digits decides the rendering, not an earlier one: "(t(s05)" is
// Text although a (t comes first.
TEST(CheckCaptions, GivesEachCaptionItsLineAndTheRenderingTheTableChooses) {
    const auto check = checkCaptions(
        definitionWith(0xFF, {"A (s01)", "B (t02)", "C (x03)", "D (n04)", "(t(s05)"}));
    // The loop runs to the number of captions, so a larger count would read past the five
    // renderings.
    ASSERT_EQ(check.captions.size(), 5u);
    const Rendering renderings[] = {Rendering::Text, Rendering::DateTime, Rendering::DateChars,
                                    Rendering::ByLength, Rendering::Text};
    for (std::size_t i = 0; i < check.captions.size(); ++i) {
        EXPECT_EQ(check.captions[i].line, 6 + static_cast<int>(i));
        EXPECT_EQ(check.captions[i].rendering, renderings[i]) << i;
    }
}

TEST(CheckCaptions, AgreesWithTheTableOnWhichCaptionReceivesEachTag) {
    // Captions where a search written differently from the table's would go wrong: overlapping
    // texts, texts at the very start and end, lower case, a tag named again.
    const std::vector<std::string> captions = {"00)",      "AB)CD)", "x0AB)", "ab) 12)", "",
                                               "FF) 7F)1", "(nF0)",  "1)",    "EF) ab)", "CD) 0A)"};
    const auto definition = definitionWith(0x7F, captions);
    const auto check = checkCaptions(definition);
    LogTable table;
    table.addDefinitionColumns(captions);

    std::set<int> named;
    std::set<std::pair<int, std::string>> shadowed; // the line, and the tag it never receives
    for (std::size_t i = 0; i < check.captions.size(); ++i) {
        for (const auto tag : check.captions[i].tags) {
            // Neither the filler 00 nor the record marker arrives as a field, so it does not
            // matter which column would take them.
            if (tag == 0 || tag == definition.recordMarker) continue;
            named.insert(tag);
            const auto column = table.columnForTag(tag);
            EXPECT_FALSE(column.created) << static_cast<int>(tag);
            if (column.index != static_cast<int>(i) + 1)
                shadowed.emplace(check.captions[i].line, hexByte(tag));
        }
    }
    // The other direction: for a tag the check found in no caption, the table has to create a
    // column. This comes after the loop above, which fills named and looks tags up before any
    // column is added.
    for (int tag = 1; tag < 256; ++tag) {
        if (tag == definition.recordMarker || named.count(tag) != 0) continue;
        EXPECT_TRUE(table.columnForTag(static_cast<std::uint8_t>(tag)).created) << tag;
    }
    EXPECT_EQ(named, (std::set<int>{0x0A, 0x12, 0xAB, 0xCD, 0xEF, 0xF0, 0xFF}));

    std::set<std::pair<int, std::string>> warned;
    for (const auto& warning : check.warnings) {
        // The text searched for is 11 characters long, so the tag's two hex digits begin 11 past
        // its start.
        const auto at = warning.text.find(" names tag ");
        if (warning.text.find("which goes to the caption") != std::string::npos)
            warned.emplace(warning.line, warning.text.substr(at + 11, 2));
    }
    // Equal sets cover both mistakes: a shadowed tag without a warning, and a warning for a tag
    // that does arrive.
    EXPECT_EQ(warned, shadowed);
    EXPECT_EQ(shadowed, (std::set<std::pair<int, std::string>>{{8, "AB"}, {15, "CD"}}));
}

/// Hands out the system's files and remembers, for each, the furthest byte a read asked for.
class ReachingFiles : public FileLayer {
public:
    explicit ReachingFiles(FileLayer& files) : files_(files) {}

    std::unique_ptr<InputFile> openForReading(const std::string& path) override {
        auto file = files_.openForReading(path);
        // A refused open is passed on as null, so the code under test still sees the refusal, and
        // reach gets no entry.
        if (file == nullptr) return nullptr;
        // Indexing creates the entry at 0 on the first open. References into a std::map stay valid
        // while other paths are added, so each file can write straight to its own entry.
        return std::make_unique<Reached>(std::move(file), reach[path]);
    }

    // Open files hold references into this map, so it has to stay alive as long as they do.
    std::map<std::string, std::uint64_t> reach;

private:
    class Reached : public InputFile {
    public:
        Reached(std::unique_ptr<InputFile> file, std::uint64_t& reach)
            : file_(std::move(file)), reach_(reach) {}
        ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
            // Noted before the read and from capacity, so a request counts even if it fails or
            // brings less. Asking for 64 bytes of a 2-byte log would give 64, not 2.
            reach_ = std::max(reach_, position_ + capacity);
            const auto count = file_->read(buffer, capacity);
            position_ += count.bytes;
            return count;
        }
        std::optional<std::uint64_t> size() override { return file_->size(); }

    private:
        std::unique_ptr<InputFile> file_;
        std::uint64_t& reach_;
        // Starts at 0 for each open, while the reach it feeds is kept across opens of the same
        // path.
        std::uint64_t position_ = 0;
    };

    FileLayer& files_;
};

/// A check run in a directory of its own, as quillet-dump runs it from the current directory.
class DefinitionCheck : public testing::Test {
protected:
    struct Run {
        CheckResult result;
        std::string report;
    };

    Run check(FileLayer& files = systemFiles()) {
        std::ostringstream text;
        StreamSink sink(text);
        ReachingFiles reaching(files);
        Run run{runCheck("test.def", sink, reaching), {}};
        run.report = text.str();
        // Gives 0 when the log was not opened, since indexing an absent path inserts a zero. The
        // wrapper ends with this call, so the number is copied out.
        logReach = reaching.reach["events.log"];
        return run;
    }

    TempDir dir;
    // Has to be declared after dir. Members are built in order, so dir.path() is ready here, and
    // destroyed in reverse, so this one goes before dir does.
    ScopedCurrentDirectory inDir{dir.path()};
    std::uint64_t logReach = 0; ///< how far into the log the last check asked to read
};

TEST_F(DefinitionCheck, ReportsSettingsColumnsWarningsAndTheVersionReadingOnlyTheVersionBytes) {
    dir.write("test.def", "events.log\n16\n1\n$0A\n0x7E\nName (s01)\nStamp (t02) 03)\nCount\n"
                          "Again (s01)\nWhen (x04)\n");
    // Two version bytes and 14 zeros make up the header length of 16, and a record follows. The
    // reach of 2 expected below shows that the check asks for neither the rest of the header nor
    // the record.
    dir.write("events.log",
              LogBytes().raw({1, 0x0A}).raw(Bytes(14, 0)).raw({0x7E}).text(1, "A").bytes());
    const auto run = check();
    EXPECT_EQ(run.result.outcome, CheckOutcome::Passed);
    EXPECT_EQ(run.result.logFileName, "events.log");
    EXPECT_EQ(run.result.warnings, 2u);
    EXPECT_EQ(run.report,
              "definition     test.def\n"
              "log file       events.log\n"
              "header length  16\n"
              "version bytes  01 0A\n"
              "record marker  7E\n"
              "\n"
              "column  line  caption            tags   rendering\n"
              "     1     6  \"Name (s01)\"       01     text\n"
              "     2     7  \"Stamp (t02) 03)\"  02 03  date and time\n"
              "     3     8  \"Count\"            none   by length: byte, 32-bit integer or hex\n"
              "     4     9  \"Again (s01)\"      01     text\n"
              "     5    10  \"When (x04)\"       04     date stored as characters\n"
              "\n"
              "test.def:8: warning: \"Count\" names no tag, so its column stays empty\n"
              "test.def:9: warning: \"Again (s01)\" names tag 01, which goes to the caption on "
              "line 6, so this column never receives it\n"
              "\n"
              "events.log: byte 0: version bytes 01 0A, as the definition wants\n"
              "result         ok, 2 warnings\n");
    EXPECT_EQ(logReach, 2u);
}

TEST_F(DefinitionCheck, LinesUpCaptionsByTheCharactersShownNotTheirBytes) {
    // A Windows-1252 caption shows, on every system, as UTF-8 of more bytes than it has: these
    // two captions show as eleven characters each.
    dir.write("test.def", "events.log\n2\n1\n0\n255\nPlain (n01)\n\xE9t\xE9\xE9\xE9 (s02)\n");
    dir.write("events.log", Bytes{1, 0});
    const auto run = check();
    EXPECT_EQ(run.result.outcome, CheckOutcome::Passed);
    // Counting bytes would make the second caption 15 wide, with two bytes for each of its four
    // accented letters, and push the tags column 4 places to the right.
    EXPECT_NE(run.report.find("column  line  caption        tags  rendering\n"
                              "     1     6  \"Plain (n01)\"  01    by length: byte, 32-bit "
                              "integer or hex\n"
                              "     2     7  \"\xC3\xA9t\xC3\xA9\xC3\xA9\xC3\xA9 (s02)\"  02    "
                              "text\n"),
              std::string::npos)
        << run.report;
}

TEST_F(DefinitionCheck, EndsEachWayWithItsOwnLastLines) {
    struct Case {
        const char* name;
        std::string definition;   // empty: none is written
        // Not the same as an empty Bytes: no file ends as NoLog, an empty one as WrongVersion for
        // want of version bytes.
        std::optional<Bytes> log; // nullopt: none is written
        std::function<void(FailingFiles&)> failure;
        CheckOutcome outcome;
        // Compared with the end of the report alone, so a case can leave out lines that another
        // already covers.
        std::string ending; // the report's last lines
    };
    const std::string good = definitionText("events.log", 4, 1, 0, 0xFF, {"Name (s01)"});
    const std::string goodColumns = "column  line  caption       tags  rendering\n"
                                    "     1     6  \"Name (s01)\"  01    text\n\n";
    // A wanted version byte of 256 must not be cut to a byte before comparing: 256 & 0xFF is 0 and
    // would match the log's 00. A log of one byte or none is a wrong version, while a read error
    // is LogUnreadable even after one good byte.
    const Case cases[] = {
        {"version matches", good, Bytes{1, 0, 0, 0, 0xFF}, nullptr, CheckOutcome::Passed,
         goodColumns + "events.log: byte 0: version bytes 01 00, as the definition wants\n"
                       "result         ok\n"},
        {"warnings and a log of just its version bytes",
         definitionText("events.log", 2, 1, 0, 0xFF, {"Name"}), Bytes{1, 0}, nullptr,
         CheckOutcome::Passed,
         "test.def:6: warning: \"Name\" names no tag, so its column stays empty\n\n"
         "events.log: byte 0: version bytes 01 00, as the definition wants\n"
         "result         ok, 1 warning\n"},
        {"version differs", good, Bytes{1, 1}, nullptr, CheckOutcome::WrongVersion,
         goodColumns + "events.log: byte 0: version bytes 01 01, the definition wants 01 00\n"
                       "result         wrong log version\n"},
        {"log of one byte", good, Bytes{1}, nullptr, CheckOutcome::WrongVersion,
         "events.log: byte 0: version bytes 01, the definition wants 01 00\n"
         "result         wrong log version\n"},
        {"empty log", good, Bytes{}, nullptr, CheckOutcome::WrongVersion,
         "events.log: byte 0: no version bytes, the definition wants 01 00\n"
         "result         wrong log version\n"},
        {"version out of a byte's range never matches",
         definitionText("events.log", 2, 1, 256, 0xFF, {"Name (s01)"}), Bytes{1, 0}, nullptr,
         CheckOutcome::WrongVersion,
         "events.log: byte 0: version bytes 01 00, the definition wants 01 256\n"
         "result         wrong log version\n"},
        {"read fails at once", good, Bytes{1, 0},
         [](FailingFiles& files) { files.failReadsAfter("events.log", 0); },
         CheckOutcome::LogUnreadable,
         goodColumns + "events.log: byte 0: read error\nresult         the log cannot be read\n"},
        {"read fails after a byte", good, Bytes{1, 0},
         [](FailingFiles& files) { files.failReadsAfter("events.log", 1); },
         CheckOutcome::LogUnreadable,
         "events.log: byte 1: read error\nresult         the log cannot be read\n"},
        {"no log", good, std::nullopt, nullptr, CheckOutcome::NoLog,
         goodColumns + "result         the log cannot be opened\n"},
        {"log refused, warnings counted", definitionText("events.log", 2, 1, 0, 0xFF, {""}),
         Bytes{1, 0}, [](FailingFiles& files) { files.refuseOpen("events.log"); },
         CheckOutcome::NoLog,
         "names no tag, so its column stays empty\n\n"
         "result         the log cannot be opened, 1 warning\n"},
        {"malformed definition", "events.log\nsixteen\n1\n0\n255\n", Bytes{1, 0}, nullptr,
         CheckOutcome::Malformed,
         "definition     test.def\n"
         "test.def:2: header length is not a number: 'sixteen'\n"
         "result         malformed definition\n"},
        {"definition without its last line feed", "events.log\n2\n1\n0\n255\nName (s01)",
         Bytes{1, 0}, nullptr, CheckOutcome::Malformed,
         "definition     test.def\n"
         "test.def:6: no line feed at the end of the file\n"
         "result         malformed definition\n"},
        {"definition whose read fails between settings", good, Bytes{1, 0},
         [](FailingFiles& files) { files.failReadsAfter("test.def", 13); },
         CheckOutcome::DefinitionUnreadable,
         "definition     test.def\n"
         "test.def:3: read error\n"
         "result         the definition cannot be read\n"},
        {"definition whose read fails before a caption", good, Bytes{1, 0},
         [](FailingFiles& files) { files.failReadsAfter("test.def", 21); },
         CheckOutcome::DefinitionUnreadable,
         "definition     test.def\n"
         "test.def:6: read error\n"
         "result         the definition cannot be read\n"},
        {"definition whose read fails inside a caption", good, Bytes{1, 0},
         [](FailingFiles& files) { files.failReadsAfter("test.def", 25); },
         CheckOutcome::DefinitionUnreadable,
         "definition     test.def\n"
         "test.def:6: read error\n"
         "result         the definition cannot be read\n"},
        {"no definition", "", Bytes{1, 0}, nullptr, CheckOutcome::NoDefinition,
         "definition     test.def\nresult         the definition cannot be opened\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture and directory, so files from the case before have to go
        // first. std::filesystem::remove just returns false for a file that is not there.
        std::filesystem::remove("test.def");
        std::filesystem::remove("events.log");
        if (!c.definition.empty()) dir.write("test.def", c.definition);
        if (c.log) dir.write("events.log", *c.log);
        // New for each case, so failures set by one do not carry into the next.
        FailingFiles files;
        if (c.failure) c.failure(files);

        const auto run = check(files);
        EXPECT_EQ(run.result.outcome, c.outcome);
        // Sizes are unsigned: with a report shorter than the ending, the subtraction below would
        // wrap and substr would throw.
        ASSERT_GE(run.report.size(), c.ending.size()) << run.report;
        EXPECT_EQ(run.report.substr(run.report.size() - c.ending.size()), c.ending) << run.report;
        // At most 2, not exactly 2: outcomes that stop before the log is opened leave the reach at
        // 0.
        EXPECT_LE(logReach, 2u);
    }
}

} // namespace
} // namespace quillet::test
