/*
 * Opens blocks for the rows' fields and frees the oldest. Positions count blocks from the very
 * first, freed ones included, so those already stored stay valid.
 */
#include "table/field_store.h"

#include <algorithm>
#include <stdexcept>

namespace quillet {

FieldStore::FieldStore(BlockSizes sizes) : sizes_(sizes) {
    if (sizes.first < kSmallestBlock || sizes.largest < sizes.first)
        throw std::invalid_argument("field store blocks too small for a field");
}

void FieldStore::startBlock() {
    // Ends a reader's walk through the old block before its unused room.
    if (room_ > 0) *cursor_ = kPadding;
    const std::size_t size = blocks_.empty()
                                 ? sizes_.first
                                 : std::min(sizes_.largest, blocks_.back().get_deleter().size * 2);
    blocks_.push_back(allocateBlock(size));
    end_ = static_cast<Position>(forgottenBlocks_ + blocks_.size() - 1) << kBlockShift;
    cursor_ = blocks_.back().get();
    room_ = size;
}

void FieldStore::forgetRowsBefore(std::size_t row) {
    if (row <= firstRow_) return;
    firstRow_ = row;
    // The block where the first row kept starts stays, whatever it holds before.
    const Position start = row < rowStarts_.size() ? rowStarts_[row] : end_;
    // A row starting in block 5 when 2 blocks are already gone erases 3. The block being filled is
    // never among them.
    const std::size_t blocks = (start >> kBlockShift) - forgottenBlocks_;
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(blocks));
    forgottenBlocks_ += blocks;
    rowStarts_.forgetBefore(row);
}

} // namespace quillet
