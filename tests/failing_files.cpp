#include "failing_files.h"

#include <algorithm>

namespace quillet::test {

namespace {

class FailingInputFile final : public InputFile {
public:
    FailingInputFile(std::unique_ptr<InputFile> file, std::uint64_t goodBytes)
        : file_(std::move(file)), goodBytesLeft_(goodBytes) {}

    ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
        if (goodBytesLeft_ == 0) return {0, true};
        const auto count = file_->read(
            buffer, static_cast<std::size_t>(std::min<std::uint64_t>(capacity, goodBytesLeft_)));
        goodBytesLeft_ -= count.bytes;
        return count;
    }

    std::optional<std::uint64_t> size() override { return file_->size(); }
    std::optional<FileIdentity> identity() override { return file_->identity(); }

private:
    std::unique_ptr<InputFile> file_;
    std::uint64_t goodBytesLeft_;
};

} // namespace

void FailingFiles::refuseOpen(const std::string& path) {
    refused_.insert(path);
}

void FailingFiles::failReadsAfter(const std::string& path, std::uint64_t goodBytes) {
    goodBytes_[path] = goodBytes;
}

std::unique_ptr<InputFile> FailingFiles::openForReading(const std::string& path) {
    if (refused_.count(path) != 0) return nullptr;
    auto file = systemFiles().openForReading(path);
    const auto failing = goodBytes_.find(path);
    if (file == nullptr || failing == goodBytes_.end()) return file;
    return std::make_unique<FailingInputFile>(std::move(file), failing->second);
}

} // namespace quillet::test
