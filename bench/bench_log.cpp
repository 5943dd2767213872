/*
 * Moves the process into the definition's directory, reads the definition and the log's size
 * there, and runs whole loads from the bare file name kept in BenchLog. loadBenchTable therefore
 * relies on openBenchLog having run first and on the current directory staying the same
 * afterwards.
 */
#include "bench/bench_log.h"

#include "io/text_mode_file.h"
#include "load/load_sequence.h"
#include "logdef/definition_reader.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace quillet::bench {

std::string loadBenchTable(const BenchLog& log, LogTable& table) {
    RecordingHost host;
    if (runLoad(log.definitionName, table, host).outcome == LoadOutcome::Filled) return {};
    return "the load did not fill the table: " + host.firstMessage();
}

BenchLog openBenchLog(const std::string& definitionPath) {
    namespace fs = std::filesystem;
    const fs::path path(definitionPath);
    // A bare file name has an empty parent path, which current_path would refuse with an
    // exception, so the current directory is then left as it is.
    if (path.has_parent_path()) fs::current_path(path.parent_path());

    BenchLog log;
    log.definitionName = path.filename().string();
    TextModeFile file(log.definitionName);
    if (!file.isOpen()) throw std::runtime_error("cannot open " + definitionPath);
    log.definition = readDefinition(file);

    std::error_code error;
    log.logBytes = fs::file_size(log.definition.logFileName, error);
    if (error)
        throw std::runtime_error("cannot read the log " + log.definition.logFileName + " beside " +
                                 definitionPath + ": " + error.message());
    return log;
}

std::string benchDefinitionPath(const char* argument) {
    if (argument != nullptr) return argument;
    const char* fromEnvironment = std::getenv("QUILLET_BENCH_DEFINITION");
    return fromEnvironment != nullptr ? fromEnvironment : "";
}

} // namespace quillet::bench
