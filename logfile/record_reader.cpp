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
    return isWantedVersion(version, definition);
}

/// Adds a field of the current record to the table. A field before the first record has no
/// row to go to: the log is corrupt at the field's tag, at the offset `tagPosition()` gives
/// (asked only then, so the reading loops pay nothing for it).
template <typename TagPosition>
void addRecordField(LogTable& table, std::uint8_t tag, std::span<const std::uint8_t> data,
                    bool padded, TagPosition tagPosition) {
    try {
        table.addField(tag, data, padded);
    } catch (const NoCurrentRow&) {
        throw LogFormatError(tagPosition(), "field before the first record");
    }
}

/// A tag, a length byte and up to 255 bytes of data.
constexpr std::size_t kLongestItem = 2 + 255;
/// Items are read in place while the buffer holds a longest item and the bytes a field's copy
/// may read beyond it.
constexpr std::size_t kInPlaceMargin = kLongestItem + FieldStore::kCopyPiece;

/// Marks the items taken in place read, however their loop ends, a throw included, so that the
/// file's position is where the reading stopped.
class TakenInPlace {
public:
    TakenInPlace(BinaryFile& log, const std::uint8_t* start, const std::uint8_t*& at)
        : log_(log), start_(start), at_(at) {}
    TakenInPlace(const TakenInPlace&) = delete;
    TakenInPlace& operator=(const TakenInPlace&) = delete;
    ~TakenInPlace() { log_.consume(static_cast<std::size_t>(at_ - start_)); }

private:
    BinaryFile& log_;
    const std::uint8_t* start_;
    const std::uint8_t*& at_;
};

/// Reads the items that lie whole in the read buffer straight from it: a call per byte and a
/// copy per field were a third of the load. Items that may reach past the buffer are left to
/// the reader of single items.
void readBufferedItems(BinaryFile& log, const LogDefinition& definition, LogTable& table) {
    const auto bytes = log.buffered();
    if (bytes.size() <= kInPlaceMargin) return;
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const last = at + (bytes.size() - kInPlaceMargin);
    const TakenInPlace taken(log, bytes.data(), at);
    const std::int32_t marker = definition.recordMarker;
    while (at < last) {
        const std::uint8_t item = *at;
        if (item == marker) {
            table.startRow();
            ++at;
            continue;
        }
        if (item == 0) { // filler
            ++at;
            continue;
        }
        const std::size_t size = at[1];
        if (size != 0) {
            addRecordField(table, item, std::span<const std::uint8_t>(at + 2, size), true, [&] {
                return log.position() + static_cast<std::uint64_t>(at - bytes.data());
            });
        }
        at += 2 + size;
    }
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
        readBufferedItems(log, definition, table);
        // One item, a byte at a time: near the buffer's end, where it may straddle a refill.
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
        // The tag lies before the length byte and the data just read.
        addRecordField(table, static_cast<std::uint8_t>(item), data, false,
                       [&] { return log.position() - 2 - size; });
    }
    return ReadResult::Read;
}

} // namespace quillet
