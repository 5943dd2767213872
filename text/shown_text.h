#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

/// The most UTF-8 bytes shownText makes of one byte.
inline constexpr std::size_t kMaxShownBytesPerByte = 3;

/// Whether `text` is ASCII alone, which every system shows as it is.
[[nodiscard]] bool isAscii(std::string_view text);

/// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing above
/// U+10FFFF.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

/// Writes, as UTF-8, the text the window on this system shows for `bytes` of a log or a
/// definition, and returns its length; `out` has room for kMaxShownBytesPerByte per byte.
/// On Windows that is the bytes read in the system's ANSI code page. Elsewhere, where logs from
/// both worlds meet, it is the bytes themselves when they are valid UTF-8, and otherwise each
/// byte as its Windows-1252 character, so no byte is ever dropped or replaced (the five codes
/// Windows-1252 leaves undefined keep their own value).
std::size_t shownText(std::string_view bytes, char* out);

/// shownText into a string.
[[nodiscard]] std::string shownText(std::string_view bytes);

/// The bytes a text the user typed (UTF-8) is kept as, so that shownText shows it again: on
/// Windows the text in the system's ANSI code page, whose default character stands for a
/// character the code page lacks; elsewhere the UTF-8 itself.
[[nodiscard]] std::string typedBytes(std::string_view text);

} // namespace quillet
