#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

/// How a column shows its fields, chosen by the first type marker its caption contains.
enum class Rendering : std::uint8_t {
    Text,      ///< "(s": zero-terminated text
    DateTime,  ///< "(t": six little-endian 16-bit numbers
    DateChars, ///< "(x": a date stored as characters, month first
    ByLength,  ///< no marker: byte, 32-bit integer or hex dump
};

/// The longest text a field can render to: 255 bytes as hex, three characters each.
inline constexpr std::size_t kMaxFieldTextLength = 3 * 255;

/// The rendering a caption selects; the markers are tested in the order "(s", "(t", "(x".
[[nodiscard]] Rendering renderingFor(std::string_view caption);

/// Writes the text of a field of 1 to 255 bytes to `out` (room for kMaxFieldTextLength) and
/// returns its length. Renderings that read past a short field see zero bytes there, so a text
/// depends on the field's own bytes alone.
std::size_t formatField(Rendering rendering, std::span<const std::uint8_t> field, char* out);

/// formatField into a string.
[[nodiscard]] std::string formatField(Rendering rendering, std::span<const std::uint8_t> field);

/// The length formatField would return, without writing the text where that is cheaper.
[[nodiscard]] std::size_t fieldTextLength(Rendering rendering, std::span<const std::uint8_t> field);

/// A bound no text of a `size`-byte field in `rendering` exceeds, known without reading the
/// field: a text that cannot be longer than a column's longest need not be measured.
[[nodiscard]] constexpr std::size_t maxFieldTextLength(Rendering rendering, std::size_t size) {
    switch (rendering) {
    case Rendering::Text:
        return size;
    case Rendering::DateTime:
        return 36; // "65535.65535.65535, 65535:65535:65535"
    case Rendering::DateChars:
        return 10; // "mm.dd.yyyy"
    case Rendering::ByLength:
        return size == 1 ? 3 : size == 4 ? 11 : 3 * size; // "255", "-2147483648", "FF " each
    }
    return 3 * size;
}

/// maxFieldTextLength, closer where a glance at the field allows: a date and time whose parts
/// are those of a calendar and a clock (day, month, hour, minute and second below 64, year
/// below 10000) renders to at most "dd.mm.yyyy, hh:mm:ss". Without it every date and time
/// field was measured, since none reached the bound for any value.
[[nodiscard]] inline std::size_t fieldTextLengthBound(Rendering rendering,
                                                      std::span<const std::uint8_t> field) {
    if (rendering == Rendering::DateTime && field.size() >= 12) {
        const std::uint8_t* b = field.data();
        const unsigned year = b[0] | (b[1] << 8);
        const unsigned lowBytes = b[2] | b[4] | b[6] | b[8] | b[10];
        const unsigned highBytes = b[3] | b[5] | b[7] | b[9] | b[11];
        if (year < 10000 && lowBytes < 64 && highBytes == 0) return 20;
    }
    return maxFieldTextLength(rendering, field.size());
}

} // namespace quillet
