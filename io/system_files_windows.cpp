#include "io/file_layer.h"
#include "io/file_offset.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

namespace quillet {

namespace {

class WindowsFile final : public InputFile {
public:
    WindowsFile() = default;
    WindowsFile(const WindowsFile&) = delete;
    WindowsFile& operator=(const WindowsFile&) = delete;
    ~WindowsFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }

    /// Opens `path` as described at FileLayer::openForReading; false when it is not to be read.
    bool open(const std::string& path) {
        // The definition's bytes are the name in the ANSI code page. Sharing everything lets a
        // log that its device is still writing, or that something may delete, be read; a
        // program that opened the file without sharing reading keeps us out, as it asked.
        // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened at all.
        handle_ = ::CreateFileA(
            path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        // NUL, CON, COM1, pipes and the like open as well; only a disk file reads to an end.
        if (::GetFileType(handle_) != FILE_TYPE_DISK) return false;
        BY_HANDLE_FILE_INFORMATION info{};
        return ::GetFileInformationByHandle(handle_, &info) != 0 &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
        // At a place of its own, since a read at an offset moves the handle's: a table reads its
        // rows from the handle that its load read front to back.
        DWORD count = 0;
        OVERLAPPED at{};
        const OffsetHalves halves = offsetHalves(next_);
        at.Offset = halves.low;
        at.OffsetHigh = halves.high;
        // A byte range that another handle has locked fails the read here.
        if (!::ReadFile(handle_, buffer, systemReadSize(capacity), &count, &at))
            return {0, ::GetLastError() != ERROR_HANDLE_EOF};
        next_ += count;
        return {static_cast<std::size_t>(count), false};
    }

    ReadCount readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity) override {
        std::size_t done = 0;
        while (done < capacity) {
            // The offset goes with the read, so that no other reader's place matters; on a
            // handle opened for plain reads the call still waits for its bytes.
            OVERLAPPED at{};
            const OffsetHalves halves = offsetHalves(offset + done);
            at.Offset = halves.low;
            at.OffsetHigh = halves.high;
            DWORD count = 0;
            if (!::ReadFile(handle_, buffer + done, systemReadSize(capacity - done), &count, &at))
                return {done, ::GetLastError() != ERROR_HANDLE_EOF};
            if (count == 0) break;
            done += count;
        }
        return {done, false};
    }

    std::optional<std::uint64_t> size() override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_, &size) || size.QuadPart < 0) return std::nullopt;
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    std::optional<FileIdentity> identity() override {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(handle_, &info)) return std::nullopt;
        return FileIdentity{info.dwVolumeSerialNumber,
                            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                                info.nFileIndexLow};
    }

    std::optional<std::int64_t> written() override {
        FILETIME time{};
        if (!::GetFileTime(handle_, nullptr, nullptr, &time)) return std::nullopt;
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                         time.dwLowDateTime);
    }

    bool seek(std::uint64_t offset) override {
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
        next_ = offset;
        return true;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::uint64_t next_ = 0; ///< where read() goes on
};

/// status() is the layer's own: it opens the file for each question and closes it again, as
/// holding it open between checks could keep a device from deleting and making it again.
class WindowsFiles final : public FileLayer {
public:
    std::unique_ptr<InputFile> openForReading(const std::string& path) override {
        // Made before the open, so that no handle is left behind if memory runs out.
        auto file = std::make_unique<WindowsFile>();
        if (!file->open(path)) return nullptr;
        return file;
    }
};

} // namespace

FileLayer& systemFiles() {
    static WindowsFiles files;
    return files;
}

} // namespace quillet
