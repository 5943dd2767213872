#pragma once

#include "io/file_layer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillet {

/// A read of the log failed: the disk, the network or a lock refused the bytes at `position`.
/// The log is then unusable from there on, and nothing read after it could be trusted.
class LogReadError : public std::runtime_error {
public:
    explicit LogReadError(std::uint64_t position) : LogReadError(position, "read error") {}
    /// A failure at `position` that `reason` describes better than "read error".
    LogReadError(std::uint64_t position, const std::string& reason)
        : std::runtime_error(reason), position_(position) {}
    /// The offset in the log of the first byte that could not be read.
    [[nodiscard]] std::uint64_t position() const { return position_; }

private:
    std::uint64_t position_;
};

/// A log opened read-only and read front to back through a large buffer, one byte or one run
/// of bytes at a time, with no look-ahead visible to the caller.
class BinaryFile {
public:
    /// Opens `path` from `files`; only a regular file can be opened (see
    /// FileLayer::openForReading).
    explicit BinaryFile(const std::string& path, FileLayer& files = systemFiles());
    /// Reads `file`, already open (none: nothing to read), from its start.
    explicit BinaryFile(std::shared_ptr<InputFile> file);
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile();

    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }

    /// The open file, for reading at offsets after this reading is done with it.
    [[nodiscard]] std::shared_ptr<InputFile> file() const { return file_; }

    /// The log's size when it was opened, if the system could tell.
    [[nodiscard]] std::optional<std::uint64_t> size() const { return size_; }

    /// Called before each refill of the read buffer with the offset reached, until it returns
    /// false: from then on stopRequested() is true and the observer is not called again, while
    /// reading goes on, so that a reader can finish the item or record under way. At most once
    /// per buffer, so a caller may afford real work in it (showing progress).
    void onRefill(std::function<bool(std::uint64_t position)> observer) {
        onRefill_ = std::move(observer);
    }

    /// Whether the refill observer asked to stop.
    [[nodiscard]] bool stopRequested() const { return stopRequested_; }

    /// Which file was opened, where the system can say.
    [[nodiscard]] std::optional<FileIdentity> identity() const {
        return file_ != nullptr ? file_->identity() : std::nullopt;
    }

    /// When the log was last written, where the system can say.
    [[nodiscard]] std::optional<std::int64_t> written() const {
        return file_ != nullptr ? file_->written() : std::nullopt;
    }

    /// Makes `offset` the next byte read, dropping what the buffer holds; where the file cannot
    /// seek, reads its way there. False when the file ends before `offset`.
    bool startAt(std::uint64_t offset);

    /// The offset in the log of the next byte a read returns.
    [[nodiscard]] std::uint64_t position() const {
        return bufferStart_ + static_cast<std::uint64_t>(next_ - buffer_.data());
    }

    // Every read below throws LogReadError where the system fails to read the log: a damaged
    // disk must not pass for the log's end. Nor may a log that another program cut short while
    // it was read: an end before the size the log had when opened throws as well.

    /// The next byte, or -1 at the end of the file.
    int readByte() {
        if (next_ == end_ && !refill()) return -1;
        return *next_++;
    }

    /// The next byte without reading it, or -1 at the end of the file.
    int peekByte() {
        if (next_ == end_ && !refill()) return -1;
        return *next_;
    }

    /// Reads up to `count` bytes straight into `out`, without filling the read buffer, which
    /// must hold nothing unread: a few bytes before a jump then cost no buffer's worth of
    /// reading. Returns how many there were.
    std::size_t readUnbuffered(std::uint8_t* out, std::size_t count);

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

    /// The bytes already in the read buffer and not yet read, never refilled by this call: a
    /// caller taking many small items may read them in place, then consume() what it took.
    [[nodiscard]] std::span<const std::uint8_t> buffered() const {
        return {next_, static_cast<std::size_t>(end_ - next_)};
    }
    /// Marks the first `count` bytes of buffered() read.
    void consume(std::size_t count) { next_ += count; }

private:
    void makeBuffer();
    bool refill();

    std::shared_ptr<InputFile> file_;
    std::vector<std::uint8_t> buffer_;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint64_t bufferStart_ = 0; ///< the log's offset of the buffer's first byte
    std::optional<std::uint64_t> size_;
    std::function<bool(std::uint64_t)> onRefill_;
    bool readFailed_ = false;
    bool stopRequested_ = false;
};

} // namespace quillet
