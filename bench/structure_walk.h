#pragma once

#include "logdef/log_definition.h"

#include <cstdint>
#include <string>

namespace quillet::bench {

/// What the bare walk of a log found: records, and fields with data the load would store.
struct StructureWalk {
    std::uint64_t records = 0;
    std::uint64_t fields = 0;
};

/// Walks the structure of the log at `path` (header, markers, fillers, tags and lengths) over a
/// read-only map of the file, rendering and storing nothing: the least any load has to do, and
/// the speed every load is measured against. Counts as the load reads: a header whose version
/// bytes are not the definition's gives nothing, and a field cut short by the end of the file
/// is not counted. Throws std::system_error when the file cannot be opened or mapped.
[[nodiscard]] StructureWalk walkStructure(const std::string& path, const LogDefinition& definition);

} // namespace quillet::bench
