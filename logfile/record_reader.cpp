#include "logfile/record_reader.h"

#include "io/binary_file.h"
#include "table/log_table.h"

#include <array>

namespace quillet {

namespace {

/// Reads the header; true when its first two bytes are the definition's version bytes. A header
/// longer than the two bytes compared is passed over, never held.
bool versionMatches(BinaryFile& log, const LogDefinition& definition, VersionBytes& version) {
    version.count = log.read(version.bytes.data(), version.bytes.size());
    if (version.count < version.bytes.size()) return false;
    // A header shorter than its version bytes would make the skip below wrap round.
    if (definition.headerLength < 2) throw std::invalid_argument("header shorter than 2 bytes");
    log.skip(static_cast<std::uint64_t>(definition.headerLength) - version.bytes.size());
    return version.bytes[0] == definition.versionByte1 &&
           version.bytes[1] == definition.versionByte2;
}

} // namespace

ReadResult readRecords(BinaryFile& log, const LogDefinition& definition, LogTable& table,
                       VersionBytes* found) {
    VersionBytes version;
    const bool matches = versionMatches(log, definition, version);
    if (found != nullptr) *found = version;
    if (!matches) return ReadResult::WrongVersion;
    std::array<std::uint8_t, 256> field{};
    for (;;) {
        const int item = log.readByte();
        if (item < 0) break;
        if (item == definition.recordMarker) {
            table.startRow();
            continue;
        }
        if (item == 0) continue; // filler
        const int length = log.readByte();
        if (length < 0) break;
        const auto size = static_cast<std::size_t>(length);
        const auto data = log.readView(size, field.data());
        if (data.size() < size) break; // cut short: dropped
        if (size == 0) continue;
        try {
            table.addField(static_cast<std::uint8_t>(item), data);
        } catch (const NoCurrentRow&) {
            // Where: the field's tag, before its length byte and data.
            throw LogFormatError(log.position() - 2 - size, "field before the first record");
        }
    }
    return ReadResult::Read;
}

} // namespace quillet
