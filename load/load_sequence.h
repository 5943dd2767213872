#pragma once

#include "io/file_layer.h"
#include "load/load_diagnostic.h"

#include <cstdint>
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

struct LoadResult {
    LoadOutcome outcome;
    std::string logFileName; ///< as the definition names it; "" when it was not read
    /// Why and where a corrupted or wrong-version load stopped; of no kind otherwise.
    LoadDiagnostic diagnostic;
};

/// Reads the definition at `definitionPath` and the log it names, both opened from `files`, into
/// `table`. Every failure, whatever its kind, stops the load with what the table holds so far
/// and is reported through `host` as ".DEF or .LOG corrupted" followed by an end request; memory
/// that runs out is such a failure. Throws std::bad_alloc, before it has opened anything, only
/// when there is not even the room its failure path needs.
LoadResult runLoad(const std::string& definitionPath, LogTable& table, LoadHost& host,
                   FileLayer& files = systemFiles());

} // namespace quillet
