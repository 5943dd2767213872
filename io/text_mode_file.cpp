/*
 * Filters a file's bytes through one buffer: next() refills it when it is used up and applies the
 * text-mode rules, and readLine() builds lines from what next() returns. The end latches in
 * atEnd_, after which next() no longer touches the file.
 */
#include "io/text_mode_file.h"

namespace quillet {

namespace {
constexpr int kCarriageReturn = '\r';
constexpr int kCtrlZ = 0x1A;
} // namespace

TextModeFile::TextModeFile(const std::string& path, FileLayer& files)
    : file_(files.openForReading(path)) {}

TextModeFile::~TextModeFile() = default;

int TextModeFile::next() {
    if (atEnd_ || file_ == nullptr) return kEnd;
    for (;;) {
        if (position_ == filled_) {
            const ReadCount count = file_->read(buffer_.data(), buffer_.size());
            readFailed_ = count.failed;
            if (count.bytes == 0) {
                atEnd_ = true;
                return kEnd;
            }
            position_ = 0;
            filled_ = count.bytes;
        }
        // The buffer holds unsigned bytes, so 0xFF comes out as 255 and cannot be mistaken for
        // kEnd.
        const int c = buffer_[position_++];
        if (c == kCarriageReturn) continue;
        if (c == kCtrlZ) {
            atEnd_ = true;
            return kEnd;
        }
        return c;
    }
}

std::size_t TextModeFile::readLine(char* buffer, std::size_t size) {
    std::size_t count = 0;
    // Written as count + 1 because size - 1 would wrap around for a size of 0.
    while (count + 1 < size) {
        const int c = next();
        if (c == kEnd) break;
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (size > 0) buffer[count] = '\0';
    return count;
}

} // namespace quillet
