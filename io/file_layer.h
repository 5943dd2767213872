#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quillet {

/// What one read gave: `bytes` read, or none and `failed` when the system reported an error.
/// No bytes without a failure is the end of the file.
struct ReadCount {
    std::size_t bytes = 0;
    bool failed = false;
};

/// A file open for reading front to back. The core reads through large buffers, so a call here
/// is made once per buffer, never once per byte.
class InputFile {
public:
    virtual ~InputFile() = default;

    /// Reads up to `capacity` bytes into `buffer`; fewer only at the end of the file or before
    /// a failure.
    [[nodiscard]] virtual ReadCount read(std::uint8_t* buffer, std::size_t capacity) = 0;

    /// The file's size in bytes when it was asked, or nullopt when the system cannot say.
    [[nodiscard]] virtual std::optional<std::uint64_t> size() = 0;
};

/// Where the core's files come from: the system's own files, or in tests a layer that fails on
/// demand.
class FileLayer {
public:
    virtual ~FileLayer() = default;

    /// Opens `path` read-only, without creating anything and without waiting. Only a regular
    /// file on a disk counts as opened: a missing file, a directory, a device, a pipe or a file
    /// the system refuses to share all yield nullptr, since none of them can be read to an end
    /// as a file.
    [[nodiscard]] virtual std::unique_ptr<InputFile> openForReading(const std::string& path) = 0;
};

/// The system's files. The path's bytes are used as they stand: on Windows they are taken in
/// the ANSI code page.
[[nodiscard]] FileLayer& systemFiles();

} // namespace quillet
