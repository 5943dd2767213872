#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

namespace quillet {

/// Where exported bytes go, a large piece at a time.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
};

/// A sink over a C++ stream (tests, and callers that already hold one).
class StreamSink final : public ByteSink {
public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    void write(const char* data, std::size_t size) override {
        out_.write(data, static_cast<std::streamsize>(size));
    }

private:
    std::ostream& out_;
};

/// A sink over a C stream that stops at the first failed write and remembers why, so that a
/// full disk or a reader gone away is reported instead of taken for success.
class FileSink final : public ByteSink {
public:
    explicit FileSink(std::FILE* file) : file_(file) {}
    void write(const char* data, std::size_t size) override;
    /// Flushes the stream; false when this or any earlier write failed.
    [[nodiscard]] bool finish();
    /// The errno of the first failure, 0 while none.
    [[nodiscard]] int error() const { return error_; }

private:
    std::FILE* file_;
    int error_ = 0;
};

/// Collects output in one buffer and hands it to a sink whenever it is full, so an export of any
/// size holds no more than the buffer (or its largest single piece, where that is larger) and
/// writes in large pieces.
class OutputBuffer {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

    explicit OutputBuffer(ByteSink& sink, std::size_t capacity = kDefaultCapacity);
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    /// Space for at least `size` bytes at the end of what is held, whatever the capacity; write
    /// there, then commit the end of what was written.
    [[nodiscard]] char* room(std::size_t size) {
        if (static_cast<std::size_t>(limit_ - end_) < size) makeRoom(size);
        return end_;
    }
    void commit(char* end) { end_ = end; }

    void put(char c) {
        if (end_ == limit_) drain();
        *end_++ = c;
    }
    void append(std::string_view text) {
        if (text.size() <= static_cast<std::size_t>(limit_ - end_)) {
            std::memcpy(end_, text.data(), text.size());
            end_ += text.size();
        } else {
            appendInPieces(text);
        }
    }

    /// Hands everything held to the sink.
    void flush() { drain(); }

    /// The room held at once: the capacity asked for, or the largest room() since, if larger.
    [[nodiscard]] std::size_t capacity() const { return capacity_; }

private:
    void drain();
    void makeRoom(std::size_t size);
    void appendInPieces(std::string_view text);

    ByteSink& sink_;
    std::unique_ptr<char[]> buffer_;
    char* end_;
    char* limit_;
    std::size_t capacity_;
};

} // namespace quillet
