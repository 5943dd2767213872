#pragma once

#include "fields/hex.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet {

/// The text by which a caption names a tag: its two upper-case hex digits and ')', "0A)". A
/// field goes to the leftmost column whose caption holds its tag's text anywhere.
class TagText {
public:
    static constexpr std::size_t kLength = 3;

    explicit constexpr TagText(std::uint8_t tag) {
        const std::string_view digits = hexDigits(tag);
        text_ = {digits[0], digits[1], ')'};
    }
    [[nodiscard]] constexpr std::string_view text() const { return {text_.data(), kLength}; }

    /// The tag whose text `text` is, or none: lower-case digits name no tag.
    [[nodiscard]] static constexpr std::optional<std::uint8_t> tagOf(std::string_view text) {
        if (text.size() != kLength || text[2] != ')') return std::nullopt;
        const int high = digitValue(text[0]);
        const int low = digitValue(text[1]);
        if (high < 0 || low < 0) return std::nullopt;
        return static_cast<std::uint8_t>(high * 16 + low);
    }

private:
    static constexpr int digitValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::array<char, kLength> text_{};
};

} // namespace quillet
