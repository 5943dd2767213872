#pragma once

#include "platform/list_model.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace quillet {

/// A quick upper bound of the width a text shows in one place of a list: the sum of its
/// characters' widths, each measured alone once, with room for what joins them (kerning) and
/// for rounding, unless the measure adds up characters, when the sum is the width itself.
/// Fitting a column measures exactly only the texts whose bound beats the widest text found so
/// far, which after the first rows are hardly any.
class WidthBound {
public:
    WidthBound(const TextMeasure& measure, TextPlace place);

    /// At least measure.width(place, text) for `text` (UTF-8).
    [[nodiscard]] int of(std::string_view text);
    /// At least the width of any ASCII text of `length` characters: a bound cheaper still.
    [[nodiscard]] int ofAscii(std::size_t length) const;

private:
    [[nodiscard]] int bound(double sum) const;
    [[nodiscard]] double advance(char32_t character);

    const TextMeasure& measure_;
    TextPlace place_;
    int margin_;                      ///< what the place adds around any text
    bool exactSum_;                   ///< the measure adds up characters
    std::array<double, 128> ascii_{}; ///< the widths of the ASCII characters
    double widestAscii_ = 0;
    std::unordered_map<char32_t, double> others_;
};

} // namespace quillet
