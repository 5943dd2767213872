/*
 * Stores rising row offsets as bit-packed distances and unpacks a whole block to answer a lookup.
 * Once pending_ is full, packPending records the block's first offset, least distance and bit
 * width, and appendBits puts what each distance has beyond the least into words_. decode takes the
 * same bits back in the same order through bitsAt and sums them, so writer and reader must agree
 * on width and order.
 */
#include "table/row_index.h"

#include <algorithm>
#include <bit>

namespace quillet {

void RowIndex::packPending() {
    std::uint64_t least = UINT64_MAX;
    std::uint64_t most = 0;
    for (std::size_t row = 1; row < kBlockRows; ++row) {
        const std::uint64_t distance = pending_[row] - pending_[row - 1];
        least = std::min(least, distance);
        most = std::max(most, distance);
    }
    // Distances from 100 to 103 take bit_width(3) = 2 bits each; equal distances take 0 bits and
    // add nothing to words_.
    const auto bits = static_cast<unsigned>(std::bit_width(most - least));
    blocks_.push_back(Block{pending_[0], least, bitCount_, bits});
    if (bits > 0) {
        for (std::size_t row = 1; row < kBlockRows; ++row)
            appendBits(pending_[row] - pending_[row - 1] - least, bits);
    }
    pendingCount_ = 0;
}

void RowIndex::forgetBefore(std::size_t row) {
    // Rounds down, so the block holding `row` stays: row 300 gives block 2 and frees blocks 0 and
    // 1.
    const std::size_t block = std::min(row, size_) / kBlockRows;
    if (block == 0) return;
    blocks_.forgetBefore(block);
    // The distances of the first block kept start in this word, or later ones do.
    const std::uint64_t firstBit = block < blocks_.size() ? blocks_[block].bitsAt : bitCount_;
    words_.forgetBefore(static_cast<std::size_t>(firstBit / 64));
    if (decodedBlock_ < block) decodedBlock_ = SIZE_MAX;
}

void RowIndex::appendBits(std::uint64_t value, unsigned bits) {
    const unsigned used = static_cast<unsigned>(bitCount_ % 64);
    if (used == 0) words_.push_back(0);
    words_.back() |= value << used;
    // What did not fit the word starts the next one.
    if (used + bits > 64) words_.push_back(value >> (64 - used));
    bitCount_ += bits;
}

std::uint64_t RowIndex::bitsAt(std::uint64_t at, unsigned bits) const {
    const std::size_t word = static_cast<std::size_t>(at / 64);
    const unsigned shift = static_cast<unsigned>(at % 64);
    std::uint64_t value = words_[word] >> shift;
    // With bits at most 64, shift is at least 1 here, so the left shift stays below 64.
    if (shift + bits > 64) value |= words_[word + 1] << (64 - shift);
    return bits == 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

void RowIndex::decode(std::size_t block) const {
    const Block& b = blocks_[block];
    std::uint64_t offset = b.first;
    decoded_[0] = offset;
    std::uint64_t at = b.bitsAt;
    for (std::size_t row = 1; row < kBlockRows; ++row) {
        offset += b.least;
        if (b.bits > 0) {
            offset += bitsAt(at, b.bits);
            at += b.bits;
        }
        decoded_[row] = offset;
    }
    decodedBlock_ = block;
}

} // namespace quillet
