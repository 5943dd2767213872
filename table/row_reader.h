#pragma once

#include "io/binary_file.h"
#include "io/file_layer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet {

/// Reads a row's record from its log when it is wanted, through a few cached blocks of the log,
/// so that rows shown, found or written one after the other cost a read per block and not per
/// row. Not safe to use from two threads at once.
class RowReader {
public:
    /// Bytes after the end of every field given that may be read, their values unspecified: a
    /// writer may take a field in whole pieces.
    static constexpr std::size_t kReadableAfterField = 32;

    struct Sizes {
        /// The log is read in blocks of this many bytes, aligned to their size. Small enough that
        /// one read on a slow disk keeps the window answering; large enough that reading rows in
        /// order costs few calls.
        std::size_t block = std::size_t{64} << 10;
        /// How many blocks are kept.
        std::size_t blocks = 4;
        /// A record longer than this is read in pieces, its fields copied out one by one.
        std::size_t largestWhole = std::size_t{1} << 20;
    };

    RowReader() : RowReader(Sizes{}) {}
    explicit RowReader(Sizes sizes);
    RowReader(RowReader&&) noexcept;
    RowReader& operator=(RowReader&&) noexcept;
    ~RowReader();

    /// Calls visit(tag, data) for each field of the record that lies at [start, end) of `log`:
    /// its marker (checked unless `marker` is no byte), then its items, fields of no bytes passed
    /// over. The data stays valid until the next call. Throws LogReadError where the bytes cannot
    /// be read, or are not such a record: the log is not what the table was made of.
    template <typename Visit>
    void forEachField(InputFile& log, std::uint64_t start, std::uint64_t end, std::int32_t marker,
                      Visit&& visit) {
        if (end - start <= sizes_.largestWhole) {
            const std::uint8_t* bytes = whole(log, start, end);
            walkRecord(bytes, static_cast<std::size_t>(end - start), start, marker, visit);
            return;
        }
        readInPieces(
            log, start, end, marker,
            [&](std::uint8_t tag, std::span<const std::uint8_t> data) { visit(tag, data); });
    }

    /// Forgets the bytes read so far: the log changed, or grew past a block read before.
    void forget();

    /// How many times it asked the log for bytes.
    [[nodiscard]] std::uint64_t reads() const { return reads_; }

    /// Calls visit(tag, data) for each field of the record held whole in bytes[0, length), which
    /// lay at `offset` in the log; throws LogReadError as forEachField does.
    template <typename Visit>
    static void walkRecord(const std::uint8_t* bytes, std::size_t length, std::uint64_t offset,
                           std::int32_t marker, Visit& visit) {
        checkMarker(bytes, length, offset, marker);
        walk(bytes, 1, length, true, offset, marker, visit);
    }

    /// Reads `count` bytes at `offset` whole, or throws LogReadError: too few mean the log was
    /// cut short.
    static void readWhole(InputFile& log, std::uint64_t offset, std::uint8_t* out,
                          std::size_t count);

private:
    struct CachedBlock;

    /// The bytes [start, end) of `log`, with kReadableAfterField more readable after them.
    const std::uint8_t* whole(InputFile& log, std::uint64_t start, std::uint64_t end);
    void
    readInPieces(InputFile& log, std::uint64_t start, std::uint64_t end, std::int32_t marker,
                 const std::function<void(std::uint8_t, std::span<const std::uint8_t>)>& visit);

    [[noreturn]] static void notTheRecord(std::uint64_t position);
    static void checkMarker(const std::uint8_t* bytes, std::size_t length, std::uint64_t start,
                            std::int32_t marker) {
        if (length == 0 || (marker >= 0 && marker <= 0xFF && bytes[0] != marker))
            notTheRecord(start);
    }

    /// Visits the items of bytes[from, length), where bytes[0] lies at `offset` in the log, and
    /// returns where the first item not whole in them starts; with `atEnd`, every item must be
    /// whole.
    template <typename Visit>
    static std::size_t walk(const std::uint8_t* bytes, std::size_t from, std::size_t length,
                            bool atEnd, std::uint64_t offset, std::int32_t marker, Visit& visit) {
        std::size_t at = from;
        while (at < length) {
            const std::uint8_t item = bytes[at];
            if (item == marker) notTheRecord(offset + at);
            if (item == 0) { // filler
                ++at;
                continue;
            }
            if (at + 2 > length || at + 2 + bytes[at + 1] > length) {
                if (atEnd) notTheRecord(offset + at);
                return at;
            }
            const std::size_t size = bytes[at + 1];
            if (size > 0) visit(item, std::span<const std::uint8_t>(bytes + at + 2, size));
            at += 2 + size;
        }
        return at;
    }

    Sizes sizes_;
    std::vector<std::unique_ptr<CachedBlock>> blocks_;
    std::size_t nextVictim_ = 0;
    std::vector<std::uint8_t> rowBuffer_;
    std::uint64_t reads_ = 0;
};

} // namespace quillet
