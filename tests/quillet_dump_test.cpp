/*
 * Drives the quillet-dump program from outside and compares its exit status, standard output and
 * standard error with expected text. The fixtures write a definition and a log into a temporary
 * directory, run the program there through a command line, and read back the files its output was
 * sent to. Other tests give it a pipe whose reader goes away, or run it on a background thread
 * while the log grows, shrinks or is replaced. Two randomized tests load the same files into a
 * LogListModel in this process and require the same row numbers from both. The expected statuses
 * are 0 for success, 1 for a malformed definition or log, a wrong version or a followed log that
 * changed, 2 for a usage error, 3 for a file that cannot be opened and 4 for a failed write.
 */
#include "dump/follow_output.h"
#include "failing_files.h"
#include "find/condition.h"
#include "load/load_host.h"
#include "load/load_sequence.h"
#include "log_view/log_list_model.h"
#include "test_support.h"
#include "text/shown_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillet::test {
namespace {

/// Each line of `text` parsed as JSON.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    // The line feed that ends the text yields no extra empty line, but an empty line in the middle
    // does reach the parser, which throws on it and so fails the test.
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// What one finished run left behind. The texts are copies, so a later run that overwrites the
// output files does not change an earlier result.
struct DumpRun {
    // Stays -1 until a run sets it, a value that none of the tests expects as an exit status.
    int status = -1;
    std::string out;
    std::string err;
};

std::string contentOf(const std::string& path) {
    // Binary mode keeps CR LF as it was written on Windows too, so the table's line ends can be
    // compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty or absent file puts nothing into the stream, and the result is then an empty
    // string. The polling in FollowingDump relies on that, since it may look before the output
    // file exists.
    text << in.rdbuf();
    return text.str();
}

/// Console text as the tests expect it, one line feed a line: on Windows its lines end in CR
/// LF, the system's line end, and each of them must, since a bare line feed there shows as a
/// stair on the console.
std::string consoleLines(const std::string& text) {
#ifdef _WIN32
    std::string lines;
    // Only the pair CR LF is folded: "a\r\nb" becomes "a\nb". A CR without a line feed after it is
    // copied as it is, so it still shows up as a difference in the comparison.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            lines += '\n';
            ++at;
            continue;
        }
        // Reached only by a line feed that no CR came before, as the branch above has already
        // consumed both bytes of a pair. The failure is recorded without stopping, and the text is
        // still returned for the caller's own comparison.
        if (text[at] == '\n') ADD_FAILURE() << "a line feed without a carriage return: " << text;
        lines += text[at];
    }
    return lines;
#else
    return text;
#endif
}

/// Runs the exporter from a directory of fixture files, as a user would from a shell there.
class QuilletDump : public testing::Test {
protected:
    // Runs the exporter to its end and collects its status and both outputs. `arguments` goes into
    // the command line as it stands, so a caller must put a value with blanks, quotes or control
    // bytes through commandQuoted first.
    DumpRun dump(const std::string& arguments) {
        // The outputs go into a directory of their own, so the directory the exporter runs in
        // holds just the files a test wrote there.
        const std::string out = outputs_.file("stdout");
        const std::string err = outputs_.file("stderr");
        const std::string command = commandQuoted(besideThisProgram(QUILLET_DUMP_PATH)) + " " +
                                    arguments + " >" + commandQuoted(out) + " 2>" +
                                    commandQuoted(err);
        DumpRun run;
        run.status = runCommandIn(dir.path(), command);
        run.out = contentOf(out);
        run.err = consoleLines(contentOf(err));
        // The help, the version and the check's report are console text; a table is the bytes
        // of its format.
        for (const char* consoleOption : {"--check", "--help", "-h", "--version"}) {
            // The blanks added on both sides make this a search for whole words: "-h" is found in
            // "-h" but not in "--help", and an option is found at either end of the arguments as
            // well as in the middle.
            if ((" " + arguments + " ").find(std::string(" ") + consoleOption + " ") !=
                std::string::npos)
                run.out = consoleLines(run.out);
        }
        return run;
    }

    /// A definition naming events.log in the current directory, and that log.
    void writeFiles(const std::string& definitionName, const LogBytes& log) {
        dir.write(definitionName, definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"}));
        dir.write("events.log", log.bytes());
    }

    /// `definition` as test.def (none when it is empty, for a case without one) and `log` as
    /// events.log, in place of the last case's files.
    void writeCase(const std::string& definition, const LogBytes& log) {
        // Without the removal, a case that wants no definition would find the one the case before
        // it wrote, and would load instead of ending with status 3.
        std::filesystem::remove(dir.file("test.def"));
        if (!definition.empty()) dir.write("test.def", definition);
        dir.write("events.log", log.bytes());
    }

    // The working directory of each run, which is why the definitions can name the log as plain
    // events.log.
    TempDir dir;

private:
    // Holds the files stdout and stderr, which each call of dump replaces.
    TempDir outputs_;
};

// A well-formed log of two records: version bytes 01 00, a record with the text AB under tag 01,
// and a record with the number 7 under tag 02. The definitions used with it mostly name tag 01
// alone, so tag 02 gets a column the exporter adds itself, captioned (n02).
LogBytes goodLog() {
    return LogBytes().raw({1, 0, 0xFF}).text(0x01, "AB").raw({0xFF}).field(0x02, {7});
}

// The full usage text, compared as one piece, so a new or reworded option in the program must be
// changed here too.
constexpr const char* kUsage =
    "usage: quillet-dump [--format csv|json|jsonl] [--encoding shown|bytes] [--bom]\n"
    "                    [--follow]\n"
    "                    [--filter TEXT [--column COLUMN]] [--where CONDITION]\n"
    "                    [--match-case] [--invert]\n"
    "                    [DEFINITION]\n"
    "       quillet-dump --check [DEFINITION]\n";

// goodLog as CSV. The first record lacks tag 02 and the second lacks tag 01, so each row has one
// empty cell: the commas stay, and the rows keep as many cells as the header.
constexpr const char* kGoodCsv = "#,Name (s01),(n02)\r\n1,AB,\r\n2,,7\r\n";

TEST_F(QuilletDump, WritesTheTableAsCsvAndSucceeds) {
    writeFiles("test.def", goodLog());
    const auto run = dump("test.def");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kGoodCsv);
    EXPECT_EQ(run.err, "");
}

// Covers both the missing DEFINITION argument and the missing --format: naming csv must change
// nothing.
TEST_F(QuilletDump, ReadsQuilletDefInTheCurrentDirectoryByDefault) {
    writeFiles("quillet.def", goodLog());
    const auto run = dump("");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kGoodCsv);
    EXPECT_EQ(dump("--format csv").out, kGoodCsv);
}

TEST_F(QuilletDump, WritesTheTableAsJson) {
    writeFiles("test.def", goodLog());
    const auto run = dump("--format json test.def");
    EXPECT_EQ(run.status, 0);
    // Both sides are compared as parsed values, so blanks and the order of keys are free here,
    // while the order of columns and rows is not.
    const auto expected = nlohmann::json::parse(R"j({
        "outcome": "filled", "message": "",
        "columns": [{"caption": "#", "width": 50}, {"caption": "Name (s01)", "width": 80},
                    {"caption": "(n02)", "width": 50}],
        "rows": [["1", "AB", ""], ["2", "", "7"]]})j");
    EXPECT_EQ(nlohmann::json::parse(run.out), expected);
    EXPECT_EQ(run.err, "");
}

TEST_F(QuilletDump, WritesTheTableAsJsonLinesARowALine) {
    writeFiles("test.def", goodLog());
    const auto run = dump("--format jsonl test.def");
    EXPECT_EQ(run.status, 0);
    // Compared as raw text, unlike the JSON test above, because the promise here is about lines:
    // one object a line, each ended by a single line feed and not by CR LF.
    EXPECT_EQ(run.out, "{\"columns\": [\"#\", \"Name (s01)\", \"(n02)\"]}\n"
                       "{\"row\": 1, \"caption\": \"1\", \"cells\": [\"AB\", \"\"]}\n"
                       "{\"row\": 2, \"caption\": \"2\", \"cells\": [\"\", \"7\"]}\n"
                       "{\"outcome\": \"filled\", \"message\": \"\"}\n");
    EXPECT_EQ(run.err, "");
    // The rows a filter keeps, with their own numbers.
    EXPECT_EQ(dump("--format jsonl --filter 7 test.def").out,
              "{\"columns\": [\"#\", \"Name (s01)\", \"(n02)\"]}\n"
              "{\"row\": 2, \"caption\": \"2\", \"cells\": [\"\", \"7\"]}\n"
              "{\"outcome\": \"filled\", \"message\": \"\"}\n");
}

// Runs each case in all three formats, since the status must not depend on the format while the
// place of the message does: CSV leaves it to standard error, and the JSON formats also carry it
// in their outcome.
TEST_F(QuilletDump, ExitsByHowTheLoadEnded) {
    struct Case {
        const char* name;
        std::string definition; // empty: no definition file is written
        LogBytes log;
        std::string arguments;
        int status;
        std::string out;
        // For status 1 this is the whole of standard error. For the other statuses it is a part
        // that must occur in it, here the name of the file that could not be opened.
        std::string errorHas;
        const char* jsonOutcome;
        const char* jsonMessage;
    };
    // The definition for the cases in which the log is at fault, so the column Name (s01) is
    // already known and the header still holds it when the load fails.
    const std::string good = definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"});
    const Case cases[] = {
        {"no definition by default", "", goodLog(), "", 3, "#\r\n", "quillet.def", "no definition",
         ""},
        {"named definition missing", "", goodLog(), "missing.def", 3, "#\r\n", "missing.def",
         "no definition", ""},
        {"log missing", definitionText("absent.log", 2, 1, 0, 0xFF, {"Name (s01)"}), goodLog(),
         "test.def", 3, "#,Name (s01)\r\n", "absent.log", "no log", ""},
        // A failure's message line, then why and where.
        {"malformed definition", "events.log\nsixteen\n1\n0\n255\nName (s01)\n", goodLog(),
         "test.def", 1, "#\r\n",
         ".DEF or .LOG corrupted\ntest.def:2: header length is not a number: 'sixteen'\n",
         "corrupted", ".DEF or .LOG corrupted"},
        {"wrong version", good, LogBytes().raw({1, 1, 0xFF}), "test.def", 1, "#,Name (s01)\r\n",
         "Wrong log version.\nevents.log: byte 0: version bytes 01 01, the definition wants 01 "
         "00\n",
         "wrong version", "Wrong log version."},
        {"field before the first record", good, LogBytes().raw({1, 0, 0x01, 0x01, 0x41}),
         "test.def", 1, "#,Name (s01)\r\n",
         ".DEF or .LOG corrupted\nevents.log: byte 2: field before the first record\n", "corrupted",
         ".DEF or .LOG corrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeCase(c.definition, c.log);

        const auto csv = dump(c.arguments);
        EXPECT_EQ(csv.status, c.status);
        EXPECT_EQ(csv.out, c.out);
        EXPECT_NE(csv.err.find(c.errorHas), std::string::npos) << csv.err;
        // A load that stopped must say exactly its message line and then its reason, with nothing
        // added, so the weaker search above is not enough here.
        if (c.status == 1) {
            EXPECT_EQ(csv.err, c.errorHas);
        }

        const auto json = dump("--format json " + c.arguments);
        EXPECT_EQ(json.status, c.status);
        const auto parsed = nlohmann::json::parse(json.out);
        EXPECT_EQ(parsed["outcome"], c.jsonOutcome);
        EXPECT_EQ(parsed["message"], c.jsonMessage);
        // The expected CSV header tells how many columns the load got to know: "#" alone when no
        // definition could be read, and "#" with Name (s01) once it was.
        EXPECT_EQ(parsed["columns"].size(), c.out == "#\r\n" ? 1u : 2u);

        // JSON Lines: the columns first, the outcome last.
        const auto lines = dump("--format jsonl " + c.arguments);
        EXPECT_EQ(lines.status, c.status);
        const std::vector<nlohmann::json> objects = jsonLines(lines.out);
        // Stops this test before front() and back() are called on an empty list, which would be
        // undefined behaviour.
        ASSERT_GE(objects.size(), 2u);
        EXPECT_EQ(objects.front()["columns"].size(), c.out == "#\r\n" ? 1u : 2u);
        // The object is compared whole, so a further key beside outcome and message would fail the
        // test.
        EXPECT_EQ(objects.back(),
                  (nlohmann::json{{"outcome", c.jsonOutcome}, {"message", c.jsonMessage}}));
    }
}

TEST_F(QuilletDump, RejectsAWrongCommandLineWithAUsageLine) {
    writeFiles("test.def", goodLog());
    // Each line must be refused before a table is begun. The definition and log on disk are good,
    // so a run that ignored the mistake would write a table or a report and end with 0 instead of
    // 2.
    for (const char* arguments :
         {"--format xml test.def", "--format", "test.def other.def", "--bogus test.def", "-x",
          "--follow --format json test.def", "--check --follow test.def",
          // A check writes no table, so it takes no option of the table's output.
          "--check --format csv test.def", "--format json --check", "--check --encoding shown",
          "--encoding bytes --check test.def", "--check --bom test.def"}) {
        SCOPED_TRACE(arguments);
        const auto run = dump(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Searched for rather than compared, since a line about the particular mistake may stand
        // beside the usage text.
        EXPECT_NE(run.err.find(kUsage), std::string::npos) << run.err;
    }
}

// The check shares its status numbers with the export, but puts its findings on standard output.
// Standard error is left for files that cannot be opened, which is why `err` is empty in the
// malformed cases.
TEST_F(QuilletDump, ChecksTheDefinitionAndTheLogsVersionInsteadOfWritingTheTable) {
    struct Case {
        const char* name;
        std::string definition; // empty: no definition file is written
        LogBytes log;
        std::string arguments;
        int status;
        std::string outHas; // the report's last lines
        std::string err;
    };
    const std::string good = definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"});
    const Case cases[] = {
        {"well-formed, version matches", good, goodLog(), "--check test.def", 0,
         "events.log: byte 0: version bytes 01 00, as the definition wants\n"
         "result         ok\n",
         ""},
        {"warnings do not fail it",
         definitionText("events.log", 2, 1, 0, 0xFF, {"Name 01)", "Again (s01)"}), goodLog(),
         "--check test.def", 0,
         "test.def:7: warning: \"Again (s01)\" names tag 01, which goes to the caption on line "
         "6, so this column never receives it\n\n"
         "events.log: byte 0: version bytes 01 00, as the definition wants\n"
         "result         ok, 1 warning\n",
         ""},
        {"quillet.def by default", "", goodLog(), "--check", 3,
         "definition     quillet.def\nresult         the definition cannot be opened\n",
         "quillet-dump: cannot open definition file 'quillet.def'\n"},
        {"malformed definition", "events.log\nsixteen\n1\n0\n255\nName (s01)\n", goodLog(),
         "--check test.def", 1,
         "test.def:2: header length is not a number: 'sixteen'\n"
         "result         malformed definition\n",
         ""},
        {"wrong version", good, LogBytes().raw({1, 1, 0xFF}), "test.def --check", 1,
         "events.log: byte 0: version bytes 01 01, the definition wants 01 00\n"
         "result         wrong log version\n",
         ""},
        {"log shorter than its version bytes", good, LogBytes().raw({1}), "--check test.def", 1,
         "events.log: byte 0: version bytes 01, the definition wants 01 00\n"
         "result         wrong log version\n",
         ""},
        // The check reads no further than the version bytes, so a body the load stops at passes.
        {"body never read", good, LogBytes().raw({1, 0, 0x01, 0x01, 0x41}), "--check test.def", 0,
         "result         ok\n", ""},
        {"definition missing", "", goodLog(), "--check missing.def", 3,
         "result         the definition cannot be opened\n",
         "quillet-dump: cannot open definition file 'missing.def'\n"},
        {"log missing", definitionText("absent.log", 2, 1, 0, 0xFF, {"Name (s01)"}), goodLog(),
         "--check test.def", 3, "result         the log cannot be opened\n",
         "quillet-dump: cannot open log file 'absent.log'\n"},
        // An editor's byte-order mark becomes part of the log's name, which looks right on
        // screen unless its bytes are shown.
        {"definition starting with a byte-order mark", "\xEF\xBB\xBF" + good, goodLog(),
         "--check test.def", 3,
         "log file       \\xEF\\xBB\\xBFevents.log\n"
         "header length  2\n"
         "version bytes  01 00\n"
         "record marker  FF\n\n"
         "column  line  caption       tags  rendering\n"
         "     1     6  \"Name (s01)\"  01    text\n\n"
         "test.def:1: warning: the definition starts with a UTF-8 byte-order mark, which "
         "becomes part of the log's name: '\\xEF\\xBB\\xBFevents.log'\n\n"
         "result         the log cannot be opened, 1 warning\n",
         "quillet-dump: cannot open log file '\\xEF\\xBB\\xBFevents.log'\n"},
        {"table of a definition starting with a byte-order mark", "\xEF\xBB\xBF" + good, goodLog(),
         "test.def", 3, "", "quillet-dump: cannot open log file '\\xEF\\xBB\\xBFevents.log'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeCase(c.definition, c.log);

        const auto run = dump(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // Guards the subtraction on the next line: with an output shorter than the expected ending
        // the unsigned difference would wrap round, and substr would throw instead of showing the
        // output.
        ASSERT_GE(run.out.size(), c.outHas.size()) << run.out;
        // Just the end of the report is compared, so a case needs to spell out no more than it is
        // about. An empty `outHas` is met by every output, as in the last case, which looks at
        // standard error alone.
        EXPECT_EQ(run.out.substr(run.out.size() - c.outHas.size()), c.outHas) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(QuilletDump, ExplainsItselfOnRequest) {
    const auto version = dump("--version");
    EXPECT_EQ(version.status, 0);
    // The major version alone is fixed, so a new minor version does not break the test.
    EXPECT_TRUE(version.out.starts_with("quillet-dump 1.")) << version.out;
    for (const char* arguments : {"--help", "-h"}) {
        SCOPED_TRACE(arguments);
        const auto run = dump(arguments);
        EXPECT_EQ(run.status, 0);
        // The words are looked for one by one, so the help can be rearranged freely as long as
        // each option, value form and condition word is still mentioned.
        for (const char* word : {"--format",
                                 "--check",
                                 "--filter",
                                 "--column",
                                 "--where",
                                 "--match-case",
                                 "--invert",
                                 "DEFINITION",
                                 "json",
                                 "csv",
                                 "Exit status",
                                 "Conditions",
                                 "between",
                                 "is not empty",
                                 "like",
                                 "contains",
                                 "2024-03-01 12:00",
                                 "$FF",
                                 "\"Reading (n05)\"",
                                 "#N"})
            EXPECT_NE(run.out.find(word), std::string::npos) << word << " missing from:\n"
                                                             << run.out;
    }
}

TEST_F(QuilletDump, NoByteOfADefinitionOrCommandLineReachesATerminalAsAControl) {
    // A line or a caption that sets the terminal's title, were it written as it is.
    const std::string title = "\x1B]0;TITLE\x07";
    // The same title with its two control bytes, 1B and 07, spelled as visible escapes. Its
    // printable characters stay as they are, so the reader can still recognise the text.
    const std::string shownTitle = "\\x1B]0;TITLE\\x07";
    // The caption keeps (s01) at its end, so it still names tag 01 and the table has a normal
    // column under a hostile-looking name.
    const std::string caption = title + "Name (s01)";
    const std::string withCaption = definitionText("events.log", 2, 1, 0, 0xFF, {caption});
    struct Case {
        const char* name;
        std::string definition;
        std::string arguments;
        int status;
        std::string says; // on standard error, or standard output for --check
    };
    // Each case sends the title along another path to the console: a malformed definition line,
    // the check's report, the list of columns after a wrong --column, and the command line itself.
    const Case cases[] = {
        {"the reason of a malformed definition", "events.log\n" + title + "16\n1\n0\n255\n",
         "test.def", 1, "test.def:2: header length is not a number: '" + shownTitle + "16'\n"},
        {"the same in the check's report", "events.log\n" + title + "16\n1\n0\n255\n",
         "--check test.def", 1,
         "test.def:2: header length is not a number: '" + shownTitle + "16'\n"},
        {"a caption in the check's report", withCaption, "--check test.def", 0,
         "\"" + shownTitle + "Name (s01)\"  01    text\n"},
        {"the columns a wrong --column lists", withCaption, "--filter A --column X test.def", 2,
         "  1  " + shownTitle + "Name (s01)\n  2  (n02)\n"},
        {"what was typed, in a usage error", withCaption,
         "--format " + commandQuoted(title) + " test.def", 2, shownTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCase(c.definition, goodLog());
        const DumpRun run = dump(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // A check reports on standard output, the other cases on standard error. The escape byte
        // is looked for in both where the output is console text, and only in standard error where
        // the output is a table.
        const std::string& report = c.arguments.starts_with("--check") ? run.out : run.err;
        EXPECT_NE(report.find(c.says), std::string::npos) << report;
        EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
        if (c.arguments.starts_with("--check")) {
            EXPECT_EQ(run.out.find('\x1B'), std::string::npos) << run.out;
        }
    }
    // The table's output is data: its captions keep their bytes.
    writeCase(withCaption, goodLog());
    EXPECT_EQ(dump("test.def").out, "#," + caption + ",(n02)\r\n1,AB,\r\n2,,7\r\n");
}

TEST_F(QuilletDump, ShownTextIsUtf8AsTheViewerShowsItInBothFormats) {
    // A caption and texts that are valid UTF-8, Windows-1252, and neither.
    const std::string caption = "T\xE9xt (s01)";
    // In the first text 80 is a character of Windows-1252 but cannot start UTF-8. The second is
    // valid UTF-8. The third begins with the valid pair C3 BC and ends in a lone continuation byte
    // 93, so as a whole it is not UTF-8.
    const std::string texts[] = {"\x80 5", "Gr\xC3\xBC\xC3\x9F", "\xC3\xBC\x93"};
    LogBytes log;
    log.raw({1, 0});
    for (const std::string& text : texts)
        log.raw({0xFF}).text(0x01, text);
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {caption}));
    dir.write("events.log", log.bytes());

    // The expectation is built with shownText itself, so the test pins that exporter and shown
    // text agree, not what the conversion yields. The texts hold no comma, quote or line end, so
    // their cells need no quoting.
    std::string csv = "#," + shownText(caption) + "\r\n";
    for (int row = 0; row < 3; ++row)
        csv += std::to_string(row + 1) + "," + shownText(texts[row]) + "\r\n";
    for (const char* arguments : {"test.def", "--encoding shown test.def"}) {
        const auto run = dump(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, csv) << arguments;
    }
    // The mark is the three bytes EF BB BF, once, before the header. The rest must be identical to
    // the output without --bom.
    EXPECT_EQ(dump("--bom test.def").out, "\xEF\xBB\xBF" + csv);

    const auto json = nlohmann::json::parse(dump("--format json test.def").out);
    EXPECT_EQ(json["columns"][1]["caption"], shownText(caption));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(json["rows"][row][1], shownText(texts[row])) << "row " << row + 1;
}

TEST_F(QuilletDump, BytesKeepEveryByteValueInBothFormats) {
    std::string every;
    // The codes 1 to 255 once each. Zero is left out, and 255 bytes still fit the single length
    // byte a field has.
    for (int code = 1; code < 256; ++code)
        every += static_cast<char>(code);
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"All (s01)"}));
    dir.write("events.log", LogBytes().raw({1, 0, 0xFF}).text(0x01, every).bytes());

    // The value holds commas, quotes and line ends, so its CSV cell is quoted as a whole, and
    // within it a quote is written twice. The other bytes, CR and LF among them, stand as they
    // are.
    std::string quoted;
    for (const char c : every)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    EXPECT_EQ(dump("--encoding bytes test.def").out, "#,All (s01)\r\n1,\"" + quoted + "\"\r\n");

    const auto json = nlohmann::json::parse(dump("--encoding bytes --format json test.def").out);
    // JSON text must be UTF-8, so each byte value is written there as the character with that
    // number. The values from 80 up therefore take two bytes, and the string is longer than the
    // 255 bytes it stands for.
    const std::string utf8 = json["rows"][0][1];
    std::string bytes; // back from one character per byte
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Puts two UTF-8 bytes together again: the low two bits of the lead are the top bits of
        // the value, the low six of the next byte are the rest. C3 A9 gives 3 << 6 | 29, which is
        // E9. The ++i skips the second byte, so the loop does not read it as a character of its
        // own.
        bytes += lead < 0x80 ? static_cast<char>(lead)
                             : static_cast<char>(((lead & 0x03) << 6) | (utf8[++i] & 0x3F));
    }
    EXPECT_EQ(bytes, every);
}

TEST_F(QuilletDump, AByteOrderMarkGoesWithShownCsvOnly) {
    writeFiles("test.def", goodLog());
    // JSON and the bytes encoding are refused together with --bom, and the third line is wrong
    // through its unknown encoding. In each case nothing may have been written before the refusal.
    for (const char* arguments : {"--bom --format json test.def", "--bom --encoding bytes test.def",
                                  "--bom --encoding utf16"}) {
        const auto run = dump(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_NE(run.err.find("usage: quillet-dump"), std::string::npos) << arguments;
    }
}

#ifndef _WIN32

/// The exporter started in `directory` with `arguments`, writing its output into a pipe whose
/// reading end the test holds and its standard error into `errPath`, with SIGPIPE at `sigpipe`
/// (its default, or ignored, as the caller left it).
class PipedDump {
public:
    // Starts the exporter at once, without a shell between, so that its end by a signal is seen by
    // waitpid directly. If the pipe or the fork fails, the object still exists and started() is
    // false, so a test must ask that first.
    PipedDump(const std::string& directory, const std::string& errPath,
              std::vector<std::string> arguments, void (*sigpipe)(int) = SIG_DFL) {
        const std::string dump = besideThisProgram(QUILLET_DUMP_PATH);
        // By convention the first argument is the program's own path. It has to be inserted before
        // the pointers are taken below, as inserting moves the strings.
        arguments.insert(arguments.begin(), dump);
        // Made before the fork: the child only calls what is safe between fork and exec.
        std::vector<char*> argv;
        // The pointers lead into `arguments`, which is a parameter and lives until the constructor
        // returns, and the child has its own copy of that memory. `arguments` must not be changed
        // after this loop.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        int ends[2];
        // Leaves child_ and reader_ at -1, which started() reports and the destructor passes over.
        if (pipe(ends) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            // An ignored signal stays ignored across execv, so setting it here in the child gives
            // the exporter the disposition a caller would have left it, without touching the test
            // program's own.
            std::signal(SIGPIPE, sigpipe);
            dup2(ends[1], STDOUT_FILENO);
            // The child must not keep the reading end: as long as it held one itself, its writes
            // would never meet a pipe without readers, and closeReader would have no effect.
            close(ends[0]);
            close(ends[1]);
            // Statuses 120 and 121 lie outside those the exporter is expected to use, so a child
            // that never became the exporter can be told from one that ran. _exit leaves the
            // buffers copied from the test program unwritten.
            if (freopen(errPath.c_str(), "w", stderr) == nullptr || chdir(directory.c_str()) != 0)
                _exit(120);
            execv(dump.c_str(), argv.data());
            _exit(121);
        }
        // With the parent's writing end still open, a read would wait for ever after the exporter
        // ended instead of reporting the end of the output.
        close(ends[1]);
        reader_ = ends[0];
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    PipedDump(const PipedDump&) = delete;
    PipedDump& operator=(const PipedDump&) = delete;
    ~PipedDump() {
        closeReader();
        // A child still running after a failed test is killed and then collected, so none outlives
        // the test or stays as a zombie. ended_ keeps the signal from a process number that
        // waitpid has already released and the system may have given away again.
        if (child_ > 0 && !ended_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

    [[nodiscard]] bool started() const { return child_ > 0 && reader_ >= 0; }

    /// The next byte of the output, or none at its end.
    std::optional<char> readByte() {
        // Reading one byte at a time takes no more from the pipe than the test asked for, so what
        // is still unread when the reader closes is under the test's control.
        char byte = 0;
        return ::read(reader_, &byte, 1) == 1 ? std::optional<char>(byte) : std::nullopt;
    }

    /// The reader goes away.
    void closeReader() {
        if (reader_ >= 0) close(reader_);
        // Makes a second call harmless, which the destructor needs after a test has closed the
        // reader itself. Without it the number could by then belong to another open file.
        reader_ = -1;
    }

    /// How the exporter ended (waitpid's status), waiting up to 10 s; none when it still ran.
    std::optional<int> waitForEnd() {
        int status = 0;
        for (int tries = 0; tries < 200; ++tries) {
            // WNOHANG returns 0 while the child runs, its number once it has ended, and -1 on an
            // error. 200 tries 50 ms apart make up the 10 s.
            const pid_t ended = waitpid(child_, &status, WNOHANG);
            if (ended == child_) {
                // Must be noted here, since the status can be collected only once and the
                // destructor would otherwise signal and wait for a child that is gone.
                ended_ = true;
                return status;
            }
            if (ended != 0) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

private:
    // -1 until the fork has succeeded.
    pid_t child_ = -1;
    // The reading end of the pipe, -1 before it is made and after it was closed.
    int reader_ = -1;
    // Whether waitForEnd has collected the child.
    bool ended_ = false;
};

/// Whether a program ended as one writing into a closed pipe does, by SIGPIPE.
testing::AssertionResult endedBySigpipe(const std::optional<int>& status) {
    if (!status) return testing::AssertionFailure() << "still running 10 s after its reader left";
    // WIFSIGNALED separates a death by the signal from an ordinary exit, so an exporter that
    // notices the broken pipe and returns a status of its own does not pass.
    if (WIFSIGNALED(*status) && WTERMSIG(*status) == SIGPIPE) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "exit status " << (WIFEXITED(*status) ? WEXITSTATUS(*status) : -1);
}

/// A log whose table is far larger than a pipe holds, so a reader that goes away early makes the
/// exporter's writes fail.
LogBytes bigLog() {
    LogBytes log;
    log.raw({1, 0});
    // Each text is 40 bytes, so the table has at least 800,000 bytes, against the 64 KiB a pipe
    // usually holds on Linux. The exporter is thus still writing when the reader leaves after one
    // byte.
    for (int row = 0; row < 20000; ++row)
        log.raw({0xFF}).text(0x01, "a text long enough to fill pipes quickly");
    return log;
}

TEST_F(QuilletDump, AFailedWriteIsStatusFourWithTheReasonAndWinsOverTheLoadsStatus) {
    // The failing loads would end with status 1 by themselves. The table cannot be written either,
    // and 4 must win while the load's own message still comes first on standard error.
    struct Case {
        const char* name;
        LogBytes log;
        std::string loadFailure; // what standard error says of the load before the write error
    };
    const Case cases[] = {
        {"filled", goodLog(), ""},
        {"wrong version", LogBytes().raw({9, 9, 0xFF}),
         "Wrong log version.\nevents.log: byte 0: version bytes 09 09, the definition wants 01 "
         "00\n"},
        {"corrupted", LogBytes().raw({1, 0}).text(0x01, "before any record"),
         ".DEF or .LOG corrupted\nevents.log: byte 2: field before the first record\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFiles("test.def", c.log);
        for (const char* format : {"csv", "json"}) {
            // Writes to /dev/full are refused with "no space left", which makes the failure
            // certain without filling a disk. The fixture's dump() cannot be used, as it sends
            // standard output to a file of its own.
            const int status = runCommandIn(
                dir.path(), commandQuoted(besideThisProgram(QUILLET_DUMP_PATH)) + " --format " +
                                format + " test.def >/dev/full 2>err.txt");
            EXPECT_EQ(status, 4) << format;
            // The whole text is compared, so the write error must be told once, and after the
            // load's failure.
            EXPECT_EQ(contentOf((dir.path() / "err.txt").string()),
                      c.loadFailure + "quillet-dump: write error: No space left on device\n");
        }
    }
}

TEST_F(QuilletDump, AReportHelpOrVersionThatCannotBeWrittenIsStatusFour) {
    // The version bytes 09 09 do not match the definition, so the check by itself would end with
    // 1. Status 4 shows that the report's failed write comes before its finding.
    writeFiles("test.def", LogBytes().raw({9, 9}));
    for (const char* arguments : {"--check test.def", "--help", "--version"}) {
        SCOPED_TRACE(arguments);
        const int status =
            runCommandIn(dir.path(), commandQuoted(besideThisProgram(QUILLET_DUMP_PATH)) + " " +
                                         arguments + " >/dev/full 2>err.txt");
        EXPECT_EQ(status, 4);
        EXPECT_EQ(contentOf((dir.path() / "err.txt").string()),
                  "quillet-dump: write error: No space left on device\n");
    }
}

TEST_F(QuilletDump, AReaderThatGoesAwayEndsItQuietlyByTheSignal) {
    writeFiles("test.def", bigLog());
    const std::string err = (dir.path() / "err.txt").string();
    // Whether the caller left the signal at its default or ignored it, the exporter ends as a
    // program writing into a closed pipe does, with nothing on standard error.
    for (const auto disposition : {SIG_DFL, SIG_IGN}) {
        // The two rounds differ in what the exporter inherits: with the signal ignored, a write
        // fails with an error instead of ending the program, and the outcome must be the same
        // nevertheless.
        SCOPED_TRACE(disposition == SIG_DFL ? "default" : "ignored");
        PipedDump dump(dir.path().string(), err, {"test.def"}, disposition);
        ASSERT_TRUE(dump.started());
        // Waiting for the first byte makes sure the exporter has got as far as writing its table,
        // so that the closing on the next line meets it in the middle of the output.
        EXPECT_TRUE(dump.readByte().has_value());
        dump.closeReader();
        EXPECT_TRUE(endedBySigpipe(dump.waitForEnd()));
        EXPECT_EQ(contentOf(err), "");
    }
}

#endif

} // namespace
} // namespace quillet::test

namespace quillet::test {
namespace {

/// A load host that tells nobody anything.
class QuietHost final : public LoadHost {
public:
    // The tests read the outcome from the result of runLoad, so the message and the request to end
    // have nothing to add and are dropped.
    void showMessage(std::string_view, std::string_view, std::string_view) override {}
    void requestEnd() override {}
};

/// The own numbers of the rows a JSON table holds.
std::vector<std::string> jsonRowNumbers(const std::string& json) {
    std::vector<std::string> numbers;
    const nlohmann::json table = nlohmann::json::parse(json);
    // Cell 0 is the "#" column, which holds a row's number in the whole table, not its place among
    // the rows written. at() throws when the key or the cell is missing, so a table of another
    // shape fails the test.
    for (const auto& row : table.at("rows"))
        numbers.push_back(row.at(0).get<std::string>());
    return numbers;
}

// Checks the exporter against the viewer's model instead of against written expectations: both get
// the same files and the same filter, and must keep the same rows in the same order.
TEST_F(QuilletDump, AFilterWritesTheRowsTheViewersFilterShows) {
    // Chosen for what can go wrong between the two: letters that differ in case, a single-byte and
    // a UTF-8 spelling of accented letters, an empty text, and the comma and the quote that CSV
    // treats specially.
    const char* const words[] = {"VALVE-A",     "valve-b", "Valve-B", "pump", "\xC9t\xE9",
                                 "caf\xC3\xA9", "",        "a,b",     "x\"y"};
    struct Query {
        const char* text;
        // A caption or a column number as --column takes it. "3" is the third column after "#",
        // and "(n09)" exists only in a table whose log has a field with tag 09.
        const char* column; // "" for any
        bool matchCase;
        bool invert;
    };
    const Query queries[] = {
        {"valve", "", false, false},
        {"VALVE", "", true, false},
        {"valve-b", "Sensor (s01)", false, true},
        {"1", "3", false, false},
        {"7", "", false, true},
        {"b", "2", false, false},
        {"zz", "", false, false},
        {"a", "(n09)", false, false},
    };
    // A fixed seed with plain remainders gives the same tables in each run, so a failure named by
    // table and filter can be repeated.
    std::mt19937 random(20261215);
    for (int table = 0; table < 6; ++table) {
        LogBytes log;
        log.raw({1, 0});
        const int rows = 1 + static_cast<int>(random() % 60);
        for (int row = 0; row < rows; ++row) {
            log.raw({0xFF});
            // Each field is left out in part of the rows: tag 01 in about one of five, tag 02 in
            // two of three, tag 03 in half. A row may have no field at all, and must still count
            // in the numbering.
            if (random() % 5 != 0) log.text(0x01, words[random() % std::size(words)]);
            if (random() % 3 == 0) log.text(0x02, words[random() % std::size(words)]);
            if (random() % 2 == 0) log.field(0x03, {static_cast<std::uint8_t>(random() % 256)});
            // The definition does not name tag 09, so its column is one the load adds when the tag
            // turns up.
            if (random() % 7 == 0) log.field(0x09, {1, 2});
        }
        dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF,
                                             {"Sensor (s01)", "Note (s02)", "Count 03)"}));
        dir.write("events.log", log.bytes());

        LogListModel model;
        {
            // This load runs in the test program itself, and both test.def and the log it names
            // are relative paths, so the working directory must be the test's while it runs.
            const ScopedCurrentDirectory inDir(dir.path());
            QuietHost host;
            ASSERT_EQ(runLoad("test.def", model.table(), host).outcome, LoadOutcome::Filled);
        }
        for (const Query& query : queries) {
            int column = -1;
            const std::string name = query.column;
            // Finds the column by caption or by number, starting after "#" and stopping at the
            // first match. An empty name leaves -1, which the filter below takes as all columns.
            for (int at = 1; at < model.columnCount() && !name.empty() && column < 0; ++at) {
                if (model.columnCaption(at) == name || std::to_string(at) == name) column = at;
            }
            // The exporter refuses a --column that names no column, with status 2, so there would
            // be no rows to compare.
            if (!name.empty() && column < 0) continue; // a column this table lacks
            model.filter({query.text, query.matchCase, column}, query.invert);
            std::vector<std::string> shown;
            // Column 0 of a filtered model gives the row's own number, the same that
            // jsonRowNumbers takes from the exporter's output.
            for (int row = 0; row < model.rowCount(); ++row)
                shown.push_back(model.text(row, 0));

            std::string arguments =
                std::string("--format json --filter ") + commandQuoted(query.text);
            if (!name.empty()) arguments += " --column " + commandQuoted(name);
            if (query.matchCase) arguments += " --match-case";
            if (query.invert) arguments += " --invert";
            const DumpRun run = dump(arguments + " test.def");
            // Stops at a failed run, as its output would not parse as a table and the exception
            // would hide the message.
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(jsonRowNumbers(run.out), shown)
                << "table " << table << ", filter " << arguments;
        }
    }
}

TEST_F(QuilletDump, FilterOptionsAreUsageErrorsWhereTheyMeanNothing) {
    writeFiles("test.def", goodLog());
    struct Case {
        std::string arguments;
        const char* says;
    };
    // The quotes bring an empty argument through the command line. Without them the option would
    // take the next word, test.def, as its value.
    const std::string empty = commandQuoted("");
    const Case cases[] = {
        {"--check --filter AB test.def", "--check writes no table"},
        {"--column 1 test.def", "--column goes with --filter only"},
        {"--column 1 --where \"Name = 1\" test.def", "--column goes with --filter only"},
        {"--invert test.def", "go with --filter or --where only"},
        {"--match-case test.def", "go with --filter or --where only"},
        {"--check --where \"Name = x\" test.def", "--check writes no table"},
        {"--filter AB --column Nothing test.def", "names no column"},
        {"--filter AB --column 9 test.def", "names no column"},
        {"--filter " + empty + " test.def", "the filter text is empty"},
        {"--filter " + empty + " --invert test.def", "the filter text is empty"},
        {"--filter AB --column " + empty + " test.def", "names no column"},
    };
    // The message is checked as well as the status, since status 2 alone would not show that the
    // line was refused for the reason the case is about.
    for (const Case& c : cases) {
        const DumpRun run = dump(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << ": " << run.err;
    }
    // An empty --column names the column without a caption, if there is one.
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)", ""}));
    const DumpRun unnamed = dump("--filter 7 --column " + empty + " test.def");
    EXPECT_EQ(unnamed.status, 0) << unnamed.err;
    // The 7 stands in (n02) and not in the unnamed column, so a filter held to that column keeps
    // no row. The header without rows, with status 0, shows that the empty name was understood as
    // a column.
    EXPECT_EQ(unnamed.out, "#,Name (s01),,(n02)\r\n");
    writeFiles("test.def", goodLog());
    const DumpRun named = dump("--filter AB --column 1 test.def");
    EXPECT_EQ(named.out, "#,Name (s01),(n02)\r\n1,AB,\r\n");
    // A wrong column name is answered with a list of those there are, numbered as --column accepts
    // them.
    EXPECT_NE(dump("--filter AB --column Nothing test.def").err.find("  1  Name (s01)"),
              std::string::npos);
}

TEST_F(QuilletDump, WhereWritesTheRowsAConditionHoldsForInEveryFormatAndEncoding) {
    dir.write("test.def",
              definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)", "Reading (n02)"}));
    // Three rows set around the condition used below: row 1 has 90 and is kept by its number, row
    // 2 has exactly 80 and is kept by its name alone, and row 3 has no name and the bytes FF FF FF
    // FF, which read as -1, so neither half holds.
    dir.write("events.log", LogBytes()
                                .raw({1, 0, 0xFF})
                                .text(0x01, "pump")
                                .field(0x02, {90})
                                .raw({0xFF})
                                .text(0x01, "Valve \xC9")
                                .field(0x02, {80})
                                .raw({0xFF})
                                .field(0x02, {0xFF, 0xFF, 0xFF, 0xFF})
                                .bytes());
    // The leading blank lets the option be appended directly to others.
    const std::string where = " --where " + commandQuoted("Reading > 80 or Name like \"v*\"");
    const DumpRun csv = dump(where + " test.def");
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "#,Name (s01),Reading (n02)\r\n1,pump,90\r\n2,Valve \xC3\x89,80\r\n");
    // The bytes encoding writes the stored C9 as it is, where the shown text above has its UTF-8
    // form C3 89. The rows chosen must be the same.
    const DumpRun bytes = dump("--encoding bytes" + where + " test.def");
    EXPECT_EQ(bytes.out, "#,Name (s01),Reading (n02)\r\n1,pump,90\r\n2,Valve \xC9,80\r\n");
    const DumpRun json = dump("--format json" + where + " test.def");
    EXPECT_EQ(jsonRowNumbers(json.out), (std::vector<std::string>{"1", "2"}));
    const DumpRun jsonl = dump("--format jsonl --encoding bytes" + where + " test.def");
    std::vector<int> rows;
    for (const nlohmann::json& line : jsonLines(jsonl.out))
        if (line.contains("row")) rows.push_back(line["row"].get<int>());
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    // The others, and with --filter the rows that hold both.
    EXPECT_EQ(dump("--invert" + where + " test.def").out,
              "#,Name (s01),Reading (n02)\r\n3,,-1\r\n");
    EXPECT_EQ(dump("--filter valve" + where + " test.def").out,
              "#,Name (s01),Reading (n02)\r\n2,Valve \xC3\x89,80\r\n");
    // With --match-case VALVE no longer equals the stored Valve, so nothing is left, and the run
    // still writes its header.
    EXPECT_EQ(dump("--filter VALVE --match-case" + where + " test.def").out,
              "#,Name (s01),Reading (n02)\r\n");
    // The same option also applies to the comparisons inside a condition: the log has pump, not
    // PUMP.
    EXPECT_EQ(dump("--where " + commandQuoted("Name = PUMP") + " --match-case test.def").out,
              "#,Name (s01),Reading (n02)\r\n");
}

TEST_F(QuilletDump, AConditionWithAnErrorIsAUsageErrorThatSaysWhatAndWhere) {
    // Two captions start with Name, which makes the bare word ambiguous. They are columns 4 and 5,
    // hence the advice to write #4.
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF,
                                         {"Sensor (s01)", "Logged at (t02)", "Reading (n03)",
                                          "Name (s04)", "Name (s05)"}));
    dir.write("events.log", LogBytes().raw({1, 0, 0xFF}).field(0x03, {1}).bytes());
    struct Case {
        const char* condition;
        const char* says;
    };
    // Positions count from 1: "Reading > " has 10 characters, so the missing value is at character
    // 11, one past the end, and the caret stands under that place after the two blanks of
    // indentation.
    const Case cases[] = {
        {"Reading > ", "quillet-dump: --where: a value is missing after \">\" at character 11\n"
                       "  Reading > \n"
                       "            ^\n"},
        {"Temp > 80", "quillet-dump: --where: no column is named \"Temp\" (columns: Sensor, "
                      "Logged at, Reading, \u2026)\n"
                      "  Temp > 80\n"
                      "  ^^^^\n"},
        {"Reading > 80x", "quillet-dump: --where: \"80x\" is not a number\n"},
        {"Reading = \"high\"", "quillet-dump: --where: \"Reading\" holds numbers, so it cannot "
                               "be compared with \"high\"\n"},
        {"Name = 1", "quillet-dump: --where: \"Name\" names 2 columns: write \"Name (s04)\" or "
                     "#4\n"},
        {"Sensor contains \"\"", "there is nothing to look for"},
        // The column a condition names must be there when it is applied.
        {"#9 is empty", "there is no column #9: the columns are #1 to #5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const DumpRun run = dump("--where " + commandQuoted(c.condition) + " test.def");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // An error in its words is told before the log is even looked for.
    std::filesystem::remove(dir.file("events.log"));
    // With --follow an absent log is waited for, so this run comes back with 2 only because the
    // condition is read first. If the order changed, the call would not return.
    EXPECT_EQ(dump("--follow --where " + commandQuoted("Reading >") + " test.def").status, 2);
}

/// A random condition over the columns of conditionLog, of up to `depth` levels of and, or and
/// not.
std::string randomCondition(std::mt19937& random, int depth) {
    // Draws one of the spellings given. The draws for the pieces of one condition all come from
    // the same generator, so adding a choice or a draw changes the conditions that follow.
    const auto pick = [&](std::initializer_list<const char*> choices) {
        return std::string(choices.begin()[random() % choices.size()]);
    };
    // One draw in three joins two smaller conditions, as long as depth is left. Depth 2 thus gives
    // at most three joins over four comparisons.
    if (depth > 0 && random() % 3 == 0) {
        const std::string join = pick({"and", "or", "AND", "Or"});
        std::string joined = randomCondition(random, depth - 1) + " " + join + " " +
                             randomCondition(random, depth - 1);
        // The brackets come at random, so that the precedence of and, or and not is exercised as
        // well. A "not" in front of an unbracketed join stands before its first part only.
        if (random() % 2 == 0) joined = "(" + joined + ")";
        return random() % 4 == 0 ? "not " + joined : joined;
    }
    const std::string op = pick({"=", "!=", "<", "<=", ">", ">="});
    switch (random() % 9) {
    case 0:
        // A column is named in three ways here: by the bare name, by the full caption in quotes,
        // and by its number with #. The values are quoted or bare words, in cases that differ from
        // those in the log.
        return pick({"Sensor", "\"Sensor (s01)\"", "#1"}) + " " + op + " " +
               pick({"\"pump\"", "PUMP", "\"valve-b\"", "\"\"", "\"Valve\"", "x"});
    case 1:
        return pick({"Sensor", "Note"}) + " " +
               pick({"contains", "like", "not like", "not contains"}) + " " +
               pick({"\"v*\"", "\"*b\"", "pump", "\"?ump\"", "A", "\"*\""});
    case 2:
        // A date without a time, a date with minutes and one with seconds are mixed, so that the
        // comparisons run over values of different precision.
        return pick({"Logged at", "#2", "logged at"}) + " " + op + " " +
               pick({"2024-03-01", "2024-03-02", "2024-03-01 12:00", "2024-02-29 23:59:59",
                     "2023-12-31"});
    case 3:
        return pick({"Day", "#3"}) + " " + op + " " +
               pick({"2024-03-01", "2059-12-31", "1960-01-01", "1999-06-30"});
    case 4:
        // Besides plain numbers this has the two hexadecimal spellings, both ends of a signed
        // 32-bit range, and quoted byte texts such as "00 50" for fields that are shown as bytes.
        return pick({"Reading", "#4"}) + " " + op + " " +
               pick({"0", "80", "255", "-1", "$FF", "0x7FFFFFFF", "-2147483648", "\"00 50\"",
                     "\"01\""});
    case 5:
        // The lower bound is at most 3 and the upper at least 4, so the range is never turned
        // round. "row" stands for the row's own number.
        return pick({"Reading", "Status", "row"}) + " " + pick({"between", "not between"}) + " " +
               pick({"0", "3", "-5"}) + " and " + pick({"4", "100", "255"});
    case 6:
        return pick({"Status", "Reading", "row"}) + " " + pick({"in", "not in"}) + " (" +
               pick({"1", "3", "255"}) + ", " + pick({"4", "0", "$10"}) + ")";
    case 7:
        return pick({"Sensor", "Logged at", "Day", "Reading", "Status", "Note"}) + " " +
               pick({"is empty", "is not empty", "IS NOT EMPTY"});
    default:
        // Text tests on columns that hold times, numbers or days: these look at the text a cell
        // shows, so the exporter and the model must render it alike.
        return pick({"Logged at", "Reading", "Day"}) + " " + pick({"contains", "like"}) + " " +
               pick({"\"2024\"", "5", "\"*.3.*\"", "\"1?\"", "\"*0 \""});
    }
}

/// A generated log over each rendering, with cells left out at random.
LogBytes conditionLog(std::mt19937& random) {
    const char* const words[] = {"pump", "PUMP", "valve-b", "Valve-B", "", "ab", "caf\xC3\xA9"};
    // The days around the turn of the two-digit years, 12/31/59 and 01/01/60, answer to the
    // 2059-12-31 and 1960-01-01 that randomCondition asks for. "ab/cd/ef" has the shape of a day
    // without being one.
    const char* const days[] = {"03/01/24", "12/31/59", "01/01/60", "06/30/99", "ab/cd/ef"};
    LogBytes log;
    log.raw({1, 0});
    const int rows = 1 + static_cast<int>(random() % 40);
    for (int row = 0; row < rows; ++row) {
        log.raw({0xFF});
        if (random() % 5 != 0) log.text(0x01, words[random() % std::size(words)]);
        if (random() % 4 != 0) {
            // Two bytes, the low one first: 2024 is 07E8 and becomes E8 07.
            const auto part = [&](int value) {
                return std::vector<std::uint8_t>{static_cast<std::uint8_t>(value & 0xFF),
                                                 static_cast<std::uint8_t>(value >> 8)};
            };
            std::vector<std::uint8_t> time;
            // Year, month, day, hour, minute and second, 12 bytes in all. The day is 29 about once
            // in three, which together with month 2 gives a leap day in 2024 and a day that does
            // not exist in 2023.
            for (const int value :
                 {2023 + static_cast<int>(random() % 2), 1 + static_cast<int>(random() % 12),
                  static_cast<int>(random() % 3 == 0 ? 29 : 1 + random() % 3),
                  static_cast<int>(random() % 24), static_cast<int>(random() % 2 * 59), 59}) {
                const auto bytes = part(value);
                time.insert(time.end(), bytes.begin(), bytes.end());
            }
            log.field(0x02, time);
        }
        if (random() % 3 != 0) log.text(0x03, days[random() % std::size(days)]);
        // The same tag comes as one byte, as four bytes, as two bytes or not at all, so a single
        // column mixes plain numbers, possibly negative ones, values of another length and empty
        // cells.
        switch (random() % 4) {
        case 0:
            log.field(0x04, {static_cast<std::uint8_t>(random() % 256)});
            break;
        case 1: {
            const auto value = static_cast<std::uint32_t>(random());
            // Low byte first, so the four bytes hold the drawn value as a 32-bit number.
            log.field(0x04,
                      {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(value >> 16),
                       static_cast<std::uint8_t>(value >> 24)});
            break;
        }
        case 2:
            // Gives the bytes 00 00 or 00 50. The second is what the value "00 50" in
            // randomCondition is meant to meet.
            log.field(0x04, {0x00, static_cast<std::uint8_t>(random() % 2 * 0x50)});
            break;
        default:
            break;
        }
        if (random() % 2 == 0) log.field(0x05, {static_cast<std::uint8_t>(random() % 6)});
        if (random() % 3 == 0) log.text(0x06, words[random() % std::size(words)]);
    }
    return log;
}

TEST_F(QuilletDump, AConditionWritesTheRowsTheViewersConditionFilterShows) {
    std::mt19937 random(20261218);
    // Counts the conditions that both sides accepted and whose rows were compared.
    int compared = 0;
    for (int table = 0; table < 5; ++table) {
        dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF,
                                             {"Sensor (s01)", "Logged at (t02)", "Day (x03)",
                                              "Reading (n04)", "Status (n05)", "Note (s06)"}));
        dir.write("events.log", conditionLog(random).bytes());
        LogListModel model;
        {
            const ScopedCurrentDirectory inDir(dir.path());
            QuietHost host;
            ASSERT_EQ(runLoad("test.def", model.table(), host).outcome, LoadOutcome::Filled);
        }
        for (int query = 0; query < 50; ++query) {
            // Drawn afresh for each query, while the table stays for 50 of them, since loading is
            // done once and the exporter is run for each.
            const std::string condition = randomCondition(random, 2);
            const bool matchCase = random() % 4 == 0;
            const bool invert = random() % 4 == 0;
            // The model's side of the comparison. Binding gives either a test for rows or an
            // error, and matching case is settled here, whereas inverting is left to the filter.
            const BoundCondition bound = conditionTest(model.table(), condition, matchCase);
            std::string arguments = "--format json --where " + commandQuoted(condition);
            if (matchCase) arguments += " --match-case";
            if (invert) arguments += " --invert";
            const DumpRun run = dump(arguments + " test.def");
            if (const auto* error = std::get_if<ConditionError>(&bound)) {
                // Only the empty text a contains cannot look for is refused here.
                EXPECT_EQ(run.status, 2) << condition;
                // Both sides must refuse the same condition for the same reason, so the message
                // found in this process has to occur in the program's output.
                EXPECT_NE(run.err.find(error->message), std::string::npos) << run.err;
                continue;
            }
            FilterSettings settings;
            settings.condition = std::get<std::shared_ptr<const RowTest>>(bound);
            settings.invert = invert;
            // Each call replaces the filter of the query before it, so the model needs no reset
            // between queries.
            model.filter(settings);
            std::vector<std::string> shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown.push_back(model.text(row, 0));
            ASSERT_EQ(run.status, 0) << condition << ": " << run.err;
            EXPECT_EQ(jsonRowNumbers(run.out), shown) << "table " << table << ", " << arguments;
            ++compared;
        }
    }
    // Out of 250 conditions. Without this floor the test could pass with nearly all of them
    // refused and hardly any rows compared.
    EXPECT_GT(compared, 200);
}

} // namespace
} // namespace quillet::test

namespace quillet::test {
namespace {

/// Runs quillet-dump --follow in the background on a log the test writes as it goes, and reads
/// its output as it comes.
class FollowingDump : public testing::Test {
protected:
    ~FollowingDump() override {
        // Destroying a thread that was not joined ends the whole test program, which would happen
        // when an assertion leaves a test before status(). Joining here also comes before the
        // members are destroyed, so the thread no longer uses dir or status_.
        if (running_.joinable()) running_.join();
    }

    /// Starts quillet-dump with `arguments` in the directory of the test's files.
    void start(const std::string& arguments) {
        // Built before the thread starts and copied into it, as the local string is gone once
        // start returns.
        const std::string command = commandQuoted(besideThisProgram(QUILLET_DUMP_PATH)) + " " +
                                    arguments + " >" + commandQuoted(outputs_.file("stdout")) +
                                    " 2>" + commandQuoted(outputs_.file("stderr"));
        // The thread assigned over must have been joined, or the program is terminated. A test
        // that starts the exporter several times therefore calls status() between two starts.
        running_ = std::thread([this, command] { status_ = runCommandIn(dir.path(), command); });
    }

    /// Waits until `done(output)` holds, or fails the test after a long while.
    template <typename Done> bool waitFor(const char* what, Done&& done) {
        // 600 looks 50 ms apart make about 30 s. It returns as soon as the condition holds, so the
        // long limit costs time only in a failing test.
        for (int tries = 0; tries < 600; ++tries) {
            if (done(out())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Recorded without leaving the test, since this helper returns a bool that the caller can
        // assert on or use to go on to an orderly end.
        ADD_FAILURE() << "waited in vain for " << what << "; output so far:\n"
                      << out() << "\nerrors:\n"
                      << err();
        return false;
    }
    // Counts finished lines, the header or columns lines among them. It asks for at least `count`,
    // because several lines may arrive between two looks.
    bool waitForLines(std::size_t count) {
        return waitFor("lines", [&](const std::string& text) {
            return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count;
        });
    }

    /// The exit status, once it has ended by itself.
    int status() {
        // Waits for the exporter, and the join also makes the thread's write to status_ visible
        // here. It can be called once per start, as joining a second time throws.
        running_.join();
        return status_;
    }

    void append(const LogBytes& bytes) {
        // Adds to the file as it is, in contrast to dir.write, which replaces it. The stream is
        // closed on return, so the bytes are out before the test waits for their effect.
        std::ofstream log(dir.file("events.log"), std::ios::binary | std::ios::app);
        log.write(reinterpret_cast<const char*>(bytes.bytes().data()),
                  static_cast<std::streamsize>(bytes.bytes().size()));
    }

    std::string out() const { return contentOf(outputs_.file("stdout")); }
    std::string err() const { return consoleLines(contentOf(outputs_.file("stderr"))); }

    TempDir dir;

    /// Follows a log of 50 rows that the device, holding it open, writes 10 more rows into after
    /// it was renamed away (as log rotation does: another log is made under its name) or deleted
    /// (and made again later): every row is written before following ends.
    void followThroughRotation(bool deleted) {
        dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Count (n01)"}));
        dir.write("events.log", Bytes{1, 0});
        start("--follow test.def");
        // Kept open through the rename or removal below. On a POSIX system the open stream goes on
        // writing into the same file, whatever its name has become.
        std::ofstream device(dir.file("events.log"), std::ios::binary | std::ios::app);
        const auto write = [&](int first, int count) {
            // One record a row: marker FF, tag 01, length 1, and the row's number as its value. At
            // most 60 fits one byte, so each row's cell equals its number and a lost or doubled
            // row is seen at once.
            for (int row = first; row < first + count; ++row)
                device << '\xFF' << '\x01' << '\x01' << static_cast<char>(row);
            device.flush();
        };
        write(1, 50);
        // The header and 50 rows. The renaming must not begin before the exporter has the log open
        // and has read it, or it would start on the new file.
        const bool first = waitForLines(51);
        if (deleted) {
            std::filesystem::remove(dir.file("events.log"));
        } else {
            std::filesystem::rename(dir.file("events.log"), dir.file("events.log.1"));
            dir.write("events.log", "");
        }
        write(51, 10);
        device.close();
        // A deleted log made again ends following once the old file's rows are out.
        const bool all = first && waitForLines(deleted ? 60 : 61);
        if (deleted) dir.write("events.log", "");
        // Compared without stopping even when a wait has failed: by now another file has the log's
        // name in both variants, so the exporter can end and be joined.
        EXPECT_EQ(status(), 1);
        EXPECT_TRUE(all);
        std::string expected = "#,Count (n01)\r\n";
        for (int row = 1; row <= 60; ++row)
            expected += std::to_string(row) + "," + std::to_string(row) + "\r\n";
        // The whole output is compared after the end, which is where the row that may have been
        // held back is accounted for.
        EXPECT_EQ(out(), expected);
    }

private:
    // Kept apart from dir, so that the exporter's own output never lies beside the log it follows.
    TempDir outputs_;
    std::thread running_;
    // Written by the background thread and to be read only after it was joined.
    int status_ = -1;
};

TEST_F(FollowingDump, WritesRowsAsTheyCompleteAndAgainWhenTheyGainFieldsUntilTheLogShrinks) {
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"}));
    dir.write("events.log", goodLog().bytes());
    start("--follow --format jsonl test.def");
    // Row 2 is the last: written once the log has been quiet for a while.
    ASSERT_TRUE(waitForLines(3));
    // Row 2 gains a field, then row 3 starts with a column of its own, then a field of it is cut
    // short by the end of the file: its row is written once the log is quiet, its field later.
    append(LogBytes().text(0x01, "CD").raw({0xFF}).field(0x03, {5}).raw({0xFF}).raw({0x01, 3}));
    // The three lines before, then a new columns line for (n03), row 2 again with CD, row 3, and
    // row 4 without its unfinished field, whose header 01 03 announces three bytes that are not
    // there yet.
    ASSERT_TRUE(waitForLines(7));
    append(LogBytes().raw({'X', 'Y', 'Z'}));
    // The bytes X, Y and Z complete that field, so row 4 is written a second time. A reader of the
    // output takes the last line with a row's number as the valid one.
    ASSERT_TRUE(waitForLines(8));
    dir.write("events.log", LogBytes().raw({1, 0}).bytes()); // cut short by someone
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(out(), "{\"columns\": [\"#\", \"Name (s01)\", \"(n02)\"]}\n"
                     "{\"row\": 1, \"caption\": \"1\", \"cells\": [\"AB\", \"\"]}\n"
                     "{\"row\": 2, \"caption\": \"2\", \"cells\": [\"\", \"7\"]}\n"
                     "{\"columns\": [\"#\", \"Name (s01)\", \"(n02)\", \"(n03)\"]}\n"
                     "{\"row\": 2, \"caption\": \"2\", \"cells\": [\"CD\", \"7\", \"\"]}\n"
                     "{\"row\": 3, \"caption\": \"3\", \"cells\": [\"\", \"\", \"5\"]}\n"
                     "{\"row\": 4, \"caption\": \"4\", \"cells\": [\"\", \"\", \"\"]}\n"
                     "{\"row\": 4, \"caption\": \"4\", \"cells\": [\"XYZ\", \"\", \"\"]}\n"
                     "{\"outcome\": \"log changed\", \"message\": \"the log shrank\"}\n");
    EXPECT_EQ(err(), "quillet-dump: events.log: the log shrank; stopped following it\n");
}

TEST_F(FollowingDump, WaitsForALogThatAppearsLateAndWritesLaterColumnsAsFurtherCsvCells) {
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"}));
    start("--follow test.def");
    // The log is made only after the exporter has said that it waits. Made earlier, it might be
    // found at once, and the waiting would go untested.
    ASSERT_TRUE(waitFor("word of waiting", [&](const std::string&) {
        return err().find("waiting for log file 'events.log'") != std::string::npos;
    }));
    dir.write("events.log", LogBytes().raw({1}).bytes()); // made, its header not yet written
    // Leaves time for the exporter to look at a log of one byte, which must be taken as not yet
    // finished and not as a wrong version.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    append(LogBytes().raw({0}).raw({0xFF}).text(0x01, "AB").raw({0xFF}).text(0x01, "CD"));
    ASSERT_TRUE(waitForLines(3));
    append(LogBytes().field(0x02, {7}).raw({0xFF}).field(0x04, {1, 0}).raw({0xFF}));
    // Three more lines: row 2 again with its 7, row 3 and the still empty row 4. A CSV header
    // cannot be written again, so the new columns show up as longer rows.
    ASSERT_TRUE(waitForLines(6));
    // Another file under the log's name ends it. The log is moved away first: Windows lets no
    // file be moved onto one that is open, and quillet-dump holds the log open.
    dir.write("other.log", goodLog().bytes());
    std::filesystem::rename(dir.file("events.log"), dir.file("events.log.1"));
    std::filesystem::rename(dir.file("other.log"), dir.file("events.log"));
    EXPECT_EQ(status(), 1);
    // Row 2, written when the log went quiet, again with its new field; (n04) from row 3 on.
    EXPECT_EQ(out(), "#,Name (s01)\r\n1,AB\r\n2,CD\r\n2,CD,7,\r\n3,,,01 00 \r\n4,,,\r\n");
    const std::string errors = err();
    EXPECT_NE(errors.find("gained columns"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("gained columns"), errors.rfind("gained columns")) << "said once";
    EXPECT_NE(errors.find("events.log: the log was replaced"), std::string::npos) << errors;
}

#ifndef _WIN32
// Windows lets no one rename or delete a file that a stream of this library holds open (it does
// not share deletion), so there a device's log cannot go away under it this way.
TEST_F(FollowingDump, RowsWrittenIntoALogRenamedAwayAreWrittenBeforeItEnds) {
    followThroughRotation(false);
}

TEST_F(FollowingDump, RowsWrittenIntoADeletedLogAreWrittenBeforeItEnds) {
    followThroughRotation(true);
}
#endif

TEST_F(FollowingDump, AFilterJudgesEachRowOnAllItsFieldsOnceItIsComplete) {
    struct Case {
        const char* arguments;
        std::vector<int> rows;        // the rows written
        bool quietBeforeTheLastField; // the log stays quiet longer than a row is waited for
    };
    // Row 3 holds the text in a column that appears while following; row 5 gains it, in that
    // column, after the log was quiet for a while.
    const Case cases[] = {
        {"--filter 42", {2, 3, 5}, false},
        {"--filter 42 --invert", {1, 4}, true},
        {"--where \"Name contains pump\"", {1, 4, 5}, false},
        {"--where \"Name contains pump\" --invert", {2, 3}, false},
    };
    // Each round replaces the log while no exporter runs, as the round before it has ended with
    // status().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"}));
        dir.write("events.log", LogBytes()
                                    .raw({1, 0, 0xFF})
                                    .text(0x01, "pump")
                                    .raw({0xFF})
                                    .text(0x01, "valve 42")
                                    .bytes());
        start(std::string("--follow --format jsonl ") + c.arguments + " test.def");
        // The first columns line shows that following has begun, so tag 05 turns up while
        // following and not in the first load.
        ASSERT_TRUE(waitForLines(1));
        append(LogBytes()
                   .raw({0xFF})
                   .field(0x05, {42})
                   .raw({0xFF})
                   .text(0x01, "PUMP")
                   .field(0x05, {7})
                   .raw({0xFF})
                   .text(0x01, "PUMP"));
        // Every row but the last is complete: both lines of columns and two of rows 1 to 4.
        ASSERT_TRUE(waitForLines(4));
        if (c.quietBeforeTheLastField) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        // Carries no record marker, so it belongs to row 5, which until now held just PUMP. Judged
        // too early that row would have passed --filter 42 --invert, yet the expected rows leave
        // it out.
        append(LogBytes().field(0x05, {42}));
        std::this_thread::sleep_for(std::chrono::milliseconds(600)); // a few looks
        // Leaves the two version bytes. The shrinking is what makes the exporter stop, and the
        // pause before it lets the last field be read while it is still there.
        std::filesystem::resize_file(dir.file("events.log"), 2);
        EXPECT_EQ(status(), 1);
        std::vector<int> written;
        // Parsed after the exporter has ended, as a line cut off in the middle would make the
        // parser throw.
        for (const nlohmann::json& line : jsonLines(out())) {
            if (line.contains("row")) written.push_back(line["row"].get<int>());
        }
        EXPECT_EQ(written, c.rows) << out();
    }
}

TEST_F(FollowingDump, ALogWithNoRowsYetThatBreaksItsFormatEndsWithItsDiagnostic) {
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"}));
    dir.write("events.log", LogBytes().raw({1, 0}).bytes());
    start("--follow --format jsonl test.def");
    // Makes sure the header was accepted and following has begun, so that the fault is found by
    // the follower and not by the first load.
    ASSERT_TRUE(waitForLines(1));
    append(LogBytes().text(0x01, "AB")); // a field before any record
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(out(), "{\"columns\": [\"#\", \"Name (s01)\"]}\n"
                     "{\"outcome\": \"corrupted\", \"message\": \".DEF or .LOG corrupted\"}\n");
    EXPECT_EQ(err(), ".DEF or .LOG corrupted\nevents.log: byte 2: field before the first record\n");
}

TEST(FollowLog, AReadErrorOnALogWithNoRowsYetEndsWithItsDiagnostic) {
    TempDir dir;
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"}));
    dir.write("events.log", LogBytes().raw({1, 0}).bytes());
    const ScopedCurrentDirectory inDir(dir.path());
    // Passed to both the load and the follower, so the same object that let the load through can
    // fail the later reads.
    FailingFiles files;
    LogTable table;
    QuietHost host;
    const LoadResult loaded = runLoad("test.def", table, host, files);
    ASSERT_EQ(loaded.outcome, LoadOutcome::Filled);
    // The log grows, and reading what it gained fails.
    files.failReadsAfter("events.log", 2);
    {
        std::ofstream log("events.log", std::ios::binary | std::ios::app);
        // The literal is split because a hexadecimal escape takes as many digits as follow it:
        // "\x02AB" in one piece would be a single escape and not the length 2 with the text AB.
        log << "\xFF\x01\x02"
               "AB";
    }
    const std::string outPath = dir.file("out.txt");
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Starts after the last assertion that can leave the test early, so the capture is not left
    // switched on for the tests that follow.
    testing::internal::CaptureStderr();
    // The callback aborts the test program, so this also pins that followLog returns its status
    // here without ever calling it.
    const int status = followLog(
        table, loaded, FollowSettings{}, out, [](int) { std::abort(); }, files);
    const std::string err = testing::internal::GetCapturedStderr();
    // Writes out what the C library still holds in its buffer. Before that, reading the file could
    // show an empty or partial table.
    std::fclose(out);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(contentOf(outPath), "#,Name (s01)\r\n");
    EXPECT_EQ(err, ".DEF or .LOG corrupted\nevents.log: byte 2: read error\n");
}

#ifndef _WIN32

TEST_F(FollowingDump, AReaderThatGoesAwayEndsItByTheSignalWhetherRowsComeOrNot) {
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"}));
    const std::string errPath = dir.file("err.txt");
    // A log that grows after the reader left is noticed at the next write; a quiet one while
    // waiting for it.
    for (const bool grows : {true, false}) {
        SCOPED_TRACE(grows ? "the log grows" : "the log stays quiet");
        // Puts the two rows back, since the growing round has added to the log.
        dir.write("events.log", goodLog().bytes());
        PipedDump dump(dir.path().string(), errPath, {"--follow", "test.def"});
        ASSERT_TRUE(dump.started());
        // The reader takes what it wants and goes: the first byte, or every row of the quiet
        // log, after which nothing more is written.
        std::string read;
        // The growing round stops after one byte. The quiet round reads up to the start of row 2,
        // the last row, which comes only once the log has been quiet. An early end of the output
        // leaves the loop, and the checks below report it.
        while (read.empty() || (!grows && read.find("\r\n2,") == std::string::npos)) {
            const std::optional<char> byte = dump.readByte();
            if (!byte) break;
            read += *byte;
        }
        dump.closeReader();
        if (grows) append(LogBytes().raw({0xFF}).text(0x01, "more").raw({0xFF}));
        // In the quiet round there is no further row whose write could fail, so the exporter must
        // notice the missing reader while it waits, within the 10 s of waitForEnd.
        EXPECT_TRUE(endedBySigpipe(dump.waitForEnd()));
        EXPECT_EQ(contentOf(errPath), "");
    }
}

#else

TEST_F(FollowingDump, AReaderThatGoesAwayWhileTheLogIsQuietEndsItQuietly) {
    dir.write("test.def", definitionText("events.log", 2, 1, 0, 0xFF, {"Name (s01)"}));
    dir.write("events.log", goodLog().bytes());
    // TRUE makes both pipe handles inheritable, which the child needs for its output.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherited, 0));
    // Takes the reading end out of the inheritance again. If the child held it too, the pipe would
    // still have a reader after the test closed its own.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    const std::string dump = besideThisProgram(QUILLET_DUMP_PATH);
    // Not const, because CreateProcessA takes the command line through a pointer to writable
    // characters.
    std::string command = commandQuoted(dump) + " --follow test.def";
    PROCESS_INFORMATION process{};
    const std::string directory = dir.path().string();
    ASSERT_TRUE(CreateProcessA(dump.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               directory.c_str(), &startup, &process));
    // The child has its own handle by now. Keeping this one open would leave ReadFile waiting
    // after the child's end instead of failing.
    CloseHandle(writeEnd);
    // Every row of the quiet log, after which nothing more is written; then the reader goes.
    std::string read;
    char byte = 0;
    DWORD got = 0;
    while (read.find("\r\n2,") == std::string::npos && ReadFile(readEnd, &byte, 1, &got, nullptr) &&
           got == 1)
        read += byte;
    CloseHandle(readEnd);
    const DWORD waited = WaitForSingleObject(process.hProcess, 10000);
    // Keeps an exporter that did not end from outliving the test. 99 is not the status expected
    // below, so this case fails there as well.
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "still following 10 s after its reader went away";
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    // There is no SIGPIPE on Windows, so the reader's departure shows as the status of a failed
    // write.
    EXPECT_EQ(status, 4u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

#endif

} // namespace
} // namespace quillet::test
