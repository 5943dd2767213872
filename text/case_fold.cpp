/*
 * Folds UTF-8 text one code point at a time through a table of runs, and searches shown texts with
 * or without that folding. foldCase decodes, looks up and re-encodes each character. A TextMatcher
 * prepares its own text once, on construction, so a search that ignores case has only the shown
 * text left to fold.
 */
#include "text/case_fold.h"

#include "text/shown_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quillet {

namespace {

// Covers `first` to `last` inclusive. With a `step` above 1 only every step-th code point from
// `first` on belongs: for first 0x100 and step 2, 0x102 folds and 0x101 stays.
struct FoldRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::int32_t step;
};

// Must stay sorted by `first` and free of overlaps, since the lookup is a binary search that tries
// a single run.
constexpr FoldRun kFoldRuns[] = {
#include "text/case_folding_table.inc"
};

[[nodiscard]] char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

/// The code point at `at` and its length in bytes, or 0 for a byte that starts none.
[[nodiscard]] std::size_t decode(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // Drops the length marker from the lead byte: the mask is 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return length;
}

void encode(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

char32_t foldedCodePoint(char32_t code) {
    const auto* run = std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), code,
                                       [](char32_t c, const FoldRun& r) { return c < r.first; });
    if (run == std::begin(kFoldRuns)) return code;
    // upper_bound gives the first run that starts after `code`, so the one before it is the only
    // candidate.
    --run;
    if (code > run->last) return code;
    if (run->step > 1 && (code - run->first) % static_cast<char32_t>(run->step) != 0) return code;
    return static_cast<char32_t>(static_cast<std::int32_t>(code) + run->delta);
}

std::string foldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = decode(text, at, code);
        if (length == 0) {
            // Moves on by one byte only, so a valid character right after a stray byte is still
            // decoded.
            folded += text[at++];
            continue;
        }
        encode(foldedCodePoint(code), folded);
        at += length;
    }
    return folded;
}

// `ascii_` is computed from the folded `text_`, so `text_` must stay declared before it in the
// class.
TextMatcher::TextMatcher(std::string_view text, bool matchCase)
    : text_(matchCase ? std::string(text) : foldCase(text)), matchCase_(matchCase),
      ascii_(isAscii(text_)) {}

bool TextMatcher::foundIn(std::string_view shown) const {
    if (text_.empty()) return true;
    if (matchCase_) return shown.find(text_) != std::string_view::npos;
    // Both sides must be ASCII, because a non-ASCII character can fold to an ASCII one, as the
    // Kelvin sign does to "k".
    if (ascii_ && isAscii(shown)) {
        // Most shown texts (numbers, dates, hex) are ASCII: no folding into a copy needed.
        const auto found = std::search(shown.begin(), shown.end(), text_.begin(), text_.end(),
                                       [](char a, char b) { return asciiLower(a) == b; });
        return found != shown.end();
    }
    return foldCase(shown).find(text_) != std::string::npos;
}

} // namespace quillet
