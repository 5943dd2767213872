#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace quillet {

/// An append-only array kept in fixed-size blocks: growing it never copies what it holds, so
/// a table of millions of rows needs no twice-as-large reallocation at its peak. Blocks of 64 KiB
/// stay small enough for a tiny table not to cost a fresh memory mapping.
template <typename T, std::size_t BlockSize = 65536 / sizeof(T)> class ChunkedVector {
public:
    void push_back(const T& value) {
        if (size_ % BlockSize == 0)
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(BlockSize));
        blocks_.back()[size_ % BlockSize] = value;
        ++size_;
    }
    [[nodiscard]] const T& operator[](std::size_t index) const {
        return blocks_[index / BlockSize - forgottenBlocks_][index % BlockSize];
    }
    [[nodiscard]] T& back() { return blocks_.back()[(size_ - 1) % BlockSize]; }
    [[nodiscard]] std::size_t size() const { return size_; }
    /// The bytes its blocks take, their spare room included.
    [[nodiscard]] std::size_t memoryBytes() const {
        return blocks_.size() * BlockSize * sizeof(T) + blocks_.capacity() * sizeof(blocks_[0]);
    }
    /// Frees the blocks that hold only elements before `index` (at most size()), which may no
    /// longer be read; size() and the others' indexes stay.
    void forgetBefore(std::size_t index) {
        const std::size_t blocks = std::min(index / BlockSize, blocks_.size() + forgottenBlocks_) -
                                   std::min(index / BlockSize, forgottenBlocks_);
        blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(blocks));
        forgottenBlocks_ += blocks;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
    std::size_t forgottenBlocks_ = 0;
};

} // namespace quillet
