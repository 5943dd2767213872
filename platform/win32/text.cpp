/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page. Each function asks the system for
 * the length, then converts into a string of that size. Lengths are passed explicitly, so no
 * terminator is counted or needed.
 */
#include "platform/win32/text.h"

#include "platform/win32/windows_api.h"

#include <climits>
#include <stdexcept>

namespace quillet::backend {

std::wstring utf8ToWide(std::string_view text) {
    // The system call fails on a length of zero, so empty text is answered here and doesn't end in
    // the exception below.
    if (text.empty()) return {};
    if (text.size() > INT_MAX) throw std::length_error("text too long to show");
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) throw std::runtime_error("the text could not be converted");
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
    return wide;
}

std::string wideToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    if (text.size() > INT_MAX) throw std::length_error("text too long");
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) throw std::runtime_error("the text could not be converted");
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

std::optional<std::string> wideToAnsiExactly(std::wstring_view name) {
    if (name.empty() || name.size() > INT_MAX) return std::nullopt;
    const int length = static_cast<int>(name.size());
    BOOL lossy = FALSE;
    // The sizing call already reports loss. On code page 1252, "Ā" would become "A" by best fit;
    // with this flag it sets lossy, and the name is refused before anything is converted.
    const int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), length,
                                           nullptr, 0, nullptr, &lossy);
    if (needed <= 0 || lossy) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), length, bytes.data(), needed,
                        nullptr, nullptr);
    return bytes;
}

} // namespace quillet::backend
