#include "load/load_sequence.h"

#include "fields/hex.h"
#include "io/binary_file.h"
#include "io/text_mode_file.h"
#include "load/load_host.h"
#include "logdef/definition_reader.h"
#include "logfile/record_reader.h"
#include "table/log_table.h"

#include <optional>

namespace quillet {

std::string definitionFileName(std::string_view executablePath) {
    const auto separator = executablePath.find_last_of("/\\:");
    std::string_view name =
        separator == std::string_view::npos ? executablePath : executablePath.substr(separator + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name) + ".def";
}

std::string hexByte(std::int32_t value) {
    if (value < 0 || value > 0xFF) return std::to_string(value);
    return std::string(hexDigits(static_cast<std::uint8_t>(value)));
}

std::string definitionPlace(std::string_view definitionPath, int line) {
    return std::string(definitionPath) + ":" + std::to_string(line) + ": ";
}

std::string definitionDiagnostic(std::string_view definitionPath, const DefinitionError& error) {
    return definitionPlace(definitionPath, error.line()) + error.what();
}

std::string logPlace(std::string_view logFileName, std::uint64_t position) {
    return std::string(logFileName) + ": byte " + std::to_string(position) + ": ";
}

std::string versionDiagnostic(std::string_view logFileName, const VersionBytes& found,
                              std::int32_t wanted1, std::int32_t wanted2) {
    std::string bytes;
    for (std::size_t i = 0; i < found.count; ++i) {
        if (i > 0) bytes += ' ';
        bytes += hexByte(found.bytes[i]);
    }
    return logPlace(logFileName, 0) +
           (found.count == 0 ? std::string("no version bytes") : "version bytes " + bytes) +
           ", the definition wants " + hexByte(wanted1) + " " + hexByte(wanted2);
}

namespace {

/// What the load has opened so far, kept where its one failure handler can say where it was.
struct LoadState {
    std::string logFileName;
    std::optional<BinaryFile> log;
    VersionBytes version;
    std::int32_t wantedVersion[2] = {0, 0};
};

LoadOutcome loadSteps(const std::string& definitionPath, LogTable& table, LoadHost& host,
                      FileLayer& files, LoadState& state) {
    LogDefinition definition;
    {
        TextModeFile definitionFile(definitionPath, files);
        if (!definitionFile.isOpen()) return LoadOutcome::NoDefinition;
        definition = readDefinition(definitionFile);
    }
    state.logFileName = definition.logFileName;
    state.wantedVersion[0] = definition.versionByte1;
    state.wantedVersion[1] = definition.versionByte2;
    table.addDefinitionColumns(definition.columnCaptions);
    BinaryFile& log = state.log.emplace(definition.logFileName, files);
    if (!log.isOpen()) return LoadOutcome::NoLog;
    log.onRefill([&](std::uint64_t position) {
        return host.continueLoad({definition.logFileName, position, log.size(), table.rowCount()});
    });
    if (readRecords(log, definition, table, &state.version) == ReadResult::WrongVersion) {
        host.showMessage(kWrongVersionMessage, kMessageCaption);
        host.requestEnd();
        return LoadOutcome::WrongVersion;
    }
    return LoadOutcome::Filled;
}

/// Why and where the failure being handled stopped the load.
std::string failureDiagnostic(const std::string& definitionPath, const LoadState& state) {
    try {
        throw;
    } catch (const DefinitionError& error) {
        return definitionDiagnostic(definitionPath, error);
    } catch (const LogFormatError& error) {
        return logPlace(state.logFileName, error.position()) + error.what();
    } catch (const LogReadError& error) {
        return logPlace(state.logFileName, error.position()) + error.what();
    } catch (const std::exception& error) {
        if (state.log && state.log->isOpen())
            return logPlace(state.logFileName, state.log->position()) + error.what();
        return definitionPath + ": " + error.what();
    } catch (...) {
        return definitionPath + ": an unknown failure";
    }
}

} // namespace

LoadResult runLoad(const std::string& definitionPath, LogTable& table, LoadHost& host,
                   FileLayer& files) {
    LoadResult result{LoadOutcome::Corrupted, {}, {}};
    LoadState state;
    try {
        result.outcome = loadSteps(definitionPath, table, host, files, state);
        if (result.outcome == LoadOutcome::WrongVersion)
            result.diagnostic = versionDiagnostic(state.logFileName, state.version,
                                                  state.wantedVersion[0], state.wantedVersion[1]);
    } catch (...) {
        // The one place every failure of the load ends, whatever threw it; it keeps why and
        // where for those who write definitions, while the user sees the one message.
        result.diagnostic = failureDiagnostic(definitionPath, state);
        host.showMessage(kCorruptedMessage, kMessageCaption);
        host.requestEnd();
        result.outcome = LoadOutcome::Corrupted;
    }
    result.logFileName = state.logFileName;
    return result;
}

} // namespace quillet
