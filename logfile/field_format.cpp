#include "logfile/field_format.h"

#include <array>
#include <charconv>
#include <cstring>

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
    return std::to_chars(out, out + 24, value).ptr;
}

char* writeTwoDigitsAtLeast(char* out, unsigned value) {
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
    const bool nineteenth = c[6] >= '6';
    const char text[] = {static_cast<char>(c[3]), static_cast<char>(c[4]), '.',
                         static_cast<char>(c[0]), static_cast<char>(c[1]), '.',
                         nineteenth ? '1' : '2',  nineteenth ? '9' : '0',
                         static_cast<char>(c[6]), static_cast<char>(c[7])};
    // The date is a text, so like any text it ends at its first zero byte.
    const std::size_t length = strnlen(text, sizeof text);
    std::memcpy(out, text, length);
    return length;
}

std::size_t formatHex(std::span<const std::uint8_t> field, char* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char* p = out;
    for (const std::uint8_t byte : field) {
        *p++ = kDigits[byte >> 4];
        *p++ = kDigits[byte & 0x0F];
        *p++ = ' ';
    }
    return static_cast<std::size_t>(p - out);
}

std::size_t formatByLength(std::span<const std::uint8_t> field, char* out) {
    if (field.size() == 1) return static_cast<std::size_t>(writeNumber(out, field[0]) - out);
    if (field.size() == 4) {
        const std::uint32_t raw = field[0] | (field[1] << 8) | (field[2] << 16) |
                                  (static_cast<std::uint32_t>(field[3]) << 24);
        return static_cast<std::size_t>(writeNumber(out, static_cast<std::int32_t>(raw)) - out);
    }
    return formatHex(field, out);
}

} // namespace

Rendering renderingFor(std::string_view caption) {
    if (caption.find("(s") != std::string_view::npos) return Rendering::Text;
    if (caption.find("(t") != std::string_view::npos) return Rendering::DateTime;
    if (caption.find("(x") != std::string_view::npos) return Rendering::DateChars;
    return Rendering::ByLength;
}

std::size_t formatField(Rendering rendering, std::span<const std::uint8_t> field, char* out) {
    switch (rendering) {
    case Rendering::Text: return formatText(field, out);
    case Rendering::DateTime: return formatDateTime(field, out);
    case Rendering::DateChars: return formatDateChars(field, out);
    case Rendering::ByLength: return formatByLength(field, out);
    }
    return 0;
}

std::string formatField(Rendering rendering, std::span<const std::uint8_t> field) {
    std::array<char, kMaxFieldTextLength> text;
    return std::string(text.data(), formatField(rendering, field, text.data()));
}

std::size_t fieldTextLength(Rendering rendering, std::span<const std::uint8_t> field) {
    if (rendering == Rendering::Text) {
        const void* zero = std::memchr(field.data(), 0, field.size());
        return zero == nullptr ? field.size()
                               : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) -
                                                          field.data());
    }
    if (rendering == Rendering::ByLength && field.size() != 1 && field.size() != 4)
        return 3 * field.size();
    std::array<char, kMaxFieldTextLength> text;
    return formatField(rendering, field, text.data());
}

} // namespace quillet
