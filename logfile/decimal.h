#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quillet {

/// The number of decimal digits of `value`, found without branches from its number of bits:
/// the numbers of a column of dates and times change their number of digits from field to
/// field, and a mispredicted branch per number cost more than this.
[[nodiscard]] inline unsigned decimalDigits(std::uint32_t value) {
    static constexpr std::uint32_t kPowers[] = {
        1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
    // log10(2) is about 1233 / 4096: a first guess that is right or one too small.
    // Setting the lowest bit never crosses a power of ten and makes 0 count as 1.
    const std::uint32_t odd = value | 1u;
    const unsigned guess = static_cast<unsigned>(std::bit_width(odd)) * 1233u >> 12;
    return guess + (odd >= kPowers[guess] ? 1u : 0u);
}

namespace detail {
inline constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

/// `value`, below 10000, without leading zeros.
inline char* upToFourDigits(char* out, std::uint32_t value) {
    if (value < 100) { // the parts of dates and times mostly are
        if (value < 10) {
            *out = static_cast<char>('0' + value);
            return out + 1;
        }
        std::memcpy(out, &kDigitPairs[2 * value], 2);
        return out + 2;
    }
    const std::uint32_t high = value / 100;
    if (high < 10) {
        *out++ = static_cast<char>('0' + high);
    } else {
        std::memcpy(out, &kDigitPairs[2 * high], 2);
        out += 2;
    }
    std::memcpy(out, &kDigitPairs[2 * (value % 100)], 2);
    return out + 2;
}

/// `value`, below 10000, as four digits.
inline char* fourDigits(char* out, std::uint32_t value) {
    std::memcpy(out, &kDigitPairs[2 * (value / 100)], 2);
    std::memcpy(out + 2, &kDigitPairs[2 * (value % 100)], 2);
    return out + 4;
}
} // namespace detail

/// Writes `value` in decimal at `out` and returns the end of what it wrote. Two digits at a
/// time from a table, in groups of four whose divisions do not wait for each other, and
/// without counting the digits first: the exporter writes tens of millions of numbers.
inline char* writeDecimal(char* out, std::uint32_t value) {
    if (value < 10000) return detail::upToFourDigits(out, value);
    if (value < 100000000) {
        out = detail::upToFourDigits(out, value / 10000);
        return detail::fourDigits(out, value % 10000);
    }
    const std::uint32_t low = value % 100000000;
    out = detail::upToFourDigits(out, value / 100000000);
    out = detail::fourDigits(out, low / 10000);
    return detail::fourDigits(out, low % 10000);
}

/// Writes `value`, below 100, as two digits ("07").
inline char* writeTwoDigits(char* out, unsigned value) {
    std::memcpy(out, &detail::kDigitPairs[2 * value], 2);
    return out + 2;
}

/// writeDecimal for any 32-bit signed value.
inline char* writeDecimal(char* out, std::int32_t value) {
    if (value >= 0) return writeDecimal(out, static_cast<std::uint32_t>(value));
    *out++ = '-';
    return writeDecimal(out, 0u - static_cast<std::uint32_t>(value));
}

} // namespace quillet
