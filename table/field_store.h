#pragma once

#include "table/block_memory.h"
#include "table/chunked_vector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace quillet {

/// The rows' fields as the log held them (tag, length, data), packed into blocks, with the
/// position where each row's fields begin. Cell texts are rendered from these bytes when they
/// are asked for, so a table costs about the size of its log and never one allocation per cell.
class FieldStore {
public:
    /// The piece a padded field is copied in.
    static constexpr std::size_t kCopyPiece = 32;
    /// Bytes after the end of every field that lie in its block and may be read, their values
    /// unspecified.
    static constexpr std::size_t kReadableAfterField = kCopyPiece;
    /// The smallest block that holds any field with the room after it.
    static constexpr std::size_t kSmallestBlock = 2 + 255 + kCopyPiece;

    /// The sizes of the blocks fields are packed into: each block twice the one before, from
    /// the first up to the largest.
    struct BlockSizes {
        // Small first blocks keep a table of a few rows cheap; later ones are mapped on their
        // own.
        std::size_t first = std::size_t{64} << 10;
        std::size_t largest = std::size_t{8} << 20;
    };

    FieldStore() = default;
    /// A store with blocks of other sizes than the load's, each at least kSmallestBlock.
    explicit FieldStore(BlockSizes sizes);

    /// Starts an empty row after the last one.
    void startRow() { rowStarts_.push_back(end_); }

    /// Appends a field of 1 to 255 bytes to the last row. With `padded`, at least kCopyPiece
    /// bytes after the field may be read (it lies in a larger buffer).
    void append(std::uint8_t tag, std::span<const std::uint8_t> data, bool padded = false) {
        const std::size_t needed = 2 + data.size();
        // Copied in whole pieces, bytes past the field's end go along into the block's unused
        // room, where the next field overwrites them: for fields of a few bytes a library call
        // per field cost more than the copying. The same room after every field lets a reader
        // take a field in whole pieces too.
        if (room_ < needed + kCopyPiece) startBlock();
        cursor_[0] = tag;
        cursor_[1] = static_cast<std::uint8_t>(data.size());
        if (padded) {
            for (std::size_t at = 0; at < data.size(); at += kCopyPiece)
                std::memcpy(cursor_ + 2 + at, data.data() + at, kCopyPiece);
        } else {
            std::copy(data.begin(), data.end(), cursor_ + 2);
        }
        cursor_ += needed;
        room_ -= needed;
        end_ += needed;
    }

    [[nodiscard]] std::size_t rowCount() const { return rowStarts_.size(); }
    /// The blocks the fields take so far.
    [[nodiscard]] std::size_t blockCount() const { return blocks_.size(); }

    /// Frees what only the rows before `row` (at most rowCount()) take: their fields may no
    /// longer be read, while rows keep their numbers and forEachRowField starts at `row`. For a
    /// reader of a growing log that has taken those rows for good.
    void forgetRowsBefore(std::size_t row);

    /// Calls visit(tag, data) for each field of `row`, in the order they were appended.
    template <typename Visit> void forEachField(std::size_t row, Visit&& visit) const {
        const Position start = rowStarts_[row];
        const Position end = row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : end_;
        if (start == end) return; // no field, and perhaps no block yet
        std::size_t block = start >> kBlockShift;
        const std::uint8_t* base = blockAt(block).get();
        visitUpTo(end, block, base, base + (start & kOffsetMask), visit);
    }

    /// Calls visit(tag, data) for each field of every row, and endRow(row) after each row's
    /// fields, rows in order: for a writer that takes them all, one pass that need not find
    /// where each row starts as forEachField does. An endRow that returns a bool ends the pass
    /// early by returning false.
    template <typename Visit, typename EndRow>
    void forEachRowField(Visit&& visit, EndRow&& endRow) const {
        const std::size_t rows = rowStarts_.size();
        if (firstRow_ >= rows) return;
        const Position start = rowStarts_[firstRow_];
        std::size_t block = start >> kBlockShift;
        const std::uint8_t* base = blocks_.empty() ? nullptr : blockAt(block).get();
        // Rows lie one after the other, so each starts where the one before it ended.
        const std::uint8_t* bytes = base == nullptr ? nullptr : base + (start & kOffsetMask);
        for (std::size_t row = firstRow_; row < rows; ++row) {
            bytes =
                visitUpTo(row + 1 < rows ? rowStarts_[row + 1] : end_, block, base, bytes, visit);
            if constexpr (std::is_same_v<std::invoke_result_t<EndRow&, std::size_t>, bool>) {
                if (!endRow(row)) return;
            } else {
                endRow(row);
            }
        }
    }

private:
    /// Block index in the high 32 bits, offset in the block in the low 32.
    using Position = std::uint64_t;
    static constexpr int kBlockShift = 32;
    static constexpr Position kOffsetMask = 0xFFFFFFFFu;
    static constexpr std::uint8_t kPadding = 0; // no field has tag 0

    void startBlock();
    /// Block `block` of all the store has made, forgotten ones included.
    [[nodiscard]] const Block& blockAt(std::size_t block) const {
        return blocks_[block - forgottenBlocks_];
    }

    /// Calls visit(tag, data) for the fields from `bytes`, in block `block` at `base`, up to
    /// position `end`, and returns where it stopped; `block` and `base` become those of `end`.
    template <typename Visit>
    const std::uint8_t* visitUpTo(Position end, std::size_t& block, const std::uint8_t*& base,
                                  const std::uint8_t* bytes, Visit& visit) const {
        // A field never straddles two blocks: fields that go on in a later block end in this
        // one at the padding or at its end.
        while ((end >> kBlockShift) != block) {
            const std::uint8_t* const stop = base + blockAt(block).get_deleter().size;
            while (bytes < stop && bytes[0] != kPadding) {
                visit(bytes[0], std::span<const std::uint8_t>(bytes + 2, bytes[1]));
                bytes += 2u + bytes[1];
            }
            base = blockAt(++block).get();
            bytes = base;
        }
        const std::uint8_t* const stop = base + (end & kOffsetMask);
        while (bytes < stop) {
            visit(bytes[0], std::span<const std::uint8_t>(bytes + 2, bytes[1]));
            bytes += 2u + bytes[1];
        }
        return bytes;
    }

    BlockSizes sizes_;
    std::vector<Block> blocks_;
    std::size_t forgottenBlocks_ = 0; ///< freed from the front of blocks_
    ChunkedVector<Position> rowStarts_;
    std::size_t firstRow_ = 0; ///< the rows before were forgotten
    Position end_ = 0;
    std::uint8_t* cursor_ = nullptr;
    std::size_t room_ = 0;
};

} // namespace quillet
