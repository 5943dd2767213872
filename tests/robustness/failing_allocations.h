#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::test {

/// The allocations of a program that links failing_allocations.cpp, which replaces the global
/// operator new for the whole executable: those of the thread that calls start, counted between
/// start and stop, and able to make the memory run out at one of them. Once it has run out, an
/// allocation succeeds only in room that was freed since, as when a process reaches its
/// address-space limit.
class Allocations {
public:
    /// Counts from here; with `runOutAt` of 1 or more, the memory runs out at that allocation.
    static void start(std::uint64_t runOutAt = 0);
    /// Counts from here, the memory running out at the first allocation of `bytes` or more: the
    /// one a growing list of rows makes, however many small ones a window system makes between.
    static void startRunningOutAtSize(std::size_t bytes);
    /// From here no allocation succeeds, however much is freed: memory so short that not even
    /// what a failure gives back makes room.
    static void startRefusing();
    /// Stops counting and gives the memory back; returns how many allocations were counted.
    static std::uint64_t stop();
    /// True once the memory has run out since start().
    [[nodiscard]] static bool ranOut();
};

} // namespace quillet::test
