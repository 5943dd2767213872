#pragma once

#include <array>
#include <cstddef>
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

/// The version bytes a log's header holds: fewer than two in a log that short.
struct VersionBytes {
    std::array<std::uint8_t, 2> bytes{};
    std::size_t count = 0;
};

/// Whether a header holding `found` is of the log `definition` wants: both version bytes there,
/// and each the definition's.
[[nodiscard]] inline bool isWantedVersion(const VersionBytes& found,
                                          const LogDefinition& definition) {
    return found.count == found.bytes.size() && found.bytes[0] == definition.versionByte1 &&
           found.bytes[1] == definition.versionByte2;
}

} // namespace quillet
