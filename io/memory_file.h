/*
 * Serves reads from a growable byte vector. Sequential reads go through the positional one and
 * then advance their own place, so bytes appended after an end was reported come with the next
 * read.
 */
#pragma once

#include "io/file_layer.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace quillet {

/// A file held in memory, which its owner may append to while it is read.
class MemoryFile final : public InputFile {
public:
    void append(std::span<const std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    void append(std::uint8_t byte) { bytes_.push_back(byte); }
    [[nodiscard]] std::uint64_t length() const { return bytes_.size(); }

    // InputFile API
    ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
        const ReadCount count = readAt(next_, buffer, capacity);
        next_ += count.bytes;
        return count;
    }
    std::optional<std::uint64_t> size() override { return bytes_.size(); }
    bool seek(std::uint64_t offset) override {
        // A place past the end is accepted; reads there give nothing until appends pass it.
        next_ = offset;
        return true;
    }
    ReadCount readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity) override {
        // Leaving here also keeps the subtraction below from wrapping around.
        if (offset >= bytes_.size()) return {0, false};
        // With 10 bytes held, offset 8 and capacity 4 give min(4, 2) = 2.
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity, bytes_.size() - offset));
        std::memcpy(buffer, bytes_.data() + offset, count);
        return {count, false};
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t next_ = 0;
};

} // namespace quillet
