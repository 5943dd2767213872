#pragma once

#include <string>
#include <string_view>

namespace quillet::backend {

/// A text of the log or the definition (bytes in the system's ANSI code page) as the window
/// shows it.
[[nodiscard]] std::wstring ansiToWide(std::string_view bytes);
/// What the user typed, as bytes in the ANSI code page; characters it lacks become its default
/// character.
[[nodiscard]] std::string wideToAnsi(std::wstring_view text);
/// A text of the program's own (a form description), which is UTF-8.
[[nodiscard]] std::wstring utf8ToWide(std::string_view text);

} // namespace quillet::backend
