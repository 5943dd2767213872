#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace quillet {

/// A log opened read-only and read front to back through a large buffer, one byte or one run
/// of bytes at a time, with no look-ahead visible to the caller.
class BinaryFile {
public:
    /// Opens `path`; only a regular file can be opened (see openRegularFile).
    explicit BinaryFile(const std::string& path);
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile();

    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }

    /// The next byte, or -1 at the end of the file.
    int readByte() {
        if (next_ == end_ && !refill()) return -1;
        return *next_++;
    }

    /// Reads up to `count` bytes into `out`; returns how many there were.
    std::size_t read(std::uint8_t* out, std::size_t count);

    /// Reads up to `count` bytes and returns them, in place in the read buffer where they lie
    /// whole in it and otherwise copied to `scratch` (room for `count`). The bytes stay valid
    /// until the next read.
    std::span<const std::uint8_t> readView(std::size_t count, std::uint8_t* scratch) {
        if (static_cast<std::size_t>(end_ - next_) >= count) {
            const std::span<const std::uint8_t> bytes(next_, count);
            next_ += count;
            return bytes;
        }
        return {scratch, read(scratch, count)};
    }

    /// Passes over up to `count` bytes; returns how many there were.
    std::uint64_t skip(std::uint64_t count);

private:
    bool refill();

    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> buffer_;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

} // namespace quillet
