/*
 * Runs the load in a fixed order: the definition is read first, its columns go into the table,
 * then the log it names is read record by record. A definition or log that does not open ends the
 * load with an outcome and no message from here. A wrong version or an exception shows a message
 * and asks the host to end the program.
 */
#include "app/load_sequence.h"

#include "app/load_host.h"
#include "io/binary_file.h"
#include "io/text_mode_file.h"
#include "logdef/definition_reader.h"
#include "logfile/record_reader.h"
#include "table/log_table.h"

namespace quillet {

std::string definitionFileName(std::string_view executablePath) {
    const auto separator = executablePath.find_last_of("/\\:");
    std::string_view name =
        separator == std::string_view::npos ? executablePath : executablePath.substr(separator + 1);
    // Searched only after the directory is cut off, so a dot in a folder name does not count:
    // "/opt/v1.2/viewer" gives "viewer.def", and "a.b.exe" gives "a.b.def".
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name) + ".def";
}

namespace {

LoadOutcome loadSteps(const std::string& definitionPath, LogTable& table, LoadHost& host,
                      FileLayer& files, std::string& logFileName) {
    LogDefinition definition;
    {
        TextModeFile definitionFile(definitionPath, files);
        if (!definitionFile.isOpen()) return LoadOutcome::NoDefinition;
        definition = readDefinition(definitionFile);
    }
    // Handed out before the log is opened, so the caller has the name even when a later step fails
    // or throws.
    logFileName = definition.logFileName;
    // Added before the log is tried, so a missing log still leaves the table with its columns.
    table.addDefinitionColumns(definition.columnCaptions);
    BinaryFile log(definition.logFileName, files);
    if (!log.isOpen()) return LoadOutcome::NoLog;
    log.onRefill([&](std::uint64_t position) {
        return host.continueLoad({definition.logFileName, position, log.size(), table.rowCount()});
    });
    // Any result other than WrongVersion counts as Filled.
    if (readRecords(log, definition, table) == ReadResult::WrongVersion) {
        host.showMessage(kWrongVersionMessage, kMessageCaption);
        host.requestEnd();
        return LoadOutcome::WrongVersion;
    }
    return LoadOutcome::Filled;
}

} // namespace

LoadResult runLoad(const std::string& definitionPath, LogTable& table, LoadHost& host,
                   FileLayer& files) {
    LoadResult result{LoadOutcome::Corrupted, {}};
    try {
        result.outcome = loadSteps(definitionPath, table, host, files, result.logFileName);
    } catch (...) {
        // The one place every failure of the load ends, whatever threw it.
        host.showMessage(kCorruptedMessage, kMessageCaption);
        host.requestEnd();
        result.outcome = LoadOutcome::Corrupted;
    }
    return result;
}

} // namespace quillet
