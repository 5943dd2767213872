#include "logfile/record_reader.h"

#include "io/binary_file.h"
#include "table/log_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace quillet {

namespace {

/// Reads the header; true when its first two bytes are the definition's version bytes. Of a
/// header longer than the two bytes compared, `held` (when given) receives the first
/// ResumePoint::kHeldHeaderBytes, and the rest is passed over.
bool versionMatches(BinaryFile& log, const LogDefinition& definition, VersionBytes& version,
                    std::vector<std::uint8_t>* held) {
    version.count = log.read(version.bytes.data(), version.bytes.size());
    if (version.count < version.bytes.size()) return false;
    // A header shorter than its version bytes would make the skip below wrap round.
    if (definition.headerLength < 2) throw std::invalid_argument("header shorter than 2 bytes");
    std::uint64_t rest = static_cast<std::uint64_t>(definition.headerLength) - version.bytes.size();
    if (held != nullptr) {
        held->assign(version.bytes.begin(), version.bytes.end());
        const std::size_t kept = static_cast<std::size_t>(
            std::min<std::uint64_t>(rest, ResumePoint::kHeldHeaderBytes - held->size()));
        held->resize(held->size() + kept);
        const std::size_t read = log.read(held->data() + version.bytes.size(), kept);
        held->resize(version.bytes.size() + read);
        rest -= read;
    }
    log.skip(rest);
    return isWantedVersion(version, definition);
}

/// Adds a field of the current record to the table. A field before the first record has no
/// row to go to: the log is corrupt at the field's tag, at the offset `tagPosition()` gives
/// (asked only then, so the reading loops pay nothing for it).
template <typename TagPosition>
void addRecordField(LogTable& table, std::uint8_t tag, std::span<const std::uint8_t> data,
                    TagPosition tagPosition) {
    try {
        table.addField(tag, data);
    } catch (const NoCurrentRow&) {
        throw LogFormatError(tagPosition(), "field before the first record");
    }
}

/// The log's items, read alike from either source of bytes: the record marker starts a row, a
/// zero byte is filler, any other byte is a field's tag, followed by its length byte and data.
/// A field of no bytes adds nothing; one cut short by the end of the file is dropped. False
/// once the bytes have ended.
template <typename Bytes> bool readItem(Bytes& bytes, std::int32_t marker, LogTable& table) {
    const int item = bytes.next();
    if (item < 0) return false;
    if (item == marker) {
        table.startRowAt(bytes.position() - 1);
        return true;
    }
    if (item == 0) return true; // filler
    const std::optional<std::span<const std::uint8_t>> data = bytes.fieldData();
    if (!data) return false; // cut short: dropped
    if (!data->empty()) {
        // The tag lies before the length byte and the data just taken.
        addRecordField(table, static_cast<std::uint8_t>(item), *data,
                       [&] { return bytes.position() - 2 - data->size(); });
    }
    return true;
}

/// A tag, a length byte and up to 255 bytes of data.
constexpr std::size_t kLongestItem = 2 + 255;
/// Items are read in place while the buffer holds a longest item.
constexpr std::size_t kInPlaceMargin = kLongestItem;

/// The items that lie whole in the read buffer, taken straight from it: a call per byte and a
/// copy per field were a third of the load. However the reading ends, a throw included, the
/// bytes taken are marked read, so that the file's position is where it stopped.
class BufferedBytes {
public:
    explicit BufferedBytes(BinaryFile& log)
        : log_(log), start_(log.buffered().data()), at_(start_) {}
    BufferedBytes(const BufferedBytes&) = delete;
    BufferedBytes& operator=(const BufferedBytes&) = delete;
    ~BufferedBytes() { log_.consume(static_cast<std::size_t>(at_ - start_)); }

    /// Where items stop being read in place: any item from before it lies whole in the buffer.
    [[nodiscard]] const std::uint8_t* last() const {
        const std::size_t size = log_.buffered().size();
        return size > kInPlaceMargin ? start_ + (size - kInPlaceMargin) : start_;
    }
    [[nodiscard]] const std::uint8_t* at() const { return at_; }
    /// The offset in the log of `byte`, one of the buffer's.
    [[nodiscard]] std::uint64_t offsetOf(const std::uint8_t* byte) const {
        return log_.position() + static_cast<std::uint64_t>(byte - start_);
    }

    int next() { return *at_++; }
    /// A field's length byte and data, after its tag; always whole here.
    std::optional<std::span<const std::uint8_t>> fieldData() {
        // One step past both: a step per byte taken made the load 8 % more instructions (87.7M
        // against 81.3M on a 10 MiB log).
        const std::size_t size = *at_;
        const std::span<const std::uint8_t> data(at_ + 1, size);
        at_ += 1 + size;
        return data;
    }
    [[nodiscard]] std::uint64_t position() const {
        return log_.position() + static_cast<std::uint64_t>(at_ - start_);
    }

private:
    BinaryFile& log_;
    const std::uint8_t* start_;
    const std::uint8_t* at_;
};

/// The bytes one at a time through the file, near the buffer's end, where an item may straddle
/// a refill.
class FileBytes {
public:
    explicit FileBytes(BinaryFile& log) : log_(log) {}

    int next() { return log_.readByte(); }
    /// A field's length byte and data, after its tag; none when the file ends first.
    std::optional<std::span<const std::uint8_t>> fieldData() {
        const int length = log_.readByte();
        if (length < 0) return std::nullopt;
        const auto size = static_cast<std::size_t>(length);
        const auto data = log_.readView(size, field_.data());
        if (data.size() < size) return std::nullopt;
        return data;
    }
    [[nodiscard]] std::uint64_t position() const { return log_.position(); }

private:
    BinaryFile& log_;
    std::array<std::uint8_t, 256> field_{};
};

/// Where reading items ended: at the end of the file, where `resumeAt` is the first byte of the
/// first item that was not there whole, or where a stop was asked for.
struct ItemsEnd {
    bool stopped;
    std::uint64_t resumeAt;
};

/// Reads items to the end of the file, or until the log's observer asks to stop (seen at most an
/// item after the refill that asked).
/// Ends the table's rows before the item under way, which a failure kept from being taken
/// whole, and lets the failure go on: the rows read before it stay readable. Called while a
/// failure is handled. The rows' end is set here and where a reading ends, never item by item:
/// a store per item was a sixth of the load.
[[noreturn]] void endRowsBefore(LogTable& table, std::uint64_t itemStart) {
    table.setRecordsEnd(itemStart);
    throw;
}

ItemsEnd readItems(BinaryFile& log, std::int32_t marker, LogTable& table) {
    FileBytes file(log);
    while (!log.stopRequested()) {
        {
            BufferedBytes buffered(log);
            const std::uint8_t* const last = buffered.last();
            const std::uint8_t* item = buffered.at();
            try {
                for (; item < last; item = buffered.at())
                    readItem(buffered, marker, table);
            } catch (...) {
                endRowsBefore(table, buffered.offsetOf(item));
            }
        }
        const std::uint64_t itemStart = log.position();
        bool taken = false;
        try {
            taken = readItem(file, marker, table);
        } catch (...) {
            endRowsBefore(table, itemStart);
        }
        if (!taken) return {false, itemStart};
    }
    return {true, log.position()};
}

/// Where the rest of a record ended, and whether the current row gained a field.
struct RecordEnd {
    bool atMarker;          ///< the next record's marker, not taken; otherwise the file's end
    std::uint64_t resumeAt; ///< the marker, or the first item not there whole
    bool gainedField;
};

/// Reads the items of the record under way into the current row, up to the next record's
/// marker, which it leaves unread. A byte at a time: it is at most one record.
RecordEnd readRestOfRecord(BinaryFile& log, std::int32_t marker, LogTable& table) {
    FileBytes file(log);
    bool gained = false;
    for (;;) {
        const std::uint64_t itemStart = log.position();
        try {
            const int next = log.peekByte();
            if (next < 0) return {false, itemStart, gained};
            if (next == marker) return {true, itemStart, gained};
            if (!readItem(file, marker, table)) return {false, itemStart, gained};
            // A tag, a length byte and at least one byte of data: a field that was stored.
            gained = gained || (next != 0 && log.position() - itemStart > 2);
        } catch (...) {
            endRowsBefore(table, itemStart);
        }
    }
}

/// Holds the bytes just before `resume.readTo`, where the log lies now, read back from it: at
/// the end of a reading they are gone from the read buffer. They start after the held header,
/// so that a check reads both front to back, also where the file cannot seek.
void holdLastBytes(BinaryFile& log, ResumePoint& resume) {
    const std::uint64_t end = resume.readTo;
    const std::uint64_t from = std::max<std::uint64_t>(
        resume.header.size(), end - std::min<std::uint64_t>(end, ResumePoint::kHeldLastBytes));
    const auto count = static_cast<std::size_t>(end > from ? end - from : 0);
    resume.lastBytes.resize(count);
    try {
        if (count == 0 || !log.startAt(end - count) ||
            log.readUnbuffered(resume.lastBytes.data(), count) != count)
            resume.lastBytes.clear();
    } catch (const LogReadError&) {
        // The table was read whole; what fails is only a check for later looks, which then
        // rely on the header alone.
        resume.lastBytes.clear();
    }
}

} // namespace

ReadResult readRecords(BinaryFile& log, const LogDefinition& definition, LogTable& table,
                       VersionBytes* found, ResumePoint* resume) {
    VersionBytes version;
    // Asked before the reading: a write during it then shows as a change at the first look.
    if (resume != nullptr) resume->written = log.written();
    const bool matches =
        versionMatches(log, definition, version, resume != nullptr ? &resume->header : nullptr);
    if (found != nullptr) *found = version;
    if (!matches) return ReadResult::WrongVersion;
    const std::int32_t marker = definition.recordMarker;
    // The table reads its rows' fields from the log when they are shown; the reading here
    // finds where the rows start and how wide their texts are.
    table.readFrom(log.file(), marker);
    ItemsEnd end = readItems(log, marker, table);
    bool stopped = false;
    if (end.stopped) {
        // The row of the record under way gets all its fields, so that it is never shown cut.
        const RecordEnd record = readRestOfRecord(log, marker, table);
        stopped = record.atMarker;
        end.resumeAt = record.resumeAt;
    }
    table.setRecordsEnd(end.resumeAt);
    if (resume != nullptr) {
        resume->marker = marker;
        resume->identity = log.identity();
        // A log that ended inside its header goes on after the header, not in it.
        resume->resumeAt =
            std::max(end.resumeAt, static_cast<std::uint64_t>(definition.headerLength));
        resume->readTo = log.position();
        holdLastBytes(log, *resume);
    }
    return stopped ? ReadResult::Stopped : ReadResult::Read;
}

bool continueRecords(BinaryFile& log, LogTable& table, ResumePoint& resume) {
    if (!log.startAt(resume.resumeAt)) {
        resume.readTo = log.position();
        holdLastBytes(log, resume);
        return false;
    }
    const RecordEnd record = readRestOfRecord(log, resume.marker, table);
    resume.resumeAt =
        record.atMarker ? readItems(log, resume.marker, table).resumeAt : record.resumeAt;
    table.setRecordsEnd(resume.resumeAt);
    resume.readTo = log.position();
    holdLastBytes(log, resume);
    return record.gainedField;
}

} // namespace quillet
