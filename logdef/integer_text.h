#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet {

/// Converts a definition line to a 32-bit integer: leading spaces, then a decimal number with
/// one optional sign, or up to eight significant hex digits after "$", "x", "X", "0x" or "0X".
/// Nothing may follow the number. Returns nullopt for anything else.
[[nodiscard]] std::optional<std::int32_t> parseInteger(std::string_view text);

} // namespace quillet
