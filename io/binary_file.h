#pragma once

#include "io/file_layer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet {

/// A log opened read-only and read front to back through a large buffer, one byte or one run
/// of bytes at a time, with no look-ahead visible to the caller.
class BinaryFile {
public:
    /// Opens `path` from `files`; only a regular file can be opened (see
    /// FileLayer::openForReading).
    explicit BinaryFile(const std::string& path, FileLayer& files = systemFiles());
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile();

    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }

    /// True once a read has failed; reading then ends there as it does at the end of the file.
    [[nodiscard]] bool readFailed() const { return readFailed_; }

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

    std::unique_ptr<InputFile> file_;
    std::vector<std::uint8_t> buffer_;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    bool readFailed_ = false;
};

} // namespace quillet
