#pragma once

#include <string>
#include <string_view>

namespace quillet::backend {

/// A text of the program (UTF-8) as the Windows API takes it.
[[nodiscard]] std::wstring utf8ToWide(std::string_view text);
/// A text of the Windows API (what the user typed) as the program keeps it, in UTF-8.
[[nodiscard]] std::string wideToUtf8(std::wstring_view text);

} // namespace quillet::backend
