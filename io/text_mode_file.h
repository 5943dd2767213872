#pragma once

#include "io/file_layer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillet {

/// A read-only file read the way a text-mode C stream reads on the platform the definition
/// files come from: every carriage return is dropped wherever it stands, and a Ctrl-Z byte ends
/// the file. The rules live here rather than in any C runtime, so that they are the same on
/// every system and hold for nothing but the definition.
class TextModeFile {
public:
    /// Opens `path` from `files`; a path that cannot be opened or is not a regular file leaves
    /// the object closed.
    explicit TextModeFile(const std::string& path, FileLayer& files = systemFiles());
    TextModeFile(const TextModeFile&) = delete;
    TextModeFile& operator=(const TextModeFile&) = delete;
    ~TextModeFile();

    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }

    /// Reads like fgets: at most `size - 1` bytes, stopping after a line feed, which is kept;
    /// the bytes are followed by a zero byte. Returns the number of bytes read (0 at end of file).
    std::size_t readLine(char* buffer, std::size_t size);

    /// True once a read has run into the end of the file (or a Ctrl-Z, or a failed read).
    [[nodiscard]] bool atEnd() const { return atEnd_; }

    /// True once a read has failed; the file then ends there.
    [[nodiscard]] bool readFailed() const { return readFailed_; }

private:
    static constexpr int kEnd = -1;
    int next(); // the next byte after the text-mode rules, or kEnd

    std::unique_ptr<InputFile> file_;
    // A definition is a few hundred bytes: one small buffer reads it in one go.
    std::array<std::uint8_t, 4096> buffer_{};
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool atEnd_ = false;
    bool readFailed_ = false;
};

} // namespace quillet
