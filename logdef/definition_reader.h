#pragma once

#include "logdef/log_definition.h"

#include <stdexcept>
#include <string>

namespace quillet {

class TextModeFile;

/// Why a definition file was rejected.
enum class DefinitionStatus {
    MissingLine,    ///< the file ended before one of the first five lines
    NoLineFeed,     ///< a line of 255 or more bytes, or a last line without its line feed
    ZeroByte,       ///< a zero byte stands before the line's line feed
    NotAnInteger,   ///< one of lines 2 to 5 is not a number
    HeaderTooShort, ///< a header of fewer than the two version bytes
    ReadError,      ///< the system failed to read the line
};

/// A malformed definition: why (what() says it for a person) and the 1-based line where
/// reading stopped.
class DefinitionError : public std::runtime_error {
public:
    DefinitionError(DefinitionStatus status, int line, std::string reason);
    [[nodiscard]] DefinitionStatus status() const { return status_; }
    [[nodiscard]] int line() const { return line_; }

private:
    DefinitionStatus status_;
    int line_;
};

/// Reads a whole definition from a text-mode file positioned at its start; throws
/// DefinitionError when the file breaks the layout, so no partial definition is ever used.
[[nodiscard]] LogDefinition readDefinition(TextModeFile& file);

} // namespace quillet
