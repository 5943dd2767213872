#pragma once

#include "logdef/log_definition.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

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
    WrongVersion, ///< the header's version bytes are not the definition's
};

/// Checks the log's header against the definition and, when it matches, reads every record into
/// `table`. A field before the first record throws LogFormatError at the field's tag; a field
/// cut short by the end of the file is dropped and ends the reading. `found`, when given,
/// receives the version bytes the header holds.
[[nodiscard]] ReadResult readRecords(BinaryFile& log, const LogDefinition& definition,
                                     LogTable& table, VersionBytes* found = nullptr);

} // namespace quillet
