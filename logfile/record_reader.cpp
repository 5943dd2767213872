#include "logfile/record_reader.h"

#include "io/binary_file.h"
#include "table/log_table.h"

#include <array>

namespace quillet {

namespace {

/// Reads the header; true when its first two bytes are the definition's version bytes. A header
/// longer than the two bytes compared is passed over, never held.
bool versionMatches(BinaryFile& log, const LogDefinition& definition) {
    std::array<std::uint8_t, 2> version{};
    if (log.read(version.data(), version.size()) < version.size()) return false;
    log.skip(static_cast<std::uint64_t>(definition.headerLength) - version.size());
    return version[0] == definition.versionByte1 && version[1] == definition.versionByte2;
}

} // namespace

ReadResult readRecords(BinaryFile& log, const LogDefinition& definition, LogTable& table) {
    if (!versionMatches(log, definition)) return ReadResult::WrongVersion;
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
        const auto tag = static_cast<std::uint8_t>(item);
        const auto column = table.columnForTag(tag);
        table.storeCell(tag, data);
        table.widenColumn(column.index, fieldTextLength(table.columnRendering(column.index), data));
    }
    return ReadResult::Read;
}

StructureWalk walkStructure(BinaryFile& log, const LogDefinition& definition) {
    StructureWalk walk;
    if (!versionMatches(log, definition)) return walk;
    for (;;) {
        const int item = log.readByte();
        if (item < 0) break;
        if (item == definition.recordMarker) {
            ++walk.records;
            continue;
        }
        if (item == 0) continue;
        const int length = log.readByte();
        if (length < 0 ||
            log.skip(static_cast<std::uint64_t>(length)) < static_cast<unsigned>(length))
            break;
        if (length > 0) ++walk.fields;
    }
    return walk;
}

} // namespace quillet
