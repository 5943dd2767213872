#pragma once

// What a field means beside how it shows: a number, a date and time, a date, a text or bytes,
// taken from the field's bytes by the rule that renders it (field_render.h), so that a value
// and its text never disagree. Conditions compare these values and the chart plots them.

#include "fields/field_format.h"
#include "fields/field_render.h"

#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <span>

namespace quillet {

/// What kind of value a field holds.
enum class ValueKind : std::uint8_t {
    None,     ///< no value: a date stored as characters that are not digits
    Number,   ///< a 1-byte (0..255) or 4-byte (signed 32-bit) field of a number column
    Bytes,    ///< a field of a number column of any other length, shown as hex bytes
    DateTime, ///< a "(t" field
    Date,     ///< a "(x" field whose characters are digits
    Text,     ///< a "(s" field, up to its first zero byte
};

/// A date and time as the six numbers its rendering shows, ordered year, month, day, hour,
/// minute, second, whatever their range: a device's clock may write a 13th month or a 61st
/// second, and such a field still compares by what it says. A date has zeros for its time.
struct CalendarValue {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;

    friend constexpr auto operator<=>(const CalendarValue&, const CalendarValue&) = default;
};

/// A field's value. `bytes` holds the field for Bytes and the text for Text; it points into
/// the field, so the value lives as long as the field's bytes.
struct FieldValue {
    ValueKind kind = ValueKind::None;
    std::int32_t number = 0;
    CalendarValue calendar;
    std::span<const std::uint8_t> bytes;
};

/// The date and time in a "(t" field: six little-endian 16-bit numbers, year first; a field
/// shorter than 12 bytes reads zeros beyond its end, as its rendering does.
[[nodiscard]] inline CalendarValue dateTimeValue(std::span<const std::uint8_t> field) {
    const std::uint8_t* b = field.data();
    std::array<std::uint8_t, field_render::kDateTimeBytes> copy;
    if (field.size() < field_render::kDateTimeBytes)
        b = (copy = field_render::padded<field_render::kDateTimeBytes>(field)).data();
    const auto word = [b](int i) {
        return static_cast<std::uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    };
    return {word(0), word(1), word(2), word(3), word(4), word(5)};
}

/// Whether a "(x" field holds a date: its month, day and year characters ("mm/dd/yy") are all
/// digits. The separators may be anything, as the rendering shows whatever is there.
[[nodiscard]] inline bool holdsDateChars(std::span<const std::uint8_t> field) {
    if (field.size() < field_render::kDateCharBytes) return false;
    for (const int i : {0, 1, 3, 4, 6, 7})
        if (field[i] < '0' || field[i] > '9') return false;
    return true;
}

/// The date in a "(x" field that holdsDateChars; a two-digit year from 60 on is of the 1900s,
/// below it of the 2000s, as the rendering writes it.
[[nodiscard]] inline CalendarValue dateCharsValue(std::span<const std::uint8_t> field) {
    const auto twoDigits = [field](int i) {
        return static_cast<std::uint16_t>((field[i] - '0') * 10 + (field[i + 1] - '0'));
    };
    const std::uint16_t shortYear = twoDigits(6);
    CalendarValue date;
    date.year = static_cast<std::uint16_t>((field[6] >= '6' ? 1900 : 2000) + shortYear);
    date.month = twoDigits(0);
    date.day = twoDigits(3);
    return date;
}

/// The value of a field of 1 to 255 bytes in a column of `rendering`.
[[nodiscard]] inline FieldValue fieldValue(Rendering rendering,
                                           std::span<const std::uint8_t> field) {
    FieldValue value;
    switch (rendering) {
    case Rendering::Text: {
        const void* zero = std::memchr(field.data(), 0, field.size());
        value.kind = ValueKind::Text;
        value.bytes = field.first(
            zero == nullptr
                ? field.size()
                : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - field.data()));
        break;
    }
    case Rendering::DateTime:
        value.kind = ValueKind::DateTime;
        value.calendar = dateTimeValue(field);
        break;
    case Rendering::DateChars:
        if (holdsDateChars(field)) {
            value.kind = ValueKind::Date;
            value.calendar = dateCharsValue(field);
        }
        break;
    case Rendering::ByLength:
        if (field.size() == 1) {
            value.kind = ValueKind::Number;
            value.number = field[0];
        } else if (field.size() == 4) {
            value.kind = ValueKind::Number;
            value.number = field_render::littleEndian32(field);
        } else {
            value.kind = ValueKind::Bytes;
            value.bytes = field;
        }
        break;
    }
    return value;
}

} // namespace quillet
