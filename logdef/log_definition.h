#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

/// What a definition file says about its log. The numbers are kept exactly as written: a value
/// outside 0 to 255 simply never equals a log byte.
struct LogDefinition {
    std::string logFileName;
    std::int32_t headerLength = 0;
    std::int32_t versionByte1 = 0;
    std::int32_t versionByte2 = 0;
    std::int32_t recordMarker = 0;
    std::vector<std::string> columnCaptions;
};

} // namespace quillet
