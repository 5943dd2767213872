/*
 * Stands between a reader and the system's files so that a test can have a chosen path refuse to
 * open, fail, throw, end early or report a made-up size. FailingFiles keeps the requests in
 * containers keyed by path, and openForReading turns those for one path into a FailingInputFile
 * around the real file. The wrapper gets its own copy of the settings, so a request has to be made
 * before the file is opened.
 */
#include "failing_files.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace quillet::test {

namespace {

/// A file read up to a point, where its reads fail, throw or it ends; its size may be made up.
class FailingInputFile final : public InputFile {
public:
    FailingInputFile(std::unique_ptr<InputFile> file, std::uint64_t readableBytes, bool failsThere,
                     std::exception_ptr throwsThere, std::optional<std::uint64_t> size)
        : file_(std::move(file)), readableLeft_(readableBytes), readableAt_(readableBytes),
          failsThere_(failsThere), throwsThere_(std::move(throwsThere)), size_(size) {}

    ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
        // The exception is tested first because a throwing file has failsThere_ set as well. With
        // 10 good bytes and a capacity of 8, reads ask for 8 and then 2 bytes, and the next one
        // meets the failure.
        if (readableLeft_ == 0 && throwsThere_) std::rethrow_exception(throwsThere_);
        if (readableLeft_ == 0) return {0, failsThere_};
        const auto count = file_->read(
            buffer, static_cast<std::size_t>(std::min<std::uint64_t>(capacity, readableLeft_)));
        readableLeft_ -= count.bytes;
        return count;
    }

    ReadCount readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity) override {
        // At offsets, the same bytes are there: those before the point, where reads fail or the
        // file ends.
        const std::uint64_t readable = readableAt_ > offset ? readableAt_ - offset : 0;
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, readable));
        const ReadCount count = wanted > 0 ? file_->readAt(offset, buffer, wanted) : ReadCount{};
        // A read that crosses the point fails at once: with 10 good bytes, offset 8 and capacity
        // 4, it returns 2 bytes marked as failed.
        return {count.bytes, count.failed || (failsThere_ && count.bytes < capacity)};
    }

    std::optional<std::uint64_t> size() override { return size_ ? size_ : file_->size(); }
    std::optional<FileIdentity> identity() override { return file_->identity(); }
    std::optional<std::int64_t> written() override { return file_->written(); }

private:
    std::unique_ptr<InputFile> file_;
    // Counts down as read() advances, while readableAt_ stays fixed because readAt() measures from
    // the start of the file.
    std::uint64_t readableLeft_;
    std::uint64_t readableAt_;
    bool failsThere_;
    std::exception_ptr throwsThere_;
    std::optional<std::uint64_t> size_;
};

std::optional<std::uint64_t> valueFor(const std::map<std::string, std::uint64_t>& values,
                                      const std::string& path) {
    const auto found = values.find(path);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

} // namespace

void FailingFiles::refuseOpen(const std::string& path) {
    refused_.insert(path);
}

void FailingFiles::failReadsAfter(const std::string& path, std::uint64_t goodBytes) {
    goodBytes_[path] = goodBytes;
}

void FailingFiles::throwFromReadsAfter(const std::string& path, std::uint64_t goodBytes,
                                       std::exception_ptr failure) {
    throwing_[path] = {goodBytes, std::move(failure)};
}

void FailingFiles::cutShortAfter(const std::string& path, std::uint64_t keptBytes) {
    keptBytes_[path] = keptBytes;
}

void FailingFiles::growAfterOpening(const std::string& path, std::uint64_t size) {
    sizeAtOpen_[path] = size;
}

std::unique_ptr<InputFile> FailingFiles::openForReading(const std::string& path) {
    if (refused_.count(path) != 0) return nullptr;
    auto file = systemFiles().openForReading(path);
    auto goodBytes = valueFor(goodBytes_, path);
    const auto keptBytes = valueFor(keptBytes_, path);
    const auto size = valueFor(sizeAtOpen_, path);
    std::exception_ptr throws;
    if (const auto found = throwing_.find(path); found != throwing_.end()) {
        // Replaces a limit set by failReadsAfter for the same path, so a requested throw wins over
        // a plain failure.
        goodBytes = found->second.first;
        throws = found->second.second;
    }
    if (file == nullptr || (!goodBytes && !keptBytes && !size)) return file;
    // Good bytes take precedence over kept bytes. A file with only a made-up size gets the largest
    // limit, so its reads reach the real end.
    const std::uint64_t readable =
        goodBytes ? *goodBytes : keptBytes.value_or(std::numeric_limits<std::uint64_t>::max());
    // For a file that is only cut short, has_value() is false, so reads at the point give zero
    // bytes without failure, as at an end of file.
    return std::make_unique<FailingInputFile>(std::move(file), readable, goodBytes.has_value(),
                                              throws, size);
}

} // namespace quillet::test
