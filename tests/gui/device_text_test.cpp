#include "platform/qt/device_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    std::u16string shown;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(DeviceTextTest, ShowsUtf8AsItselfAndAnythingElseByteForByteAsWindows1252) {
    const TextCase& c = GetParam();
    EXPECT_EQ(deviceText(c.bytes), QString::fromStdU16String(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceTextTest,
    testing::Values(
        TextCase{"Empty", "", u""}, TextCase{"Ascii", "PUMP 7", u"PUMP 7"},
        TextCase{"Utf8TwoThreeFourBytes", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x94\xA5",
                 u"Grüß € \U0001F525"},
        TextCase{"Windows1252Punctuation", "\x93Hi\x94 \x80 \x85", u"\u201CHi\u201D \u20AC \u2026"},
        TextCase{"Windows1252UnassignedKeepTheirCode", "\x81\x8D\x8F\x90\x9D",
                 u"\u0081\u008D\u008F\u0090\u009D"},
        TextCase{"Latin1Upper", "caf\xE9 \xA0\xFF", u"café \u00A0ÿ"},
        // One invalid sequence makes the whole text Windows-1252, valid parts included.
        TextCase{"MixedFallsBackWhole", "\xC3\xBC\x93", u"Ã¼“"},
        TextCase{"OverlongSlash", "\xC0\xAF", u"À¯"},
        TextCase{"OverlongThreeByte", "\xE0\x80\xAF", u"à€¯"},
        TextCase{"Surrogate", "\xED\xA0\x80", u"í\u00A0€"},
        TextCase{"AboveUnicode", "\xF4\x90\x80\x80", u"ô\u0090€€"},
        TextCase{"CutShortAtTheEnd", "ab\xE2\x82", u"ab\u00E2\u201A"},
        TextCase{"LoneContinuation", "\x80x", u"€x"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(DeviceBytes, KeepsAnyTypedTextSoItShowsTheSameAgain) {
    for (const QString& typed : {QString(), QStringLiteral("Row one"), QStringLiteral("café €"),
                                 QStringLiteral("\u0081 and \U0001F525")})
        EXPECT_EQ(deviceText(deviceBytes(typed)), typed);
}

} // namespace
} // namespace quillet
