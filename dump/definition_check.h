#pragma once

#include "export/output_buffer.h"
#include "fields/field_format.h"
#include "io/file_layer.h"
#include "logdef/log_definition.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

/// The definition line of its first caption; the lines before hold the five settings.
inline constexpr int kFirstCaptionLine = 6;
/// The line of the record marker.
inline constexpr int kRecordMarkerLine = 5;

/// One caption of a definition, as the load will use it.
struct CaptionCheck {
    int line = 0;                   ///< its line in the definition
    std::vector<std::uint8_t> tags; ///< every tag it names as "XX)", in the order they stand
    Rendering rendering = Rendering::ByLength;
};

/// Something in a well-formed definition that will not do what it seems to.
struct DefinitionWarning {
    int line = 0;
    std::string text; ///< what and why, in words; captions as the viewer shows them
};

/// What the load will make of a definition's captions and record marker.
struct CaptionsCheck {
    std::vector<CaptionCheck> captions;      ///< one per caption, in order
    std::vector<DefinitionWarning> warnings; ///< by line, then in the order the line shows them
};

/// Finds, without reading any log, the tags each caption names and the rendering it selects,
/// and warns of a byte-order mark before the log's name, a tag named twice (the later caption never
/// receives it), a caption naming no tag, lower-case hex that names nothing, a caption naming a tag
/// that can never arrive as a field (00 or the record marker), and a record marker no log byte can
/// equal.
[[nodiscard]] CaptionsCheck checkCaptions(const LogDefinition& definition);

/// How a check ended.
enum class CheckOutcome {
    Passed,               ///< a well-formed definition, and the log's version is the one it wants
    NoDefinition,         ///< the definition could not be opened
    Malformed,            ///< the definition breaks the file format
    DefinitionUnreadable, ///< reading the definition failed
    NoLog,                ///< the log could not be opened
    LogUnreadable,        ///< reading the log's version bytes failed
    WrongVersion,         ///< the log's version bytes are not the definition's, or it has not both
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NoDefinition;
    std::string logFileName; ///< as the definition names it; "" when it was not read
    std::size_t warnings = 0;
};

/// Reads the definition at `definitionPath` and the first two bytes of the log it names, both
/// from `files`, and writes a plain-text report of what the load will make of them to `out`:
/// the definition's settings, a table of its columns, the warnings of checkCaptions as
/// "DEF:LINE: warning: ..." lines, the log's version against the definition's and a last
/// "result" line. The log's body is never read.
CheckResult runCheck(const std::string& definitionPath, ByteSink& out,
                     FileLayer& files = systemFiles());

} // namespace quillet
