/*
 * Hands out blocks of bytes and takes each back the way it was obtained. On Linux the size alone
 * decides between the heap and a mapping, and the deleter repeats that choice from the size it
 * carries, so both must use the same threshold.
 */
#include "table/block_memory.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quillet {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

#if defined(__linux__)

void BlockDeleter::operator()(std::uint8_t* block) const {
    if (size >= kHugePage)
        ::munmap(block, size);
    else
        delete[] block;
}

Block allocateBlock(std::size_t size) {
    if (size < kHugePage) return Block(new std::uint8_t[size], BlockDeleter{size});
    // Over-allocate by one huge page so an aligned start can be cut out, then give back the
    // unaligned ends.
    const std::size_t mapped = size + kHugePage;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // With the mapping at 5 MiB and a size of 8 MiB, the range ends at 15 MiB and the start rounds
    // up to 6 MiB: 1 MiB goes back at each end.
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    return Block(reinterpret_cast<std::uint8_t*>(aligned), BlockDeleter{size});
}

#else

void BlockDeleter::operator()(std::uint8_t* block) const {
    delete[] block;
}

Block allocateBlock(std::size_t size) {
    return Block(new std::uint8_t[size], BlockDeleter{size});
}

#endif

} // namespace quillet
