#include "load/load_sequence.h"

#include "io/binary_file.h"
#include "io/text_mode_file.h"
#include "load/load_host.h"
#include "logdef/definition_reader.h"
#include "logfile/record_reader.h"
#include "table/log_table.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace quillet {

std::string definitionFileName(std::string_view executablePath) {
    const auto separator = executablePath.find_last_of("/\\:");
    std::string_view name =
        separator == std::string_view::npos ? executablePath : executablePath.substr(separator + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name) + ".def";
}

namespace {

/// What the load has opened so far, kept where its one failure handler can say where it was.
struct LoadState {
    LogDefinition definition; ///< as read, or empty until it was read whole
    std::optional<BinaryFile> log;
    VersionBytes version;
    ResumePoint resume;
    bool stopped = false;
};

LoadOutcome loadSteps(const std::string& definitionPath, LogTable& table, LoadHost& host,
                      FileLayer& files, LoadState& state) {
    LogDefinition& definition = state.definition;
    {
        TextModeFile definitionFile(definitionPath, files);
        if (!definitionFile.isOpen()) return LoadOutcome::NoDefinition;
        definition = readDefinition(definitionFile);
    }
    table.addDefinitionColumns(definition.columnCaptions);
    BinaryFile& log = state.log.emplace(definition.logFileName, files);
    if (!log.isOpen()) return LoadOutcome::NoLog;
    log.onRefill([&](std::uint64_t position) {
        return host.continueLoad({definition.logFileName, position, log.size(), table.rowCount()});
    });
    const ReadResult read = readRecords(log, definition, table, &state.version, &state.resume);
    if (read == ReadResult::WrongVersion) return LoadOutcome::WrongVersion;
    state.stopped = read == ReadResult::Stopped;
    return LoadOutcome::Filled;
}

} // namespace

int stoppedPercent(const StoppedLoad& stopped) {
    if (stopped.rows == 0) return 0;
    if (!stopped.logSize || *stopped.logSize == 0) return 1;
    const std::uint64_t size = *stopped.logSize;
    if (stopped.bytesRead >= size) return 99; // a log that grew while it was read
    // Below the size, bytes read times 100 fits 64 bits but for a log of over 184 PB.
    const std::uint64_t percent = size <= UINT64_MAX / 100 ? stopped.bytesRead * 100 / size
                                                           : stopped.bytesRead / (size / 100);
    return std::clamp(static_cast<int>(percent), 1, 99);
}

LoadResult runLoad(const std::string& definitionPath, LogTable& table, LoadHost& host,
                   FileLayer& files) {
    LoadResult result{LoadOutcome::Corrupted, {}, {}, {}, {}};
    LoadState state;
    // Before the load: without this room its failure path could fail too, so without it the
    // load does not start.
    FailureRoom room;
    try {
        result.outcome = loadSteps(definitionPath, table, host, files, state);
        if (result.outcome == LoadOutcome::WrongVersion) {
            result.diagnostic = versionDiagnostic(state.definition, state.version);
            host.showMessage(kWrongVersionMessage, kMessageCaption, result.diagnostic.text());
            host.requestEnd();
        }
        if (result.outcome == LoadOutcome::Filled) {
            if (state.stopped)
                result.stopped =
                    StoppedLoad{state.log->position(), state.log->size(), table.rowCount()};
            result.resume = std::move(state.resume);
        }
    } catch (...) {
        // The one place every failure of the load ends, whatever threw it; it keeps why and
        // where for those who write definitions, while the user sees the one message.
        room.release();
        // In the log once it is open, at the byte read to; in the definition before.
        const bool inLog = state.log && state.log->isOpen();
        result.diagnostic = failureDiagnostic(
            std::current_exception(), inLog ? state.definition.logFileName : definitionPath,
            inLog ? std::optional<std::uint64_t>(state.log->position()) : std::nullopt);
        host.showMessage(kCorruptedMessage, kMessageCaption, result.diagnostic.text());
        host.requestEnd();
        result.outcome = LoadOutcome::Corrupted;
    }
    // Moved, not copied: after a load that used up the memory, a copy could fail.
    result.logFileName = std::move(state.definition.logFileName);
    return result;
}

} // namespace quillet
