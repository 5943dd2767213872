#include "log_view/width_bound.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quillet {

namespace {

/// A character measured repeated this often: its width to a fraction of a pixel, which a text of
/// many such characters adds up.
constexpr int kRepeats = 16;
/// Room for kerning, which can widen a pair of characters by a little, and for rounding.
constexpr double kJoiningShare = 0.03;
constexpr int kJoiningPixels = 2;

/// The UTF-8 bytes of `character`.
std::string utf8(char32_t character) {
    std::string bytes;
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (character >> 18));
        bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
    return bytes;
}

} // namespace

WidthBound::WidthBound(const TextMeasure& measure, TextPlace place)
    : measure_(measure), place_(place), margin_(measure.width(place, {})),
      exactSum_(measure.addsUpCharacters()) {
    for (char32_t character = 0; character < 128; ++character) {
        ascii_[character] = advance(character);
        widestAscii_ = std::max(widestAscii_, ascii_[character]);
    }
}

double WidthBound::advance(char32_t character) {
    if (character < 128 && ascii_[character] > 0) return ascii_[character];
    if (character >= 128) {
        if (const auto known = others_.find(character); known != others_.end())
            return known->second;
    }
    std::string repeated;
    const std::string one = utf8(character);
    for (int i = 0; i < kRepeats; ++i)
        repeated += one;
    // A character no wider than nothing (a control, a joining mark) still gets a pixel.
    const double width =
        std::max(1.0, static_cast<double>(measure_.width(place_, repeated) - margin_) / kRepeats);
    if (character >= 128) others_.emplace(character, width);
    return width;
}

int WidthBound::bound(double sum) const {
    // Whole pixels each, so the sum is whole too; rounded against the double's last bits.
    if (exactSum_) return margin_ + static_cast<int>(std::lround(sum));
    return margin_ + static_cast<int>(std::ceil(sum * (1 + kJoiningShare))) + kJoiningPixels;
}

int WidthBound::ofAscii(std::size_t length) const {
    return bound(static_cast<double>(length) * widestAscii_);
}

int WidthBound::of(std::string_view text) {
    double sum = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            sum += ascii_[byte];
            ++at;
            continue;
        }
        // A UTF-8 sequence; shown texts are well formed.
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        char32_t character = byte & (0x3F >> (length - 1));
        for (int i = 1; i < length && at + i < text.size(); ++i)
            character = (character << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        sum += advance(character);
        at += static_cast<std::size_t>(length);
    }
    return bound(sum);
}

} // namespace quillet
