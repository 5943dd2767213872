/*
 * Turns a log field's raw bytes into the text shown for it, and counts that text's length without
 * writing it. A column's caption picks the rendering once through renderingFor, and formatField
 * and fieldTextLength then both branch on it. The two work out the text separately for all but
 * Text, so a change to how a rendering is written needs the same change in its count.
 */
#include "logfile/field_format.h"

#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace quillet {

namespace {

constexpr std::size_t kDateTimeBytes = 12;
constexpr std::size_t kDateCharBytes = 8;

/// The first `N` bytes of a field, zero beyond its end.
template <std::size_t N> std::array<std::uint8_t, N> padded(std::span<const std::uint8_t> field) {
    std::array<std::uint8_t, N> bytes{};
    std::memcpy(bytes.data(), field.data(), field.size() < N ? field.size() : N);
    return bytes;
}

char* writeNumber(char* out, long long value) {
    // The longest value takes 20 characters, so a room of 24 is always enough. No zero byte is
    // added after the digits.
    return std::to_chars(out, out + 24, value).ptr;
}

char* writeTwoDigitsAtLeast(char* out, unsigned value) {
    // Larger values are written whole: 7 gives "07", 300 gives "300".
    if (value < 10) *out++ = '0';
    return writeNumber(out, value);
}

std::size_t formatText(std::span<const std::uint8_t> field, char* out) {
    const std::size_t length = fieldTextLength(Rendering::Text, field);
    std::memcpy(out, field.data(), length);
    return length;
}

std::size_t formatDateTime(std::span<const std::uint8_t> field, char* out) {
    const auto b = padded<kDateTimeBytes>(field);
    // Six 16-bit words, low byte first: E8 07 is 232 + 256 * 7 = 2024. The first three are written
    // in reverse, so the words 2024, 3, 5, 9, 7, 30 give "5.3.2024, 9:07:30".
    unsigned w[6];
    for (std::size_t i = 0; i < 6; ++i)
        w[i] = b[2 * i] + 256u * b[2 * i + 1];
    char* p = out;
    p = writeNumber(p, w[2]);
    *p++ = '.';
    p = writeNumber(p, w[1]);
    *p++ = '.';
    p = writeNumber(p, w[0]);
    *p++ = ',';
    *p++ = ' ';
    p = writeNumber(p, w[3]);
    *p++ = ':';
    p = writeTwoDigitsAtLeast(p, w[4]);
    *p++ = ':';
    p = writeTwoDigitsAtLeast(p, w[5]);
    return static_cast<std::size_t>(p - out);
}

std::size_t formatDateChars(std::span<const std::uint8_t> field, char* out) {
    const auto c = padded<kDateCharBytes>(field);
    // The field holds two year digits: "98" becomes 1998 and "05" becomes 2005.
    const bool nineteenth = c[6] >= '6';
    // Bytes 2 and 5 are skipped and the two pairs before them swap places: "03/05/98" gives
    // "05.03.1998".
    const char text[] = {static_cast<char>(c[3]), static_cast<char>(c[4]), '.',
                         static_cast<char>(c[0]), static_cast<char>(c[1]), '.',
                         nineteenth ? '1' : '2',  nineteenth ? '9' : '0',  static_cast<char>(c[6]),
                         static_cast<char>(c[7])};
    // The date is a text, so like any text it ends at its first zero byte.
    const std::size_t length = strnlen(text, sizeof text);
    std::memcpy(out, text, length);
    return length;
}

std::size_t formatHex(std::span<const std::uint8_t> field, char* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Three characters per byte, the last one's space included: 0A FF gives "0A FF ".
    char* p = out;
    for (const std::uint8_t byte : field) {
        *p++ = kDigits[byte >> 4];
        *p++ = kDigits[byte & 0x0F];
        *p++ = ' ';
    }
    return static_cast<std::size_t>(p - out);
}

std::int32_t littleEndian32(std::span<const std::uint8_t> field) {
    // The top byte is widened to unsigned before its shift, so it never lands in the sign bit of
    // an int. The field must hold at least four bytes.
    const std::uint32_t raw = field[0] | (field[1] << 8) | (field[2] << 16) |
                              (static_cast<std::uint32_t>(field[3]) << 24);
    return static_cast<std::int32_t>(raw);
}

unsigned decimalDigits(std::uint32_t value) {
    if (value < 100000)
        return value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : value < 10000 ? 4 : 5;
    unsigned digits = 6;
    // Ten digits are the most a 32-bit value has. The bound is 64 bits wide because its last step
    // reaches 10,000,000,000.
    for (std::uint64_t bound = 1000000; digits < 10 && value >= bound; bound *= 10)
        ++digits;
    return digits;
}

// One byte is an unsigned number and four bytes a signed one; any other size is shown in hex, and
// an empty field gives an empty text.
std::size_t formatByLength(std::span<const std::uint8_t> field, char* out) {
    if (field.size() == 1) return static_cast<std::size_t>(writeNumber(out, field[0]) - out);
    if (field.size() == 4)
        return static_cast<std::size_t>(writeNumber(out, littleEndian32(field)) - out);
    return formatHex(field, out);
}

} // namespace

// The marks are looked for anywhere in the caption and the first test that hits wins, so a caption
// with both "(s" and "(t" is Text.
Rendering renderingFor(std::string_view caption) {
    if (caption.find("(s") != std::string_view::npos) return Rendering::Text;
    if (caption.find("(t") != std::string_view::npos) return Rendering::DateTime;
    if (caption.find("(x") != std::string_view::npos) return Rendering::DateChars;
    return Rendering::ByLength;
}

// The caller provides the room, which is not checked here, and must use the returned length, as no
// zero byte ends the text.
std::size_t formatField(Rendering rendering, std::span<const std::uint8_t> field, char* out) {
    switch (rendering) {
    case Rendering::Text:
        return formatText(field, out);
    case Rendering::DateTime:
        return formatDateTime(field, out);
    case Rendering::DateChars:
        return formatDateChars(field, out);
    case Rendering::ByLength:
        return formatByLength(field, out);
    }
    return 0;
}

std::string formatField(Rendering rendering, std::span<const std::uint8_t> field) {
    std::array<char, kMaxFieldTextLength> text;
    return std::string(text.data(), formatField(rendering, field, text.data()));
}

std::size_t fieldTextLength(Rendering rendering, std::span<const std::uint8_t> field) {
    // Every load measures every field, so the lengths are counted rather than written out.
    switch (rendering) {
    case Rendering::Text: {
        const void* zero = std::memchr(field.data(), 0, field.size());
        return zero == nullptr ? field.size()
                               : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) -
                                                          field.data());
    }
    case Rendering::DateTime: {
        // Straight from the field where it holds all twelve bytes: a padded copy costs more
        // than the counting.
        const std::uint8_t* b = field.data();
        // Declared outside the if because b may point into it until the counting is done.
        std::array<std::uint8_t, kDateTimeBytes> copy;
        if (field.size() < kDateTimeBytes) b = (copy = padded<kDateTimeBytes>(field)).data();
        std::size_t length = 6; // ". . , space : :"
        for (std::size_t i = 0; i < 6; ++i) {
            const unsigned digits = decimalDigits(b[2 * i] + 256u * b[2 * i + 1]);
            // The last two words are padded to two digits, as in formatDateTime: "5.3.2024,
            // 9:07:30" counts 6 + 4 + 1 + 1 + 1 + 2 + 2 = 17.
            length += i >= 4 && digits < 2 ? 2 : digits;
        }
        return length;
    }
    case Rendering::DateChars: {
        // The text ends at its first zero byte; the characters stand in the order 3 4 . 0 1 .
        // 1/2 9/0 6 7, so the first of them that is zero decides the length.
        const auto c = padded<kDateCharBytes>(field);
        // Pairs of a field byte and its place in the text, by rising place, so the first zero
        // found is the earliest. The dots and century digits are never zero and need no entry. A
        // field of only "03/05" has byte 6 zero and gives length 8, for "05.03.20".
        constexpr std::pair<std::size_t, std::size_t> kOrder[] = {{3, 0}, {4, 1}, {0, 3},
                                                                  {1, 4}, {6, 8}, {7, 9}};
        for (const auto& [source, position] : kOrder) {
            if (c[source] == 0) return position;
        }
        return 10;
    }
    case Rendering::ByLength:
        if (field.size() == 1) return decimalDigits(field[0]);
        if (field.size() == 4) {
            const std::int32_t value = littleEndian32(field);
            // Negated as unsigned, since the lowest value has no positive counterpart: -2147483648
            // gives 2147483648, ten digits and a sign.
            const std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                                      : static_cast<std::uint32_t>(value);
            return decimalDigits(magnitude) + (value < 0 ? 1 : 0);
        }
        return 3 * field.size();
    }
    return 0;
}

} // namespace quillet
