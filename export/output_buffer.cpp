#include "export/output_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillet {

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t capacity)
    : sink_(sink), buffer_(new char[capacity]), end_(buffer_.get()),
      limit_(buffer_.get() + capacity), capacity_(capacity) {}

void OutputBuffer::appendInPieces(std::string_view text) {
    while (!text.empty()) {
        if (end_ == limit_) drain();
        const std::size_t part = std::min(text.size(), static_cast<std::size_t>(limit_ - end_));
        std::memcpy(end_, text.data(), part);
        end_ += part;
        text.remove_prefix(part);
    }
}

void FileSink::write(const char* data, std::size_t size) {
    if (error_ != 0) return;
    errno = 0;
    if (std::fwrite(data, 1, size, file_) != size) error_ = errno != 0 ? errno : EIO;
}

bool FileSink::finish() {
    if (error_ == 0) {
        errno = 0;
        if (std::fflush(file_) != 0 || std::ferror(file_) != 0) error_ = errno != 0 ? errno : EIO;
    }
    return error_ == 0;
}

void OutputBuffer::makeRoom(std::size_t size) {
    drain();
    if (size <= capacity_) return;
    // A single piece larger than the whole buffer (a cell of a long text through a small one):
    // it must be written in one piece, so the buffer grows to hold it.
    buffer_.reset(new char[size]);
    capacity_ = size;
    end_ = buffer_.get();
    limit_ = end_ + size;
}

void OutputBuffer::drain() {
    const auto size = static_cast<std::size_t>(end_ - buffer_.get());
    end_ = buffer_.get();
    if (size > 0) sink_.write(buffer_.get(), size);
}

} // namespace quillet
