#include "io/binary_file.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quillet {

namespace {
constexpr std::size_t kBufferSize = std::size_t{1} << 18;
constexpr std::size_t kMinBufferSize = 4096;
} // namespace

BinaryFile::BinaryFile(const std::string& path, FileLayer& files)
    : file_(files.openForReading(path)) {
    makeBuffer();
}

BinaryFile::BinaryFile(std::shared_ptr<InputFile> file) : file_(std::move(file)) {
    // A file read before must go back to its start, or it is not read at all.
    if (file_ != nullptr && !file_->seek(0)) file_ = nullptr;
    makeBuffer();
}

void BinaryFile::makeBuffer() {
    if (file_ == nullptr) return;
    // A small log gets a small buffer: many loads of small files (the fuzzer's) would otherwise
    // spend their time mapping and clearing a quarter megabyte each. A log that grows after
    // this is still read to its end, in more steps.
    std::size_t size = kBufferSize;
    size_ = file_->size();
    if (size_ && *size_ < kBufferSize)
        size = std::max(static_cast<std::size_t>(*size_), kMinBufferSize);
    buffer_.resize(size);
    next_ = end_ = buffer_.data();
}

BinaryFile::~BinaryFile() = default;

bool BinaryFile::refill() {
    if (file_ == nullptr) return false;
    bufferStart_ = position();
    next_ = end_ = buffer_.data();
    if (onRefill_ && !stopRequested_ && !onRefill_(bufferStart_)) stopRequested_ = true;
    // Bytes that came with a failure are still the log's; the failure is told at the next read.
    if (readFailed_) throw LogReadError(bufferStart_);
    const ReadCount count = file_->read(buffer_.data(), buffer_.size());
    readFailed_ = count.failed;
    if (count.bytes == 0) {
        if (readFailed_) throw LogReadError(bufferStart_);
        // A log that grew is read to its end; one that lost bytes is not the log that was opened.
        if (size_ && bufferStart_ < *size_)
            throw LogReadError(bufferStart_, "the log ended before its size when opened (" +
                                                 std::to_string(*size_) + " bytes)");
        return false;
    }
    end_ = next_ + count.bytes;
    return true;
}

bool BinaryFile::startAt(std::uint64_t offset) {
    if (file_ == nullptr) return false;
    if (offset >= bufferStart_ && offset <= bufferStart_ + (end_ - buffer_.data())) {
        next_ = buffer_.data() + (offset - bufferStart_);
        return true;
    }
    // A seek goes past the end without a word.
    if (const std::optional<std::uint64_t> size = file_->size(); size && offset > *size)
        return false;
    if (!file_->seek(offset)) {
        if (offset < position()) return false; // no way back
        const std::uint64_t distance = offset - position();
        return skip(distance) == distance;
    }
    bufferStart_ = offset;
    next_ = end_ = buffer_.data();
    return true;
}

std::size_t BinaryFile::readUnbuffered(std::uint8_t* out, std::size_t count) {
    if (next_ != end_ || file_ == nullptr) return read(out, count);
    std::size_t done = 0;
    while (done < count) {
        const ReadCount part = file_->read(out + done, count - done);
        done += part.bytes;
        if (part.failed) throw LogReadError(bufferStart_ + done);
        if (part.bytes == 0) break;
    }
    bufferStart_ += done;
    return done;
}

std::size_t BinaryFile::read(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (next_ == end_ && !refill()) break;
        const std::size_t part = std::min<std::size_t>(count - done, end_ - next_);
        std::memcpy(out + done, next_, part);
        next_ += part;
        done += part;
    }
    return done;
}

std::uint64_t BinaryFile::skip(std::uint64_t count) {
    std::uint64_t done = 0;
    while (done < count) {
        if (next_ == end_ && !refill()) break;
        const std::uint64_t part = std::min<std::uint64_t>(count - done, end_ - next_);
        next_ += part;
        done += part;
    }
    return done;
}

} // namespace quillet
