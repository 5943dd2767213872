#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

/// An offset in a file as the Windows API takes it in a positional read: two 32-bit halves,
/// which a 32-bit program must fill from a 64-bit offset without losing the high half.
struct OffsetHalves {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

[[nodiscard]] constexpr OffsetHalves offsetHalves(std::uint64_t offset) {
    return {static_cast<std::uint32_t>(offset & 0xFFFFFFFFu),
            static_cast<std::uint32_t>(offset >> 32)};
}

/// The most bytes one system read is asked for: a 32-bit count (and a 32-bit size_t) holds it,
/// and a larger read is made of several.
inline constexpr std::uint32_t kLargestSystemRead = std::uint32_t{1} << 30;

/// How many of `wanted` bytes the next system read takes.
[[nodiscard]] constexpr std::uint32_t systemReadSize(std::uint64_t wanted) {
    return wanted < kLargestSystemRead ? static_cast<std::uint32_t>(wanted) : kLargestSystemRead;
}

} // namespace quillet
