/*
 * Runs shownText over a table of byte strings and compares the UTF-8 it returns. Valid UTF-8 comes
 * back unchanged except on Windows, and text with an invalid sequence is read byte by byte as
 * Windows-1252.
 */
#include "text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

struct TextCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string bytes;
    std::string shown; ///< UTF-8
    /// Where Windows shows it otherwise: there the bytes are always read in the ANSI code page,
    /// Windows-1252 where the tests run.
    std::string shownOnWindows = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class ShownTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ShownTextTest, ShowsTheTextAsTheViewerOnThisSystemDoes) {
    const TextCase& c = GetParam();
#ifdef _WIN32
    // An empty shownOnWindows means the same text as elsewhere.
    EXPECT_EQ(shownText(c.bytes), c.shownOnWindows.empty() ? c.shown : c.shownOnWindows);
#else
    EXPECT_EQ(shownText(c.bytes), c.shown);
#endif
    // Text may grow: "\x80x" goes from two bytes to four, as 0x80 alone becomes E2 82 AC.
    EXPECT_LE(shownText(c.bytes).size(), c.bytes.size() * kMaxShownBytesPerByte);
}

// A hex escape takes every hex digit after it, so split the literal where one follows. In
// OverlongSlash, C0 AF is no valid UTF-8, so C0 becomes C3 80 and AF becomes C2 AF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownTextTest,
    testing::Values(
        TextCase{"Empty", "", ""}, TextCase{"Ascii", "PUMP 7", "PUMP 7"},
        TextCase{"Utf8TwoThreeFourBytes", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x94\xA5",
                 "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x94\xA5",
                 // GrÃ¼ÃŸ â‚¬ ðŸ”¥
                 "Gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8 \xC3\xA2\xE2\x80\x9A\xC2\xAC "
                 "\xC3\xB0\xC5\xB8\xE2\x80\x9D\xC2\xA5"},
        // “Hi” € …
        TextCase{"Windows1252Punctuation", "\x93Hi\x94 \x80 \x85",
                 "\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x82\xAC \xE2\x80\xA6"},
        TextCase{"Windows1252UnassignedKeepTheirCode", "\x81\x8D\x8F\x90\x9D",
                 "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        TextCase{"Latin1Upper", "caf\xE9 \xA0\xFF", "caf\xC3\xA9 \xC2\xA0\xC3\xBF"},
        // One invalid sequence makes the whole text Windows-1252, valid parts included: Ã¼“
        TextCase{"MixedFallsBackWhole", "\xC3\xBC\x93", "\xC3\x83\xC2\xBC\xE2\x80\x9C"},
        TextCase{"OverlongSlash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        TextCase{"OverlongThreeByte", "\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},
        TextCase{"Surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        TextCase{"AboveUnicode", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        TextCase{"CutShortAtTheEnd", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
        TextCase{"LoneContinuation", "\x80x",
                 "\xE2\x82\xAC"
                 "x"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
