#pragma once

#include "io/file_layer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

class DefinitionError;
class LoadHost;
class LogTable;
struct VersionBytes;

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
    /// Why and where a corrupted or wrong-version load stopped, for people who write
    /// definitions: "DEF:LINE: reason" or "LOG: byte N: reason"; "" otherwise.
    std::string diagnostic;
};

// The diagnostics below are shared with quillet-dump's definition check, so that both speak of
// a definition and a log in the same words.

/// A value of the definition or a byte of the log as two upper-case hex digits; a definition's
/// value outside a byte, which can never match, as written (in decimal).
[[nodiscard]] std::string hexByte(std::int32_t value);

/// Where in a definition a diagnostic points: "DEF:LINE: ".
[[nodiscard]] std::string definitionPlace(std::string_view definitionPath, int line);

/// Why and where `error` rejected the definition at `definitionPath`: "DEF:LINE: reason".
[[nodiscard]] std::string definitionDiagnostic(std::string_view definitionPath,
                                               const DefinitionError& error);

/// Where in a log a diagnostic points: "LOG: byte N: ".
[[nodiscard]] std::string logPlace(std::string_view logFileName, std::uint64_t position);

/// The version bytes the log's header holds (fewer in a log that short) against the ones the
/// definition wants: "LOG: byte 0: version bytes 01 02, the definition wants 01 00".
[[nodiscard]] std::string versionDiagnostic(std::string_view logFileName, const VersionBytes& found,
                                            std::int32_t wanted1, std::int32_t wanted2);

/// Reads the definition at `definitionPath` and the log it names, both opened from `files`, into
/// `table`. Every failure, whatever its kind, stops the load with what the table holds so far
/// and is reported through `host` as ".DEF or .LOG corrupted" followed by an end request.
LoadResult runLoad(const std::string& definitionPath, LogTable& table, LoadHost& host,
                   FileLayer& files = systemFiles());

} // namespace quillet
