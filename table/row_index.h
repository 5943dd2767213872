#pragma once

#include "table/chunked_vector.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillet {

/// Where each row's record starts in its log, for billions of rows in about a byte a row: rows
/// come in blocks of kBlockRows, each block keeps its first offset and the least distance from
/// one record to the next, and each further row the rest of its distance in as few bits as the
/// block's largest needs. A log of records of one size costs a quarter byte a row.
///
/// Finding a row decodes its block, which is kept for the next question: rows asked in order,
/// either way, cost one decoding per block. So a const index is not safe to ask from two threads.
class RowIndex {
public:
    static constexpr std::size_t kBlockRows = 128;

    /// Adds the next row, whose record starts at `offset`, no lower than the last row's.
    void push(std::uint64_t offset) {
        pending_[pendingCount_++] = offset;
        ++size_;
        if (pendingCount_ == kBlockRows) packPending();
    }

    [[nodiscard]] std::size_t size() const { return size_; }

    /// Where row `row` (below size()) starts.
    [[nodiscard]] std::uint64_t operator[](std::size_t row) const {
        const std::size_t block = row / kBlockRows;
        if (block == blocks_.size()) return pending_[row % kBlockRows];
        if (block != decodedBlock_) decode(block);
        return decoded_[row % kBlockRows];
    }

    /// Frees the blocks that hold only rows before `row`, which may no longer be asked for;
    /// the others keep their numbers.
    void forgetBefore(std::size_t row);

    /// The bytes the index takes, its blocks' spare room included.
    [[nodiscard]] std::size_t memoryBytes() const {
        return sizeof(*this) + blocks_.memoryBytes() + words_.memoryBytes();
    }

private:
    struct Block {
        std::uint64_t first;  ///< where the block's first row starts
        std::uint64_t least;  ///< the least distance between two of its rows
        std::uint64_t bitsAt; ///< where its distances start in words_, in bits
        unsigned bits;        ///< the bits each distance beyond the least takes
    };

    void packPending();
    void appendBits(std::uint64_t value, unsigned bits);
    [[nodiscard]] std::uint64_t bitsAt(std::uint64_t at, unsigned bits) const;
    void decode(std::size_t block) const;

    ChunkedVector<Block> blocks_;
    ChunkedVector<std::uint64_t> words_;
    std::uint64_t bitCount_ = 0;
    std::array<std::uint64_t, kBlockRows> pending_{};
    std::size_t pendingCount_ = 0;
    std::size_t size_ = 0;
    mutable std::array<std::uint64_t, kBlockRows> decoded_{};
    mutable std::size_t decodedBlock_ = SIZE_MAX;
};

} // namespace quillet
