#pragma once

#include "io/file_layer.h"
#include "logdef/log_definition.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quillet {

class BinaryFile;
class LogTable;

/// The log breaks its format at byte `position`: what() says how.
class LogFormatError : public std::runtime_error {
public:
    LogFormatError(std::uint64_t position, const char* reason)
        : std::runtime_error(reason), position_(position) {}
    [[nodiscard]] std::uint64_t position() const { return position_; }

private:
    std::uint64_t position_;
};

/// How reading a log ended when nothing was thrown.
enum class ReadResult {
    Read,         ///< the body was read to its end
    Stopped,      ///< the log's observer asked to stop; the last row's record was read whole
    WrongVersion, ///< the header's version bytes are not the definition's
};

/// Where a reading of a log ended, and what reading on from there needs.
struct ResumePoint {
    /// The most bytes of the header held, to tell whether the log was written anew.
    static constexpr std::size_t kHeldHeaderBytes = 256;
    /// The most bytes held from the end of what was read, for the same reason: a log cut and
    /// written again past its old size, with the same header, differs there.
    static constexpr std::size_t kHeldLastBytes = 64;

    std::int32_t marker = 0;          ///< the definition's record marker
    std::vector<std::uint8_t> header; ///< the log's first bytes, up to kHeldHeaderBytes
    std::optional<FileIdentity> identity;
    /// When the log was last written before it was read, where the system can say.
    std::optional<std::int64_t> written;
    /// The log's bytes just before `readTo` and after `header`, up to kHeldLastBytes (none where
    /// they could not be read back).
    std::vector<std::uint8_t> lastBytes;
    /// The first byte of the first item that was not there whole at the end of the file (or of
    /// the record that follows a stop): where reading goes on.
    std::uint64_t resumeAt = 0;
    /// How far the log was read: its size when its end was reached.
    std::uint64_t readTo = 0;
};

/// Checks the log's header against the definition and, when it matches, reads every record into
/// `table`. A field before the first record throws LogFormatError at the field's tag; a field
/// cut short by the end of the file is dropped and ends the reading. When the log's observer
/// asks to stop, the record under way is read to its end (the next record's marker) first.
/// `found`, when given, receives the version bytes the header holds; `resume` where the reading
/// ended, when the version matched.
[[nodiscard]] ReadResult readRecords(BinaryFile& log, const LogDefinition& definition,
                                     LogTable& table, VersionBytes* found = nullptr,
                                     ResumePoint* resume = nullptr);

/// Reads on from `resume` (as a reading of the same log left it, with `table` as it left it) to
/// the log's end, and moves `resume` there: the fields of the record under way go to the last
/// row, a field cut short waits for its bytes (reading goes on at its tag next time). Reads only
/// the bytes from resume.resumeAt on. Throws as readRecords does. Returns whether the last row
/// that `table` had before gained a field.
bool continueRecords(BinaryFile& log, LogTable& table, ResumePoint& resume);

} // namespace quillet
