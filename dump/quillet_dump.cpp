// quillet-dump: runs the viewer's load without a window and writes the table it produced.

#include "dump/definition_check.h"
#include "dump/follow_output.h"
#include "export/table_export.h"
#include "find/condition.h"
#include "find/row_filter.h"
#include "load/load_diagnostic.h"
#include "load/load_host.h"
#include "load/load_sequence.h"
#include "table/log_table.h"
#include "text/shown_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

namespace {

enum ExitStatus { kFilled = 0, kFailed = 1, kUsage = 2, kCannotOpen = 3, kWriteError = 4 };

/// Room kept through the load for what follows it: the failure's text, the filter's rows.
constexpr std::size_t kReserve = std::size_t{64} << 10;

/// Keeps the load's message for standard error and the JSON; the end request needs no action,
/// since the exporter ends once the table is written anyway.
class DumpHost : public quillet::LoadHost {
public:
    void showMessage(std::string_view text, std::string_view, std::string_view) override {
        message = text;
    }
    void requestEnd() override {}
    std::string message;
};

/// Ends the program for a failed write of the table: the output is unusable, whatever the load
/// said. A reader that went away (a pipe into `head`) ends it the way such a pipe ends any
/// program, by the signal, even where the signal was ignored; where there is no such signal it
/// ends quietly. Otherwise standard error still hears why the load failed, if it did
/// (`loadFailure`), before the write error.
[[noreturn]] void endForWriteError(int error, std::string_view loadFailure = {}) {
#ifdef SIGPIPE
    if (error == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
#endif
    if (error != EPIPE) {
        std::cerr << loadFailure;
        std::fprintf(stderr, "quillet-dump: write error: %s\n", std::strerror(error));
    }
    std::exit(kWriteError);
}

/// `text` as a terminal can show it whole: each line as visibleName shows a name, so that no
/// byte of a definition or of the command line reaches the terminal as a control.
std::string visibleLines(std::string_view text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        shown += quillet::visibleName(text.substr(at, end - at));
        if (end < text.size()) shown += '\n';
        at = end + 1;
    }
    return shown;
}

/// Makes standard output a console text's, whose lines end as the system's lines do, for the
/// help and the check's report; the table's own line ends are its format's.
void consoleTextOnStandardOutput() {
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_TEXT);
#endif
}

/// Writes `text` to standard output, as the table would be: a failed write is status 4.
void writeOut(std::string_view text) {
    quillet::FileSink sink(stdout);
    sink.write(text.data(), text.size());
    if (!sink.finish()) endForWriteError(sink.error());
}

/// The exporter's and the check's words for a file that cannot be opened.
int cannotOpen(std::string_view what, const std::string& path) {
    std::cerr << "quillet-dump: cannot open " << what << " file '" << quillet::visibleName(path)
              << "'\n";
    return kCannotOpen;
}

/// Writes the check's report to standard output; the status follows how the check ended.
int writeCheckReport(const std::string& definitionPath) {
    consoleTextOnStandardOutput();
    quillet::FileSink sink(stdout);
    const auto result = quillet::runCheck(definitionPath, sink);
    if (!sink.finish()) endForWriteError(sink.error());
    switch (result.outcome) {
    case quillet::CheckOutcome::Passed:
        return kFilled;
    case quillet::CheckOutcome::NoDefinition:
        return cannotOpen("definition", definitionPath);
    case quillet::CheckOutcome::NoLog:
        return cannotOpen("log", result.logFileName);
    case quillet::CheckOutcome::Malformed:
    case quillet::CheckOutcome::DefinitionUnreadable:
    case quillet::CheckOutcome::LogUnreadable:
    case quillet::CheckOutcome::WrongVersion:
        return kFailed;
    }
    return kFailed;
}

/// Whether --follow waits for the log before it follows it: while there is none, or while it
/// is shorter than its version bytes (made, but its header not written yet).
bool waitsForLog(const quillet::LoadResult& result) {
    if (result.outcome == quillet::LoadOutcome::NoLog) return true;
    if (result.outcome != quillet::LoadOutcome::WrongVersion) return false;
    const auto status = quillet::systemFiles().status(result.logFileName);
    return status && status->size < 2;
}

/// The column --column names: a number as --check lists the columns (1 is the first after the
/// row numbers), or a caption, the first column of that caption; none when it names none.
std::optional<int> columnNamed(const quillet::LogTable& table, const std::string& name) {
    if (!name.empty() && name.size() <= 9 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int number = std::stoi(name);
        if (number >= 1 && number < table.columnCount()) return number;
    }
    const std::string shown = quillet::shownText(name);
    for (int column = 1; column < table.columnCount(); ++column) {
        if (quillet::shownText(table.columnCaption(column)) == shown) return column;
    }
    return std::nullopt;
}

/// The rows the viewer's filter shows for the same settings.
std::vector<int> keptRows(const quillet::LogTable& table, const quillet::FilterSettings& settings) {
    const quillet::RowFilter filter(table, settings);
    std::vector<int> rows;
    std::vector<std::span<const std::uint8_t>> fields(
        static_cast<std::size_t>(table.columnCount()));
    table.forEachRow(fields, [&](int row, std::span<std::span<const std::uint8_t>> byColumn) {
        if (filter.passes(row, byColumn)) rows.push_back(row);
        std::fill(byColumn.begin(), byColumn.end(), std::span<const std::uint8_t>());
    });
    return rows;
}

/// What --filter, --where and the options that go with them ask for.
struct FilterRequest {
    std::optional<std::string> text;      ///< --filter
    std::optional<std::string> column;    ///< --column
    std::optional<std::string> condition; ///< --where
    bool matchCase = false;
    bool invert = false;

    /// Whether any of the filter's options was given.
    [[nodiscard]] bool given() const { return text || column || condition || matchCase || invert; }
};

/// What --help says of conditions.
constexpr const char* kConditionHelp = R"help(Conditions (--where):
  COLUMN = VALUE, and likewise !=, <, <=, >, >=   by the column's type: numbers as
                                     numbers, dates as dates, texts by their
                                     characters, hex bytes byte by byte
  COLUMN between VALUE and VALUE     both ends included
  COLUMN in (VALUE, VALUE, ...)      any of them
  COLUMN contains TEXT               in the text the cell shows
  COLUMN like PATTERN                the whole text the cell shows: * any run
                                     of characters, ? one character
  COLUMN is empty, COLUMN is not empty
  joined with and, or, not and parentheses; and binds tighter than or.
  Keywords in any case. A cell without a field has no value: only is empty
  holds for it.
COLUMN: a caption's name without its marker (Reading for "Reading (n05)"),
  where one column has that name; a whole caption in double quotes
  ("Reading (n05)"); #N, the column numbered N as --check lists them; row,
  the row's own number. A column named like a keyword is quoted or numbered.
VALUE: a number as the definition writes numbers (-12, 255, $FF, 0xFF); a
  date 2024-03-01, or a date and time 2024-03-01 12:00 or 2024-03-01 12:00:00;
  a text in double quotes ("" for a quote in it); for hex cells, hex bytes in
  quotes ("01 AB"). A date alone against a date-and-time column stands for its
  whole day: = and != that day, < before its first second, >= from it on,
  > after its last second, <= up to it.
Examples:
  quillet-dump --where 'Reading > 80'
  quillet-dump --where 'Logged at between 2024-03-03 10:00 and 2024-03-03 10:05'
  quillet-dump --where 'Status in (3, 4) and Sensor = "main"'
  quillet-dump --where 'Logged at = 2024-03-03 and Message is not empty' --format jsonl)help";

/// What standard error says of an error in --where's condition: the message, then the condition
/// with the characters it is about marked under it.
std::string conditionErrorText(std::string_view condition, const quillet::ConditionError& error) {
    std::string text = "quillet-dump: --where: " + error.message + '\n';
    if (condition.find('\n') != std::string_view::npos) return text;
    text += "  " + quillet::visibleName(condition) + "\n  ";
    text.append(static_cast<std::size_t>(error.at - 1), ' ');
    text.append(static_cast<std::size_t>(std::max(error.length, 1)), '^');
    return text + '\n';
}

/// What the command line asks for.
struct Options {
    std::string format = "csv";
    quillet::TextEncoding encoding = quillet::TextEncoding::Shown;
    bool byteOrderMark = false;
    bool check = false;
    bool follow = false;
    /// Whether --format, --encoding, --bom or --follow was given, which only a table takes.
    bool tableOptionGiven = false;
    std::string definitionPath = "quillet.def";
    FilterRequest filter;
};

constexpr const char* kUsageLine =
    "usage: quillet-dump [--format csv|json|jsonl] [--encoding shown|bytes] [--bom]\n"
    "                    [--follow]\n"
    "                    [--filter TEXT [--column COLUMN]] [--where CONDITION]\n"
    "                    [--match-case] [--invert]\n"
    "                    [DEFINITION]\n"
    "       quillet-dump --check [DEFINITION]\n";

/// Why `options` go together in no run, if they do not.
std::optional<std::string_view> usageError(const Options& options) {
    if (options.check && (options.tableOptionGiven || options.filter.given()))
        return "--check writes no table: no --format, --encoding, --bom, --follow or filter "
               "option goes with it";
    // The window's filter cannot be asked for an empty text either: it would keep no row, or
    // with --invert every one, which is no filter.
    if (options.filter.text && options.filter.text->empty()) return "the filter text is empty";
    if (options.filter.column && !options.filter.text) return "--column goes with --filter only";
    if (options.filter.given() && !options.filter.text && !options.filter.condition)
        return "--match-case and --invert go with --filter or --where only";
    if (options.byteOrderMark &&
        (options.format != "csv" || options.encoding != quillet::TextEncoding::Shown))
        return "--bom goes with CSV in the shown encoding only";
    if (options.follow && options.format == "json")
        return "--follow writes rows as they come: csv or jsonl, not json";
    return std::nullopt;
}

/// Reads the command line into `options`; returns the status to end with instead when it
/// asks for help or the version, or cannot be taken.
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
    CLI::App app{"Decodes a binary device log the way the Quillet viewer does and writes the\n"
                 "resulting table to standard output. The log named in the definition resolves\n"
                 "against the current directory.\n\n"
                 "With --check it writes a report of the definition and the log's version\n"
                 "instead.\n\n"
                 "With --follow it goes on writing rows as the log grows, until it is\n"
                 "interrupted; a log that does not exist yet is waited for.\n\n"
                 "Exit status: 0 table filled; 1 definition or log corrupted or unreadable,\n"
                 "log cut short while read or of the wrong version, or the memory ran out;\n"
                 "2 usage error; 3 definition or log file could not be opened;\n"
                 "4 the table could not be written (wins over every other status).\n"
                 "With --follow: 1 also when the log shrinks, is replaced or is written\n"
                 "anew while it is followed.\n"
                 "With --check: 0 definition well-formed and the log's version matches,\n"
                 "warnings or not; 1 definition malformed or unreadable, or the log's\n"
                 "version differs or is cut short; 2, 3 and 4 as above (4: the report could\n"
                 "not be written).",
                 "quillet-dump"};
    std::string encoding = "shown";
    std::string filterText;
    std::string filterColumn;
    auto* formatOption =
        app.add_option("--format", options.format,
                       "Output format: csv, json, or jsonl (JSON Lines: a line of columns, a "
                       "line per row, a line of the outcome)")
            ->check(CLI::IsMember({"csv", "json", "jsonl"}))
            ->capture_default_str();
    auto* encodingOption =
        app.add_option("--encoding", encoding,
                       "shown: UTF-8 as the viewer on this system shows the texts; bytes: "
                       "nothing lost (CSV bytes as they are, JSON a character per byte)")
            ->check(CLI::IsMember({"shown", "bytes"}))
            ->capture_default_str();
    auto* bomOption = app.add_flag("--bom", options.byteOrderMark,
                                   "Start CSV with a UTF-8 byte-order mark (CSV and shown only)");
    app.add_flag("--check", options.check,
                 "Write no table but a report: the definition's settings, each column's tags "
                 "and rendering, warnings about captions, and whether the log's version "
                 "matches (the log's body is not read)");
    auto* followOption = app.add_flag(
        "--follow", options.follow,
        "Go on writing rows as the log grows (csv or jsonl): a row once the next record starts "
        "or the log has not grown for 2 seconds, again with its number if fields arrive for it "
        "later; columns that appear later are further CSV cells (said once on standard error) "
        "or a new columns line. With --filter, a row is judged and written only once the next "
        "record starts. Waits for a log that does not exist yet; ends with status 1 "
        "when the log shrinks or is replaced");
    auto* filterOption = app.add_option(
        "--filter", filterText,
        "Write only the rows holding TEXT in a cell or an edited caption, as the viewer's "
        "filter shows them (letters of either case match unless --match-case)");
    auto* columnOption = app.add_option(
        "--column", filterColumn,
        "With --filter: look in this column only, named by its caption (the first of that "
        "caption) or its number as --check lists it");
    std::string condition;
    auto* whereOption = app.add_option(
        "--where", condition,
        "Write only the rows CONDITION holds for, such as 'Reading > 80' (see Conditions "
        "below); with --filter, the rows that meet both");
    app.add_flag("--match-case", options.filter.matchCase,
                 "With --filter or --where: letters match in their case only (--where: for =, "
                 "in, contains and like on texts)");
    app.add_flag("--invert", options.filter.invert,
                 "With --filter or --where: write the other rows instead");
    app.footer(kConditionHelp);
    app.add_option("DEFINITION", options.definitionPath, "Definition file")->capture_default_str();
    app.set_version_flag("--version", "quillet-dump " QUILLET_VERSION,
                         "Write the program's name and version and end");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& request) {
        // --help or --version: output like the table's, whose write may fail as well.
        std::ostringstream out;
        std::ostringstream err;
        const int status = app.exit(request, out, err);
        consoleTextOnStandardOutput();
        writeOut(out.str());
        std::cerr << visibleLines(err.str());
        return status;
    } catch (const CLI::ParseError& error) {
        // The message repeats what was typed, which may hold any byte.
        std::ostringstream err;
        app.exit(error, err, err);
        std::cerr << visibleLines(err.str()) << kUsageLine;
        return kUsage;
    }
    options.encoding =
        encoding == "bytes" ? quillet::TextEncoding::Bytes : quillet::TextEncoding::Shown;
    options.tableOptionGiven = formatOption->count() + encodingOption->count() +
                                   bomOption->count() + followOption->count() >
                               0;
    if (filterOption->count() > 0) options.filter.text = filterText;
    if (columnOption->count() > 0) options.filter.column = filterColumn;
    if (whereOption->count() > 0) {
        // What is wrong with its words is told before the log is read, or waited for.
        const quillet::ParsedCondition parsed = quillet::parseCondition(condition);
        if (const auto* error = std::get_if<quillet::ConditionError>(&parsed)) {
            std::cerr << conditionErrorText(condition, *error) << kUsageLine;
            return kUsage;
        }
        options.filter.condition = condition;
    }
    if (const std::optional<std::string_view> error = usageError(options)) {
        std::cerr << "quillet-dump: " << *error << '\n' << kUsageLine;
        return kUsage;
    }
    return std::nullopt;
}

/// Loads the table the definition names; with --follow, waits for its log first.
quillet::LoadResult loadTable(const Options& options, quillet::LogTable& table, DumpHost& host) {
    quillet::LoadResult result = quillet::runLoad(options.definitionPath, table, host);
    if (!options.follow) return result;
    bool told = false;
    while (waitsForLog(result)) {
        if (!told) {
            std::cerr << "quillet-dump: waiting for log file '"
                      << quillet::visibleName(result.logFileName) << "'\n";
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        table = quillet::LogTable();
        host = DumpHost();
        result = quillet::runLoad(options.definitionPath, table, host);
    }
    return result;
}

/// What standard error says of a load that failed: the viewer's one message, then why and
/// where, for whoever writes the definition; nothing for one that did not.
std::string loadFailureText(const quillet::LoadResult& result, const DumpHost& host) {
    if (result.outcome != quillet::LoadOutcome::WrongVersion &&
        result.outcome != quillet::LoadOutcome::Corrupted)
        return {};
    return host.message + '\n' + quillet::visibleName(result.diagnostic.text()) + '\n';
}

/// The filter --filter and --where ask for of `table`, or none; `unusable` when --column names
/// no column of it, or the condition does not fit its columns, which it says.
struct ChosenFilter {
    std::optional<quillet::FilterSettings> settings;
    bool unusable = false;
};
ChosenFilter chosenFilter(const quillet::LogTable& table, const FilterRequest& request) {
    if (!request.text && !request.condition) return {};
    quillet::FilterSettings settings;
    settings.invert = request.invert;
    if (request.condition) {
        // Bound to the columns the load found: a condition naming one that is not there yet is
        // wrong now, not once it appears.
        quillet::BoundCondition bound =
            quillet::conditionTest(table, *request.condition, request.matchCase);
        if (const auto* error = std::get_if<quillet::ConditionError>(&bound)) {
            std::cerr << conditionErrorText(*request.condition, *error);
            return {std::nullopt, true};
        }
        settings.condition = std::get<std::shared_ptr<const quillet::RowTest>>(std::move(bound));
    }
    if (!request.text) return {settings, false};
    // An empty --column names a column without a caption, as any other caption would.
    const std::optional<int> column =
        request.column ? columnNamed(table, *request.column) : std::optional<int>(-1);
    if (!column) {
        std::cerr << "quillet-dump: --column names no column of the table; its columns are:\n";
        for (int at = 1; at < table.columnCount(); ++at)
            std::cerr << "  " << at << "  "
                      << quillet::visibleName(quillet::shownText(table.columnCaption(at))) << '\n';
        return {std::nullopt, true};
    }
    settings.text =
        quillet::RowQuery{quillet::shownText(*request.text), request.matchCase, *column};
    return {settings, false};
}

/// Writes the whole table, or the rows `filter` keeps, in the format asked for. CSV and JSON
/// judge each row in the pass that writes it; JSON Lines writes the rows it kept afterwards.
void writeTable(const quillet::LogTable& table, const quillet::LoadResult& result,
                std::string_view message, const Options& options,
                const std::optional<quillet::FilterSettings>& filter, quillet::OutputBuffer& out) {
    std::optional<quillet::RowFilter> rowFilter;
    std::optional<quillet::RowChoice> choice;
    if (filter) {
        rowFilter.emplace(table, *filter);
        choice = [&](int row, quillet::RowFields fields) { return rowFilter->passes(row, fields); };
    }
    const quillet::RowChoice* choose = choice ? &*choice : nullptr;
    if (options.format == "jsonl") {
        std::optional<std::vector<int>> kept;
        if (filter) kept = keptRows(table, *filter);
        quillet::writeJsonLines(table, result.outcome, message, out, options.encoding,
                                kept ? &*kept : nullptr);
    } else if (options.format == "json") {
        quillet::writeJson(table, result.outcome, message, out, options.encoding, choose);
    } else {
        if (options.byteOrderMark) out.append("\xEF\xBB\xBF");
        quillet::writeCsv(table, out, options.encoding, choose);
    }
}

/// The status a written table ends with: the load's, unless the log could no longer be read
/// while the table was written.
int endStatus(const Options& options, const quillet::LoadResult& result,
              const quillet::LogTable& table, std::string_view loadFailure) {
    if (const auto& failure = table.readFailure()) {
        // Rows are read from the log as they are written: one that no longer holds them (cut
        // short or written anew meanwhile, or a disk that fails) ends the table there.
        std::cerr << loadFailure
                  << quillet::LoadDiagnostic{quillet::FailureKind::UnreadableLog,
                                             result.logFileName, 0, failure->position,
                                             failure->reason}
                         .text()
                  << "\nquillet-dump: the log changed or could not be read while the table was "
                     "written\n";
        return kFailed;
    }
    switch (result.outcome) {
    case quillet::LoadOutcome::Filled:
        return kFilled;
    case quillet::LoadOutcome::NoDefinition:
        return cannotOpen("definition", options.definitionPath);
    case quillet::LoadOutcome::NoLog:
        return cannotOpen("log", result.logFileName);
    case quillet::LoadOutcome::WrongVersion:
    case quillet::LoadOutcome::Corrupted:
        std::cerr << loadFailure;
        return kFailed;
    }
    return kFailed;
}

/// Loads the table and writes it, or with --follow goes on writing it as its log grows.
int exportTable(const Options& options) {
    // The buffer already writes in large pieces; a second one in the stream would only delay
    // a write error past the point where it can be told apart.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    quillet::FileSink sink(stdout);
    // Made before the load, with room for what is said after it: a load that used up the memory
    // still has its table written and its failure told.
    quillet::OutputBuffer out(sink);
    auto reserve = std::make_unique<char[]>(kReserve);
    quillet::LogTable table;
    DumpHost host;
    const quillet::LoadResult result = loadTable(options, table, host);
    reserve.reset();
    const std::string loadFailure = loadFailureText(result, host);
    try {
        const ChosenFilter filter = chosenFilter(table, options.filter);
        if (filter.unusable) return kUsage;
        if (options.follow && result.outcome == quillet::LoadOutcome::Filled) {
            const quillet::FollowSettings settings{
                options.format == "jsonl" ? quillet::StreamFormat::JsonLines
                                          : quillet::StreamFormat::Csv,
                options.encoding, options.byteOrderMark, filter.settings};
            return quillet::followLog(table, result, settings, stdout,
                                      [](int error) { endForWriteError(error); });
        }
        writeTable(table, result, host.message, options, filter.settings, out);
        out.flush();
    } catch (const std::bad_alloc&) {
        // What was written stays written; the table is not whole, and the failure is the
        // memory's, not the output's, unless the output failed as well.
        out.flush();
        if (!sink.finish()) endForWriteError(sink.error(), loadFailure);
        std::cerr << loadFailure << "quillet-dump: the memory ran out while writing the table\n";
        return kFailed;
    }
    if (!sink.finish()) endForWriteError(sink.error(), loadFailure);
    return endStatus(options, result, table, loadFailure);
}

/// The whole program but its last resort.
int dump(int argc, char** argv) {
#ifdef _WIN32
    // The table is bytes: a text-mode stream would turn the CSV's CR LF into CR CR LF and
    // every line feed inside a text into CR LF. Standard error is text for the console, and
    // its lines end as the system's lines do; none of them holds a line feed of its own, since
    // every name in them is shown visibly.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_TEXT);
#endif
    Options options;
    if (const std::optional<int> end = parseOptions(argc, argv, options)) return *end;
    if (options.check) return writeCheckReport(options.definitionPath);
    return exportTable(options);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return dump(argc, argv);
    } catch (const std::bad_alloc&) {
        // Before the load or after its table was written: nothing but the memory failed.
        std::fputs("quillet-dump: the memory ran out\n", stderr);
        return kFailed;
    }
}
