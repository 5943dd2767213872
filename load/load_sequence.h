#pragma once

#include "io/file_layer.h"
#include "load/load_diagnostic.h"
#include "logfile/record_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

class LoadHost;
class LogTable;

/// How a load ended.
enum class LoadOutcome {
    Filled,       ///< the log was read to its end
    NoDefinition, ///< the definition file could not be opened; the table holds "#" alone
    NoLog,        ///< the log could not be opened; the table holds the definition's columns
    WrongVersion, ///< "Wrong log version." was shown and the end requested
    Corrupted,    ///< ".DEF or .LOG corrupted" was shown and the end requested
};

inline constexpr std::string_view kCorruptedMessage = ".DEF or .LOG corrupted";
inline constexpr std::string_view kWrongVersionMessage = "Wrong log version.";
inline constexpr std::string_view kMessageCaption = "Error";

/// The definition file a program at `executablePath` reads: the path's file-name part (after the
/// last '/', '\\' or ':') with its extension, from the last dot, replaced by ".def". It names no
/// directory, so the file is looked for in the current directory.
[[nodiscard]] std::string definitionFileName(std::string_view executablePath);

/// Where a load the host stopped left the log: what the table holds is its first part.
struct StoppedLoad {
    std::uint64_t bytesRead = 0;          ///< of the log, header included
    std::optional<std::uint64_t> logSize; ///< when the load opened it, if the system could tell
    int rows = 0;
};

/// How much of its log a stopped load read, in whole percent, for the user: rounded down (to
/// within one for logs over 184 PB), but
/// never 100 for a table that is not whole nor 0 for one that has rows (1 to 99 then); 0 with
/// no rows. A log of unknown size counts as read to 1 % once it gave rows.
[[nodiscard]] int stoppedPercent(const StoppedLoad& stopped);

struct LoadResult {
    LoadOutcome outcome;
    std::string logFileName; ///< as the definition names it; "" when it was not read
    /// Why and where a corrupted or wrong-version load stopped; of no kind otherwise.
    LoadDiagnostic diagnostic;
    /// Set when the host stopped a filled load before the log's end.
    std::optional<StoppedLoad> stopped;
    /// Where the reading of a filled load ended, for reading on as the log grows.
    std::optional<ResumePoint> resume;
};

/// Reads the definition at `definitionPath` and the log it names, both opened from `files`, into
/// `table`. Every failure, whatever its kind, stops the load with what the table holds so far
/// and is reported through `host` as ".DEF or .LOG corrupted" followed by an end request; memory
/// that runs out is such a failure. Throws std::bad_alloc, before it has opened anything, only
/// when there is not even the room its failure path needs.
LoadResult runLoad(const std::string& definitionPath, LogTable& table, LoadHost& host,
                   FileLayer& files = systemFiles());

} // namespace quillet
