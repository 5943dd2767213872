#pragma once

#include <string>
#include <string_view>

namespace quillet {

/// The code point `code` folds to under Unicode's simple case folding ("É" to "é", "K" (Kelvin)
/// to "k"); the same in every locale, and accents stay ("é" never becomes "e").
[[nodiscard]] char32_t foldedCodePoint(char32_t code);

/// `text` (UTF-8) with every character folded as foldedCodePoint folds it; a byte that is no
/// UTF-8 stays as it is.
[[nodiscard]] std::string foldCase(std::string_view text);

/// Finds a text in shown texts (UTF-8), as find and filter look for it: with `matchCase` as
/// it is, otherwise with both sides folded.
class TextMatcher {
public:
    TextMatcher(std::string_view text, bool matchCase);
    [[nodiscard]] bool empty() const { return text_.empty(); }
    /// Whether `shown` holds the text.
    [[nodiscard]] bool foundIn(std::string_view shown) const;

private:
    std::string text_;
    bool matchCase_;
    bool ascii_; // an ASCII text is found by folding ASCII alone where the shown text is ASCII
};

} // namespace quillet
