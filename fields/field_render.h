#pragma once

// The renderings themselves, written once over a sink that writes and a sink that only counts,
// for field_format.cpp and for writers that render many fields straight into their output
// (inlined there, the rendering of a column known in advance costs no dispatch).

#include "fields/decimal.h"
#include "fields/field_format.h"
#include "fields/hex.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace quillet::field_render {

inline constexpr std::size_t kDateTimeBytes = 12;
inline constexpr std::size_t kDateCharBytes = 8;

/// The first `N` bytes of a field, zero beyond its end.
template <std::size_t N> std::array<std::uint8_t, N> padded(std::span<const std::uint8_t> field) {
    std::array<std::uint8_t, N> bytes{};
    std::memcpy(bytes.data(), field.data(), field.size() < N ? field.size() : N);
    return bytes;
}

/// Writes a rendering's text.
class WritingSink {
public:
    explicit WritingSink(char* out) : start_(out), p_(out) {}
    void put(char c) { *p_++ = c; }
    void bytes(const void* data, std::size_t count) {
        std::memcpy(p_, data, count);
        p_ += count;
    }
    void number(std::int32_t value) { p_ = writeDecimal(p_, value); }
    void number(std::uint32_t value) { p_ = writeDecimal(p_, value); }
    /// A number below 100 as two digits, without the digit count.
    void twoDigits(std::uint32_t value) { p_ = writeTwoDigits(p_, value); }
    void hex(std::span<const std::uint8_t> field) {
        // Both digits of a byte in one copy, as decimal numbers take two digits at a time.
        char* p = p_;
        for (const std::uint8_t byte : field) {
            std::memcpy(p, &kHexPairs[2 * byte], 2);
            p[2] = ' ';
            p += 3;
        }
        p_ = p;
    }
    [[nodiscard]] std::size_t length() const { return static_cast<std::size_t>(p_ - start_); }
    [[nodiscard]] char* end() const { return p_; }

private:
    char* start_;
    char* p_;
};

/// Counts a rendering's text without writing it: the load measures every field that could
/// widen its column, and counting digits costs less than writing them.
class CountingSink {
public:
    void put(char) { ++length_; }
    void bytes(const void*, std::size_t count) { length_ += count; }
    void number(std::int32_t value) {
        const std::uint32_t magnitude =
            value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        length_ += decimalDigits(magnitude) + (value < 0 ? 1 : 0);
    }
    void number(std::uint32_t value) { length_ += decimalDigits(value); }
    void hex(std::span<const std::uint8_t> field) { length_ += 3 * field.size(); }
    [[nodiscard]] std::size_t length() const { return length_; }

private:
    std::size_t length_ = 0;
};

template <typename Sink>
[[gnu::always_inline]] inline void twoDigitsAtLeast(Sink& sink, std::uint32_t value) {
    if constexpr (requires { sink.twoDigits(value); }) {
        if (value < 100) {
            sink.twoDigits(value);
            return;
        }
    }
    if (value < 10) sink.put('0');
    sink.number(value);
}

/// Bytes up to the first zero byte, or all of them.
template <typename Sink>
[[gnu::always_inline]] inline void textUpToZero(Sink& sink, const void* data, std::size_t size) {
    const void* zero = std::memchr(data, 0, size);
    sink.bytes(data, zero == nullptr ? size
                                     : static_cast<std::size_t>(static_cast<const char*>(zero) -
                                                                static_cast<const char*>(data)));
}

template <typename Sink>
[[gnu::always_inline]] inline void renderDateTime(Sink& sink, std::span<const std::uint8_t> field) {
    // Straight from the field where it holds all twelve bytes: a padded copy costs more than
    // the counting.
    const std::uint8_t* b = field.data();
    std::array<std::uint8_t, kDateTimeBytes> copy;
    if (field.size() < kDateTimeBytes) b = (copy = padded<kDateTimeBytes>(field)).data();
    std::uint32_t w[6];
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t words[6];
        std::memcpy(words, b, sizeof words);
        for (std::size_t i = 0; i < 6; ++i)
            w[i] = words[i];
    } else {
        for (std::size_t i = 0; i < 6; ++i)
            w[i] = b[2 * i] + 256u * b[2 * i + 1];
    }
    sink.number(w[2]);
    sink.put('.');
    sink.number(w[1]);
    sink.put('.');
    sink.number(w[0]);
    sink.put(',');
    sink.put(' ');
    sink.number(w[3]);
    sink.put(':');
    twoDigitsAtLeast(sink, w[4]);
    sink.put(':');
    twoDigitsAtLeast(sink, w[5]);
}

/// Whether none of eight bytes is zero, without a branch per byte.
[[nodiscard]] inline bool noZeroByte(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    // A byte's top bit ends up set where the byte is zero, and only there.
    return (~(((word & kLow7) + kLow7) | word) & ~kLow7) == 0;
}

/// The ten characters of a date stored as characters, "mm/dd/yy" shown as "dd.mm.yyyy", before
/// a zero byte among them ends the text: the first eight in `head` and the last two in `tail`,
/// in memory order on a little-endian machine. Built in registers: written byte by byte and
/// read back as words, they waited for the bytes to reach memory.
struct DateCharsText {
    std::uint64_t head;
    std::uint16_t tail;
};

/// The text of the date in the eight bytes at `c`, for a little-endian machine.
[[nodiscard]] inline DateCharsText dateCharsText(const std::uint8_t* c) {
    std::uint64_t word;
    std::memcpy(&word, c, sizeof word);
    const std::uint64_t century = c[6] >= '6' ? 0x3931 : 0x3032; // "19" or "20"
    const std::uint64_t head = (word >> 24 & 0xFFFF) | std::uint64_t{'.'} << 16 |
                               (word & 0xFFFF) << 24 | std::uint64_t{'.'} << 40 | century << 48;
    return {head, static_cast<std::uint16_t>(word >> 48)};
}

template <typename Sink>
[[gnu::always_inline]] inline void renderDateChars(Sink& sink,
                                                   std::span<const std::uint8_t> field) {
    // Straight from the field where it holds all eight bytes, as for a date and time.
    const std::uint8_t* c = field.data();
    std::array<std::uint8_t, kDateCharBytes> copy;
    if (field.size() < kDateCharBytes) c = (copy = padded<kDateCharBytes>(field)).data();
    char text[10];
    if constexpr (std::endian::native == std::endian::little) {
        const DateCharsText words = dateCharsText(c);
        std::memcpy(text, &words.head, 8);
        std::memcpy(text + 8, &words.tail, 2);
    } else {
        const bool nineteenth = c[6] >= '6';
        const char bytes[] = {
            static_cast<char>(c[3]), static_cast<char>(c[4]), '.',
            static_cast<char>(c[0]), static_cast<char>(c[1]), '.',
            nineteenth ? '1' : '2',  nineteenth ? '9' : '0',  static_cast<char>(c[6]),
            static_cast<char>(c[7])};
        std::memcpy(text, bytes, sizeof text);
    }
    // The date is a text, so like any text it ends at its first zero byte; most hold none,
    // and then all ten characters go without a search.
    if (noZeroByte(c))
        sink.bytes(text, sizeof text);
    else
        textUpToZero(sink, text, sizeof text);
}

inline std::int32_t littleEndian32(std::span<const std::uint8_t> field) {
    const std::uint32_t raw = field[0] | (field[1] << 8) | (field[2] << 16) |
                              (static_cast<std::uint32_t>(field[3]) << 24);
    return static_cast<std::int32_t>(raw);
}

/// The one implementation of every rendering, for the text shown, the length the widening rule
/// counts and the text exported alike.
// Inlined into each caller, so that a writing sink's position stays in a register instead of
// being stored back after every character (the characters it writes could alias it otherwise).
template <typename Sink>
[[gnu::always_inline]] inline void render(Sink& sink, Rendering rendering,
                                          std::span<const std::uint8_t> field) {
    switch (rendering) {
    case Rendering::Text:
        textUpToZero(sink, field.data(), field.size());
        return;
    case Rendering::DateTime:
        renderDateTime(sink, field);
        return;
    case Rendering::DateChars:
        renderDateChars(sink, field);
        return;
    case Rendering::ByLength:
        if (field.size() == 1)
            sink.number(std::uint32_t{field[0]});
        else if (field.size() == 4)
            sink.number(littleEndian32(field));
        else
            sink.hex(field);
        return;
    }
}

/// Renders `field` at `out`; returns the end of the text.
[[gnu::always_inline]] inline char* writeRendering(char* out, Rendering rendering,
                                                   std::span<const std::uint8_t> field) {
    WritingSink sink(out);
    render(sink, rendering, field);
    return sink.end();
}

} // namespace quillet::field_render
