#pragma once

#include <array>
#include <bit>
#include <cstddef>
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

/// The numbers below 256, a byte and most parts of a date and time: each its digits in the
/// first three bytes of an entry, the count in the fourth.
inline constexpr auto kSmallNumbers = [] {
    std::array<std::array<char, 4>, 256> numbers{};
    for (int value = 0; value < 256; ++value) {
        auto& entry = numbers[static_cast<std::size_t>(value)];
        const int digits = value < 10 ? 1 : value < 100 ? 2 : 3;
        for (int at = digits - 1, rest = value; at >= 0; --at, rest /= 10)
            entry[static_cast<std::size_t>(at)] = static_cast<char>('0' + rest % 10);
        entry[3] = static_cast<char>(digits);
    }
    return numbers;
}();

/// `value`, below 256, from its entry.
inline char* belowTwoHundredFiftySix(char* out, std::uint32_t value) {
    const auto& entry = kSmallNumbers[value];
    std::memcpy(out, entry.data(), 4);
    return out + entry[3];
}

[[nodiscard]] inline std::uint64_t digitPair(std::uint32_t value) {
    std::uint16_t pair;
    std::memcpy(&pair, &kDigitPairs[2 * value], 2);
    return pair;
}

/// `value`, below 10000, without leading zeros: its four digits in a word, shifted past the
/// zeros by its digit count. A branch per digit count was mispredicted from number to number.
inline char* upToFourDigits(char* out, std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t digits = decimalDigits(value);
        const auto word =
            static_cast<std::uint32_t>(digitPair(value / 100) | digitPair(value % 100) << 16);
        const std::uint32_t shifted = word >> (8 * (4 - digits));
        std::memcpy(out, &shifted, 4);
        return out + digits;
    } else {
        if (value < 100) return belowTwoHundredFiftySix(out, value);
        out = belowTwoHundredFiftySix(out, value / 100);
        std::memcpy(out, &kDigitPairs[2 * (value % 100)], 2);
        return out + 2;
    }
}

/// `value`, below 10000, as four digits.
inline char* fourDigits(char* out, std::uint32_t value) {
    std::memcpy(out, &kDigitPairs[2 * (value / 100)], 2);
    std::memcpy(out + 2, &kDigitPairs[2 * (value % 100)], 2);
    return out + 4;
}

/// `value`, below 100000000, without leading zeros, as upToFourDigits does it.
inline char* upToEightDigits(char* out, std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t digits = decimalDigits(value);
        const std::uint32_t high = value / 10000;
        const std::uint32_t low = value % 10000;
        const std::uint64_t word = digitPair(high / 100) | digitPair(high % 100) << 16 |
                                   digitPair(low / 100) << 32 | digitPair(low % 100) << 48;
        const std::uint64_t shifted = word >> (8 * (8 - digits));
        std::memcpy(out, &shifted, 8);
        return out + digits;
    } else {
        if (value < 10000) return upToFourDigits(out, value);
        out = upToFourDigits(out, value / 10000);
        return fourDigits(out, value % 10000);
    }
}

} // namespace detail

/// The most bytes writeDecimal writes at `out`, whatever the number's length: the digits are
/// written in whole words.
inline constexpr std::size_t kDecimalRoom = 16;

/// Writes `value` in decimal at `out` and returns the end of what it wrote (kDecimalRoom bytes
/// at `out` may be overwritten). Two digits at a time from a table, without a branch on the
/// number of digits below 10000 and below 100000000: the exporter writes tens of millions of
/// numbers.
inline char* writeDecimal(char* out, std::uint32_t value) {
    // Where a number is written mostly decides whether it is below 256 (a day or a year), and
    // the branch, inlined there, predicts by that.
    if (value < 256) return detail::belowTwoHundredFiftySix(out, value);
    if (value < 10000) return detail::upToFourDigits(out, value);
    if (value < 100000000) return detail::upToEightDigits(out, value);
    const std::uint32_t low = value % 100000000;
    out = detail::belowTwoHundredFiftySix(out, value / 100000000);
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
    // The sign without a branch: the minus is overwritten where there is none.
    const bool negative = value < 0;
    *out = '-';
    const std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return writeDecimal(out + (negative ? 1 : 0), magnitude);
}

} // namespace quillet
