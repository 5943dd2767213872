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

/// A block of `size` bytes, uninitialised. Blocks of 2 MiB and more are aligned and asked to be
/// backed by huge pages: filling a table of hundreds of megabytes otherwise spends a third of
/// its time faulting in and clearing 4 KiB pages one at a time.
[[nodiscard]] Block allocateBlock(std::size_t size);

} // namespace quillet
