#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::backend {

/// A text of the program (UTF-8) as the Windows API takes it.
[[nodiscard]] std::wstring utf8ToWide(std::string_view text);
/// A text of the Windows API (what the user typed) as the program keeps it, in UTF-8.
[[nodiscard]] std::string wideToUtf8(std::wstring_view text);
/// A file name the system gave (from a dialog, a drop, the command line) as the program's ANSI
/// file functions take it; nothing when the code page cannot hold it exactly, since a best-fit
/// look-alike would open another file or none.
[[nodiscard]] std::optional<std::string> wideToAnsiExactly(std::wstring_view name);

} // namespace quillet::backend
