#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quillet {

/// A device text as the user reads it: decoded as UTF-8 when the bytes are valid UTF-8, and
/// otherwise byte for byte as Windows-1252, so no byte is ever dropped or replaced.
[[nodiscard]] QString deviceText(std::string_view bytes);

/// The bytes a text typed by the user is kept as; deviceText gives the same text back.
[[nodiscard]] std::string deviceBytes(const QString& text);

} // namespace quillet
