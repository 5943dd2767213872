#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillet {

/// Deletes a block from allocateBlock.
struct BlockDeleter {
    std::size_t size;
    void operator()(std::uint8_t* block) const;
};
using Block = std::unique_ptr<std::uint8_t[], BlockDeleter>;

/// A block of `size` bytes, uninitialised. Blocks of 2 MiB and more are mapped on their own,
/// aligned to 2 MiB, so that a system that backs memory with huge pages on its own can do so.
/// They are not asked for huge pages: the kernel then compacts memory to find them while the
/// load waits, which made one load of a 200 MiB log in three take 1 to 1.7 s instead of 0.3 s,
/// for no gain in the median.
[[nodiscard]] Block allocateBlock(std::size_t size);

} // namespace quillet
