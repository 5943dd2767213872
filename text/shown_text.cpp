/*
 * Turns log bytes into the UTF-8 that is shown, and typed text back into bytes. On Windows both
 * directions pass through UTF-16 and the ANSI code page. Elsewhere typed text is kept unchanged,
 * while log bytes are checked first and converted only when they are not valid UTF-8. The string
 * form of shownText sizes a buffer for the worst case, has the pointer form fill it, then trims
 * it.
 */
#include "text/shown_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillet {

namespace {

[[nodiscard]] bool isContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

#ifndef _WIN32
// 0x80 to 0x9F of Windows-1252; its five unassigned codes keep their own value, as the
// Windows conversion does, so that they still show as something.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A 16-bit code takes at most three bytes, which is what kMaxShownBytesPerByte allows for: 0x20AC
// becomes E2 82 AC.
char* appendUtf8(char* out, char16_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}
#endif

} // namespace

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view bytes) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at < end) {
        const std::uint8_t lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int trailing = 0;
        // Only the second byte's range depends on the lead. The narrowed limits reject E0 80 80
        // (overlong), ED A0 80 (U+D800) and F4 90 80 80 (U+110000).
        std::uint8_t secondLow = 0x80;
        std::uint8_t secondHigh = 0xBF;
        // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms. A continuation
        // byte in lead position matches no branch and fails.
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
        // Has to come before at[1] is read: with one byte left and one trailing byte expected, 1
        // <= 1 ends the check.
        if (end - at <= trailing) return false;
        if (at[1] < secondLow || at[1] > secondHigh) return false;
        for (int i = 2; i <= trailing; ++i) {
            if (!isContinuation(at[i])) return false;
        }
        at += trailing + 1;
    }
    return true;
}

std::size_t shownText(std::string_view bytes, char* out) {
#ifdef _WIN32
    // MultiByteToWideChar treats a length of zero as an error, so empty input is answered here.
    if (bytes.empty()) return 0;
    // Through UTF-16, as the window shows it: the ANSI code page maps every byte to at most one
    // UTF-16 unit except in double-byte code pages, where a pair makes one.
    std::wstring wide(bytes.size(), L'\0');
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                          wide.data(), static_cast<int>(wide.size()));
    // For CP_UTF8 the last two arguments must be null, or the call fails. One UTF-16 unit needs at
    // most three UTF-8 bytes, and a surrogate pair needs four for its two units.
    return static_cast<std::size_t>(WideCharToMultiByte(
        CP_UTF8, 0, wide.data(), units, out, static_cast<int>(bytes.size() * kMaxShownBytesPerByte),
        nullptr, nullptr));
#else
    // The choice is made for the whole text: C3 A9 alone is kept as "é", but C3 A9 FF is read byte
    // by byte and shows as "Ã©ÿ".
    if (isValidUtf8(bytes)) {
        std::memcpy(out, bytes.data(), bytes.size());
        return bytes.size();
    }
    char* const start = out;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Outside 0x80 to 0x9F a Windows-1252 byte equals its code point, so 0xE9 is U+00E9
        // without a table.
        out = appendUtf8(out, byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80]
                                                           : char16_t{byte});
    }
    return static_cast<std::size_t>(out - start);
#endif
}

std::string shownText(std::string_view bytes) {
    std::string text(bytes.size() * kMaxShownBytesPerByte, '\0');
    text.resize(shownText(bytes, text.data()));
    return text;
}

std::string typedBytes(std::string_view text) {
#ifdef _WIN32
    if (text.empty()) return {};
    // The conversion calls take their lengths as int, so the size is checked before it is
    // narrowed.
    if (text.size() > INT_MAX) throw std::length_error("text too long");
    const int length = static_cast<int>(text.size());
    // One unit per byte is enough room, as even a four-byte UTF-8 character makes only two units.
    std::wstring wide(text.size(), L'\0');
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), length);
    // With no output buffer the call only returns the size needed; the second call then writes the
    // bytes.
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), units, bytes.data(), needed, nullptr, nullptr);
    return bytes;
#else
    return std::string(text);
#endif
}

} // namespace quillet
