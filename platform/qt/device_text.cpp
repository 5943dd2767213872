#include "platform/qt/device_text.h"

#include <array>
#include <cstdint>

namespace quillet {

namespace {

// 0x80 to 0x9F of Windows-1252; its five unassigned codes keep their own value, as the
// Windows conversion does, so that they still show as something.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

[[nodiscard]] bool isContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

/// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing above
/// U+10FFFF.
[[nodiscard]] bool isValidUtf8(std::string_view bytes) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at < end) {
        const std::uint8_t lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int trailing = 0;
        std::uint8_t secondLow = 0x80;
        std::uint8_t secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            if (lead == 0xE0) secondLow = 0xA0;  // overlong
            if (lead == 0xED) secondHigh = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            if (lead == 0xF0) secondLow = 0x90;  // overlong
            if (lead == 0xF4) secondHigh = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (end - at <= trailing) return false;
        if (at[1] < secondLow || at[1] > secondHigh) return false;
        for (int i = 2; i <= trailing; ++i) {
            if (!isContinuation(at[i])) return false;
        }
        at += trailing + 1;
    }
    return true;
}

} // namespace

QString deviceText(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    if (isValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), size);
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        *out++ = byte >= 0x80 && byte <= 0x9F ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

std::string deviceBytes(const QString& text) {
    return text.toStdString();
}

} // namespace quillet
