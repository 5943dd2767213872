#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillet {

/// Both upper-case hex digits of every byte, those of byte b at 2 * b, so that a writer takes a
/// byte's two digits in one copy.
inline constexpr std::array<char, 512> kHexPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (int byte = 0; byte < 256; ++byte) {
        pairs[2 * byte] = kDigits[byte >> 4];
        pairs[2 * byte + 1] = kDigits[byte & 0x0F];
    }
    return pairs;
}();

/// The two upper-case hex digits of `byte`, "0A" for 10.
[[nodiscard]] constexpr std::string_view hexDigits(std::uint8_t byte) {
    return {&kHexPairs[2 * byte], 2};
}

} // namespace quillet
