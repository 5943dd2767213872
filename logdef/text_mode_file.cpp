/*
 * Reads a file as text-mode lines: readLine fills the caller's buffer one byte at a time from
 * next(), which drops carriage returns and remembers the end once it meets Ctrl-Z or EOF.
 */
#include "logdef/text_mode_file.h"

#include "logfile/regular_file.h"

namespace quillet {

namespace {
constexpr int kCarriageReturn = '\r';
constexpr int kCtrlZ = 0x1A;
} // namespace

TextModeFile::TextModeFile(const std::string& path) : file_(openRegularFile(path)) {}

TextModeFile::~TextModeFile() { close(); }

void TextModeFile::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

int TextModeFile::next() {
    if (atEnd_ || file_ == nullptr) return EOF;
    for (;;) {
        const int c = getc_unlocked(file_);
        if (c == kCarriageReturn) continue;
        if (c == EOF || c == kCtrlZ) {
            atEnd_ = true;
            return EOF;
        }
        return c;
    }
}

std::size_t TextModeFile::readLine(char* buffer, std::size_t size) {
    std::size_t count = 0;
    // One byte stays free for the zero byte, so a size of 0 or 1 takes nothing from the file.
    while (count + 1 < size) {
        const int c = next();
        if (c == EOF) break;
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (size > 0) buffer[count] = '\0';
    return count;
}

} // namespace quillet
