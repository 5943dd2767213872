#pragma once

#include "logdef/log_definition.h"

namespace quillet {

class BinaryFile;
class LogTable;

/// How reading a log ended when nothing was thrown.
enum class ReadResult {
    Read,         ///< the body was read to its end
    WrongVersion, ///< the header's version bytes are not the definition's
};

/// Checks the log's header against the definition and, when it matches, reads every record into
/// `table`. A field before the first record throws NoCurrentRow; a field cut short by the end of
/// the file is dropped and ends the reading.
[[nodiscard]] ReadResult readRecords(BinaryFile& log, const LogDefinition& definition,
                                     LogTable& table);

/// The bare structure of the log (header, markers, fillers, tags and lengths) walked without
/// rendering or storing anything; the speed every load is measured against.
struct StructureWalk {
    std::uint64_t records = 0;
    std::uint64_t fields = 0;
};
[[nodiscard]] StructureWalk walkStructure(BinaryFile& log, const LogDefinition& definition);

} // namespace quillet
