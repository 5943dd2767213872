#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace quillet {

/// A read-only file read the way a text-mode C stream reads on the platform the definition
/// files come from: every carriage return is dropped wherever it stands, and a Ctrl-Z byte ends
/// the file. Linux streams do neither, so the rules live here.
class TextModeFile {
public:
    /// Opens `path` for reading; a path that cannot be opened or is not a regular file leaves
    /// the object closed.
    explicit TextModeFile(const std::string& path);
    TextModeFile(const TextModeFile&) = delete;
    TextModeFile& operator=(const TextModeFile&) = delete;
    ~TextModeFile();

    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }

    /// Reads like fgets: at most `size - 1` bytes, stopping after a line feed, which is kept;
    /// the bytes are followed by a zero byte. Returns the number of bytes read (0 at end of file).
    std::size_t readLine(char* buffer, std::size_t size);

    /// True once a read has run into the end of the file (or a Ctrl-Z).
    [[nodiscard]] bool atEnd() const { return atEnd_; }

private:
    int next(); // the next byte after the text-mode rules, or EOF
    void close();

    std::FILE* file_ = nullptr;
    bool atEnd_ = false;
};

} // namespace quillet
