#include "bench/structure_walk.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <system_error>

namespace quillet::bench {

namespace {

[[noreturn]] void throwSystemError(const char* what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path);
}

/// The whole file mapped read-only for as long as the object lives.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throwSystemError("cannot open", path);
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            throwSystemError("cannot read the size of", path);
        }
        size_ = static_cast<std::size_t>(status.st_size);
        // A file of no bytes cannot be mapped, and has nothing to walk.
        if (size_ > 0) {
            void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            const int error = errno;
            ::close(fd);
            errno = error;
            if (data == MAP_FAILED) throwSystemError("cannot map", path);
            data_ = static_cast<const std::uint8_t*>(data);
            ::madvise(data, size_, MADV_SEQUENTIAL);
        } else {
            ::close(fd);
        }
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }

    [[nodiscard]] const std::uint8_t* begin() const { return data_; }
    [[nodiscard]] const std::uint8_t* end() const { return data_ + size_; }
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

StructureWalk walkStructure(const std::string& path, const LogDefinition& definition) {
    // The load refuses such a definition too: its header would end before its version bytes.
    if (definition.headerLength < 2) throw std::invalid_argument("header shorter than 2 bytes");
    const MappedFile file(path);
    StructureWalk walk;
    if (file.size() < 2 || file.begin()[0] != definition.versionByte1 ||
        file.begin()[1] != definition.versionByte2)
        return walk;
    const auto headerLength = static_cast<std::uint64_t>(definition.headerLength);
    if (file.size() <= headerLength) return walk;

    const std::uint8_t* at = file.begin() + headerLength;
    const std::uint8_t* const end = file.end();
    // An int, as the definition's marker is: one outside the byte range never matches.
    const int marker = definition.recordMarker;
    while (at != end) {
        const int item = *at++;
        if (item == marker) {
            ++walk.records;
            continue;
        }
        if (item == 0) continue; // filler
        if (at == end) break;    // a tag without its length
        const std::size_t length = *at++;
        if (static_cast<std::size_t>(end - at) < length) break; // cut short: the load drops it
        at += length;
        if (length > 0) ++walk.fields;
    }
    return walk;
}

} // namespace quillet::bench
