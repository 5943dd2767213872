#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

class DefinitionError;
struct LogDefinition;
struct VersionBytes;

/// What stopped a load.
enum class FailureKind {
    None,                ///< nothing: the load did not fail
    MalformedDefinition, ///< the definition breaks the file format
    MalformedLog,        ///< the log breaks its format
    UnreadableLog,       ///< the system failed to read the log
    WrongVersion,        ///< the log's version bytes are not the ones the definition wants
    OutOfMemory,         ///< the memory ran out
    Other,               ///< anything else that ended it, such as the table's limits
};

/// Why and where a load stopped, for people who write definitions. The user sees one fixed
/// message whatever the kind; quillet-dump prints text() after it.
struct LoadDiagnostic {
    FailureKind kind = FailureKind::None;
    /// The definition's path, or the log's name as the definition gives it.
    std::string file;
    /// The definition's line (1 or more) the failure lies on; 0 where it is no line's.
    int line = 0;
    /// The log's byte, from the start of the file, where the failure lies.
    std::optional<std::uint64_t> byte;
    std::string reason;

    /// "FILE:LINE: reason", "FILE: byte N: reason" or "FILE: reason"; "" for no failure.
    [[nodiscard]] std::string text() const;

    friend bool operator==(const LoadDiagnostic&, const LoadDiagnostic&) = default;
};

/// Memory set aside before reading and given back when the reading fails, so that the failure
/// path (the diagnostic and the message that tells it) finds room even when the reading used up
/// the memory. The load and the follower each hold one.
class FailureRoom {
public:
    /// Throws std::bad_alloc when not even this room is left: then the reading must not start.
    FailureRoom();
    /// Gives the room back, first thing in a failure handler.
    void release() noexcept { room_.reset(); }

private:
    std::unique_ptr<char[]> room_;
};

/// A value of the definition or a byte of the log as two upper-case hex digits; a definition's
/// value outside a byte, which can never match, as written (in decimal).
[[nodiscard]] std::string hexByte(std::int32_t value);

/// A file's name as a report shows it: as it is, except for the bytes a terminal would show as
/// nothing or as something else (control bytes, invisible characters such as a byte-order mark,
/// bytes that are no UTF-8), each written as \xHH, so that a name which cannot be opened shows
/// why.
[[nodiscard]] std::string visibleName(std::string_view name);

/// Where in a definition a report points: "DEF:LINE: ".
[[nodiscard]] std::string definitionPlace(std::string_view definitionPath, int line);

/// Where in a log a report points: "LOG: byte N: ".
[[nodiscard]] std::string logPlace(std::string_view logFileName, std::uint64_t position);

/// Why and where `error` rejected the definition at `definitionPath`.
[[nodiscard]] LoadDiagnostic definitionDiagnostic(std::string_view definitionPath,
                                                  const DefinitionError& error);

/// Why and where `failure`, an exception that ended the reading of `file`, stopped it: in the
/// definition, or in the log (named as the definition names it) at the byte `reached`, which the
/// reading had come to; an exception that knows its own line or byte says that one instead. The
/// load and the follower both tell their failures by it.
[[nodiscard]] LoadDiagnostic failureDiagnostic(const std::exception_ptr& failure,
                                               std::string_view file,
                                               std::optional<std::uint64_t> reached);

/// The version bytes the log's header holds (fewer in a log that short) against the ones
/// `definition` wants, at the log's byte 0: "version bytes 01 02, the definition wants 01 00".
[[nodiscard]] LoadDiagnostic versionDiagnostic(const LogDefinition& definition,
                                               const VersionBytes& found);

} // namespace quillet
