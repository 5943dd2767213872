#include "io/file_layer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

/// The last write in nanoseconds: two writes in the same second still tell apart.
std::int64_t writtenAt(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

class PosixFile final : public InputFile {
public:
    PosixFile() = default;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    /// Opens `path` as described at FileLayer::openForReading; false when it is not to be read.
    bool open(const std::string& path) {
        // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; it is cleared again
        // before any read, which then blocks (or not) as on any regular file.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) return false;
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        return true;
    }

    ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
        // Straight into the caller's buffer: a stream's own buffer would be a second copy.
        ssize_t count;
        do {
            count = ::read(fd_, buffer, capacity < SSIZE_MAX ? capacity : SSIZE_MAX);
        } while (count < 0 && errno == EINTR);
        if (count < 0) return {0, true};
        return {static_cast<std::size_t>(count), false};
    }

    std::optional<std::uint64_t> size() override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || info.st_size < 0) return std::nullopt;
        return static_cast<std::uint64_t>(info.st_size);
    }

    std::optional<FileIdentity> identity() override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return std::nullopt;
        return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                            static_cast<std::uint64_t>(info.st_ino)};
    }

    std::optional<std::int64_t> written() override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return std::nullopt;
        return writtenAt(info);
    }

    ReadCount readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity) override {
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            return {0, true};
        std::size_t done = 0;
        // A regular file gives fewer bytes than asked only at its end, but a signal may cut a read
        // short; the caller is promised all there is.
        while (done < capacity) {
            const ssize_t count =
                ::pread(fd_, buffer + done, std::min<std::size_t>(capacity - done, SSIZE_MAX),
                        static_cast<off_t>(offset + done));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) return {done, true};
            if (count == 0) break;
            done += static_cast<std::size_t>(count);
        }
        return {done, false};
    }

    bool seek(std::uint64_t offset) override {
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
        return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
    }

private:
    int fd_ = -1;
};

class PosixFiles final : public FileLayer {
public:
    std::unique_ptr<InputFile> openForReading(const std::string& path) override {
        // Made before the open, so that no descriptor is left behind if memory runs out.
        auto file = std::make_unique<PosixFile>();
        if (!file->open(path)) return nullptr;
        return file;
    }

    std::optional<FileStatus> status(const std::string& path) override {
        // One call and no descriptor: what a follower asks twice a second of a log that mostly
        // has not changed.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
            return std::nullopt;
        return FileStatus{static_cast<std::uint64_t>(info.st_size),
                          FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                       static_cast<std::uint64_t>(info.st_ino)},
                          writtenAt(info)};
    }
};

} // namespace

FileLayer& systemFiles() {
    static PosixFiles files;
    return files;
}

} // namespace quillet
