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

/// Which file a name leads to: the device (volume) and the file's number on it, the same for as
/// long as the file exists, so that a file deleted and made again under the same name tells
/// itself apart from the one before.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// What the system says of a file without reading it.
struct FileStatus {
    std::uint64_t size = 0;
    std::optional<FileIdentity> identity; ///< none where the system cannot say
    /// When the file was last written, in the system's own units: only ever compared with
    /// another time of the same file. None where the system cannot say.
    std::optional<std::int64_t> written;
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

    /// Which file this is, or nullopt when the system cannot say.
    [[nodiscard]] virtual std::optional<FileIdentity> identity() { return std::nullopt; }

    /// When the file was last written (see FileStatus::written), or nullopt when the system
    /// cannot say.
    [[nodiscard]] virtual std::optional<std::int64_t> written() { return std::nullopt; }

    /// Makes `offset` the next byte read; false when the file cannot go there, and a caller
    /// then reads its way there instead.
    [[nodiscard]] virtual bool seek(std::uint64_t /*offset*/) { return false; }

    /// Reads up to `capacity` bytes from `offset` into `buffer`, wherever the next read() would
    /// start; fewer only at the end of the file or before a failure. What a table that reads
    /// its rows when they are shown uses: a read of one row need not know where another reader
    /// of the same file stands. A file that cannot read at an offset fails the read.
    [[nodiscard]] virtual ReadCount readAt(std::uint64_t /*offset*/, std::uint8_t* /*buffer*/,
                                           std::size_t /*capacity*/) {
        return {0, true};
    }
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

    /// The size, identity and last write of the file `path` names, or nullopt when it cannot be
    /// opened as openForReading opens it. Cheap enough to ask a few times a second. The file is not
    /// held open afterwards, so a writer may delete it and make it again in between.
    [[nodiscard]] virtual std::optional<FileStatus> status(const std::string& path);
};

/// The system's files. The path's bytes are used as they stand: on Windows they are taken in
/// the ANSI code page.
[[nodiscard]] FileLayer& systemFiles();

} // namespace quillet
