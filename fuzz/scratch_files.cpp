#include "scratch_files.h"

#include "check.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace quillet::fuzz {

namespace {

/// Where the scratch directory goes. Memory-backed /dev/shm comes first: on a disk file system,
/// rewriting the same small file many thousand times a second forces a write-out on every close
/// and makes fuzzing about twenty times slower.
std::string scratchBase() {
    if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

} // namespace

ScratchDirectory::ScratchDirectory() {
    const std::string pattern = scratchBase() + "/quillet-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    QUILLET_FUZZ_CHECK(::mkdtemp(buffer.data()) != nullptr);
    directory_ = buffer.data();
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored; // a directory left behind in the temporary area is harmless
    std::filesystem::remove_all(directory_, ignored);
}

std::string ScratchDirectory::path(std::string_view name) const {
    return directory_ + "/" + std::string(name);
}

std::string ScratchDirectory::write(std::string_view name, std::span<const std::uint8_t> bytes) {
    std::string full = path(name);
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QUILLET_FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        QUILLET_FUZZ_CHECK(count > 0);
        done += static_cast<std::size_t>(count);
    }
    ::close(fd);
    return full;
}

ScratchDirectory& scratch() {
    static ScratchDirectory directory;
    return directory;
}

} // namespace quillet::fuzz
