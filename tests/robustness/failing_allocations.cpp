#include "failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace quillet::test {

namespace {

// Only the thread that started counting is counted and made to run out: the window system's own
// threads (painting, input) allocate at moments of their own, and one of them failing in code
// that cannot throw would end the test wherever it was, as happened under the sanitizers.
thread_local bool counting = false;
thread_local std::uint64_t counted = 0;
thread_local std::uint64_t runOutAt = 0;
thread_local std::size_t runOutAtSize = 0;
thread_local bool exhausted = false;
thread_local bool refusing = false;
/// Bytes allocated and not yet freed by any thread, counted by the room each block really takes,
/// so that a freed block makes exactly its room available again.
std::atomic<std::int64_t> inUse = 0;
/// Once the memory ran out, what may be in use.
thread_local std::int64_t bound = 0;

std::int64_t roomOf(void* block) {
#ifdef _WIN32
    return static_cast<std::int64_t>(_msize(block));
#else
    return static_cast<std::int64_t>(malloc_usable_size(block));
#endif
}

void* allocate(std::size_t size) {
    if (counting) {
        if (++counted == runOutAt || (runOutAtSize > 0 && size >= runOutAtSize && !exhausted)) {
            exhausted = true;
            bound = inUse.load(std::memory_order_relaxed);
        }
        if (refusing ||
            (exhausted &&
             inUse.load(std::memory_order_relaxed) + static_cast<std::int64_t>(size) > bound))
            throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    inUse.fetch_add(roomOf(block), std::memory_order_relaxed);
    return block;
}

void release(void* block) {
    if (block == nullptr) return;
    inUse.fetch_sub(roomOf(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void Allocations::start(std::uint64_t at) {
    counted = 0;
    runOutAt = at;
    runOutAtSize = 0;
    exhausted = false;
    counting = true;
}

void Allocations::startRefusing() {
    start();
    exhausted = true;
    refusing = true;
}

void Allocations::startRunningOutAtSize(std::size_t bytes) {
    start();
    runOutAtSize = bytes;
}

std::uint64_t Allocations::stop() {
    counting = false;
    exhausted = false;
    refusing = false;
    return counted;
}

bool Allocations::ranOut() {
    return exhausted;
}

} // namespace quillet::test

// The replaceable forms the program uses; the nothrow and array forms of the standard library
// go through the first one. The aligned forms keep their own allocation, which nothing here uses.
void* operator new(std::size_t size) {
    return quillet::test::allocate(size);
}
void* operator new[](std::size_t size) {
    return quillet::test::allocate(size);
}
void operator delete(void* block) noexcept {
    quillet::test::release(block);
}
void operator delete[](void* block) noexcept {
    quillet::test::release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    quillet::test::release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    quillet::test::release(block);
}
