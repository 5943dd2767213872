#include "table/field_store.h"

#include <cstring>

namespace quillet {

void FieldStore::append(std::uint8_t tag, std::span<const std::uint8_t> data) {
    const std::uint64_t needed = 2 + data.size();
    std::uint64_t inBlock = end_ % kBlockSize;
    // A field never straddles two blocks: what is left of a full block is marked unused.
    if (end_ == blocks_.size() * kBlockSize || inBlock + needed > kBlockSize) {
        if (end_ < blocks_.size() * kBlockSize) blocks_.back()[inBlock] = kPadding;
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize));
        end_ = (blocks_.size() - 1) * kBlockSize;
        inBlock = 0;
    }
    std::uint8_t* bytes = blocks_.back().get() + inBlock;
    bytes[0] = tag;
    bytes[1] = static_cast<std::uint8_t>(data.size());
    std::memcpy(bytes + 2, data.data(), data.size());
    end_ += needed;
}

} // namespace quillet
