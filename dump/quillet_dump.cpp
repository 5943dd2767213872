// quillet-dump: runs the viewer's load without a window and writes the table it produced.

#include "dump/definition_check.h"
#include "dump/follow_output.h"
#include "export/table_export.h"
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
    std::string format = "csv";
    std::string encoding = "shown";
    bool byteOrderMark = false;
    bool check = false;
    std::string definitionPath = "quillet.def";
    auto* formatOption =
        app.add_option("--format", format,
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
    auto* bomOption = app.add_flag("--bom", byteOrderMark,
                                   "Start CSV with a UTF-8 byte-order mark (CSV and shown only)");
    app.add_flag("--check", check,
                 "Write no table but a report: the definition's settings, each column's tags "
                 "and rendering, warnings about captions, and whether the log's version "
                 "matches (the log's body is not read)");
    bool follow = false;
    auto* followOption = app.add_flag(
        "--follow", follow,
        "Go on writing rows as the log grows (csv or jsonl): a row once the next record starts "
        "or the log has not grown for 2 seconds, again with its number if fields arrive for it "
        "later; columns that appear later are further CSV cells (said once on standard error) "
        "or a new columns line. With --filter, a row is judged and written only once the next "
        "record starts. Waits for a log that does not exist yet; ends with status 1 "
        "when the log shrinks or is replaced");
    std::string filterText;
    std::string filterColumn;
    bool matchCase = false;
    bool invert = false;
    auto* filterOption = app.add_option(
        "--filter", filterText,
        "Write only the rows holding TEXT in a cell or an edited caption, as the viewer's "
        "filter shows them (letters of either case match unless --match-case)");
    auto* columnOption = app.add_option(
        "--column", filterColumn,
        "With --filter: look in this column only, named by its caption (the first of that "
        "caption) or its number as --check lists it");
    auto* matchCaseOption =
        app.add_flag("--match-case", matchCase, "With --filter: letters match in their case only");
    auto* invertOption = app.add_flag(
        "--invert", invert, "With --filter: write the rows that do not hold the text instead");
    app.add_option("DEFINITION", definitionPath, "Definition file")->capture_default_str();
    app.set_version_flag("--version", "quillet-dump " QUILLET_VERSION,
                         "Write the program's name and version and end");
    constexpr const char* kUsageLine =
        "usage: quillet-dump [--format csv|json|jsonl] [--encoding shown|bytes] [--bom]\n"
        "                    [--follow]\n"
        "                    [--filter TEXT [--column COLUMN] [--match-case] [--invert]]\n"
        "                    [DEFINITION]\n"
        "       quillet-dump --check [DEFINITION]\n";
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
    const std::size_t filterOptions = filterOption->count() + columnOption->count() +
                                      matchCaseOption->count() + invertOption->count();
    if (check) {
        if (formatOption->count() + encodingOption->count() + bomOption->count() +
                followOption->count() + filterOptions >
            0) {
            std::cerr << "quillet-dump: --check writes no table: no --format, --encoding, "
                         "--bom, --follow or filter option goes with it\n"
                      << kUsageLine;
            return kUsage;
        }
        return writeCheckReport(definitionPath);
    }
    if (filterOption->count() > 0 && filterText.empty()) {
        // The window's filter cannot be asked for an empty text either: it would keep no row,
        // or with --invert every one, which is no filter.
        std::cerr << "quillet-dump: the filter text is empty\n" << kUsageLine;
        return kUsage;
    }
    if (filterOptions > 0 && filterOption->count() == 0) {
        std::cerr << "quillet-dump: --column, --match-case and --invert go with --filter only\n"
                  << kUsageLine;
        return kUsage;
    }
    if (byteOrderMark && (format != "csv" || encoding != "shown")) {
        std::cerr << "quillet-dump: --bom goes with CSV in the shown encoding only\n" << kUsageLine;
        return kUsage;
    }
    if (follow && format == "json") {
        std::cerr << "quillet-dump: --follow writes rows as they come: csv or jsonl, not json\n"
                  << kUsageLine;
        return kUsage;
    }
    const auto textEncoding =
        encoding == "bytes" ? quillet::TextEncoding::Bytes : quillet::TextEncoding::Shown;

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
    auto result = quillet::runLoad(definitionPath, table, host);
    if (follow) {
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
            result = quillet::runLoad(definitionPath, table, host);
        }
    }
    reserve.reset();
    // The viewer's one message, then why and where, for whoever writes the definition.
    const std::string loadFailure =
        result.outcome == quillet::LoadOutcome::WrongVersion ||
                result.outcome == quillet::LoadOutcome::Corrupted
            ? host.message + '\n' + quillet::visibleName(result.diagnostic.text()) + '\n'
            : std::string();
    try {
        std::optional<std::vector<int>> kept;
        std::optional<quillet::FilterSettings> filter;
        if (filterOption->count() > 0) {
            // An empty --column names a column without a caption, as any other caption would.
            const std::optional<int> column = columnOption->count() == 0
                                                  ? std::optional<int>(-1)
                                                  : columnNamed(table, filterColumn);
            if (!column) {
                std::cerr
                    << "quillet-dump: --column names no column of the table; its columns are:\n";
                for (int at = 1; at < table.columnCount(); ++at)
                    std::cerr << "  " << at << "  "
                              << quillet::visibleName(quillet::shownText(table.columnCaption(at)))
                              << '\n';
                return kUsage;
            }
            filter = quillet::FilterSettings{
                quillet::RowQuery{quillet::shownText(filterText), matchCase, *column}, invert};
            if (!follow) kept = keptRows(table, *filter);
        }
        const std::vector<int>* rows = kept ? &*kept : nullptr;
        if (follow && result.outcome == quillet::LoadOutcome::Filled) {
            const quillet::FollowSettings settings{
                format == "jsonl" ? quillet::StreamFormat::JsonLines : quillet::StreamFormat::Csv,
                textEncoding, byteOrderMark, filter};
            return quillet::followLog(table, result, settings, stdout,
                                      [](int error) { endForWriteError(error); });
        }
        if (format == "jsonl") {
            quillet::writeJsonLines(table, result.outcome, host.message, out, textEncoding, rows);
        } else if (format == "json") {
            quillet::writeJson(table, result.outcome, host.message, out, textEncoding, rows);
        } else {
            if (byteOrderMark) out.append("\xEF\xBB\xBF");
            quillet::writeCsv(table, out, textEncoding, rows);
        }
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
        return cannotOpen("definition", definitionPath);
    case quillet::LoadOutcome::NoLog:
        return cannotOpen("log", result.logFileName);
    case quillet::LoadOutcome::WrongVersion:
    case quillet::LoadOutcome::Corrupted:
        std::cerr << loadFailure;
        return kFailed;
    }
    return kFailed;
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
