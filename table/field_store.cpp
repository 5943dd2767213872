#include "table/field_store.h"

#include <algorithm>

namespace quillet {

namespace {
// Small first blocks keep a table of a few rows cheap; later ones are mapped on their own.
constexpr std::size_t kFirstBlockSize = std::size_t{64} << 10;
constexpr std::size_t kLargestBlockSize = std::size_t{8} << 20;
} // namespace

void FieldStore::startBlock() {
    if (room_ > 0) *cursor_ = kPadding;
    const std::size_t size =
        blocks_.empty() ? kFirstBlockSize
                        : std::min(kLargestBlockSize, blocks_.back().get_deleter().size * 2);
    blocks_.push_back(allocateBlock(size));
    end_ = static_cast<Position>(blocks_.size() - 1) << kBlockShift;
    cursor_ = blocks_.back().get();
    room_ = size;
}

} // namespace quillet
