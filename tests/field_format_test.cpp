/*
 * Checks how the raw bytes of a log field become text, typed values and length bounds, and that
 * these agree with one another. A caption selects a Rendering, and that rendering then decides
 * both what formatField writes and what fieldValue reads from the same bytes. Fixed tables hold
 * the edge cases, while the random tests compare the functions with each other or with the
 * standard library's number formatting. The generators have constant seeds, so a failing round
 * comes back on the next run with the same standard library.
 */
#include "fields/decimal.h"
#include "fields/field_format.h"
#include "fields/field_value.h"
#include "fields/hex.h"
#include "fields/tag_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace quillet {
namespace {

using test::Bytes;

// A view made from a literal ends at its first zero byte, which is why fields that contain zeros
// are written as byte lists in the tables.
Bytes chars(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

TEST(FieldFormat, CaptionMarkersAreTestedInOrder) {
    struct Case {
        const char* caption;
        Rendering rendering;
    };
    // A marker is found anywhere in the caption and needs no closing parenthesis, as the bare "(s"
    // shows. A caption without a marker, even an empty one, falls back to ByLength.
    const Case cases[] = {
        {"Name (s01)", Rendering::Text},
        {"Stamp (t02)", Rendering::DateTime},
        {"Day (x03)", Rendering::DateChars},
        {"Count (n03)", Rendering::ByLength},
        {"", Rendering::ByLength},
        {"#", Rendering::ByLength},
        // "(s" wins over "(t", and "(t" over "(x", wherever each stands
        {"(t02) (s02)", Rendering::Text},
        {"(x (t", Rendering::DateTime},
        {"Flags 1A) (s", Rendering::Text},
        {"(s", Rendering::Text},
        // markers are case-sensitive and need their parenthesis
        {"Name (S01)", Rendering::ByLength},
        {"Stamp (T02)", Rendering::ByLength},
        {"Day (X03)", Rendering::ByLength},
        {"s01) t02) x03)", Rendering::ByLength},
        {"( s01)", Rendering::ByLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(renderingFor(c.caption), c.rendering);
    }
}

struct FormatCase {
    const char* name;
    Rendering rendering;
    Bytes field;
    std::string text;
};

// The case name goes into the trace, so a mismatch tells which row of the braced list it came
// from. EXPECT lets the remaining rows run.
void expectTexts(std::initializer_list<FormatCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatField(c.rendering, c.field), c.text);
    }
}

TEST(TagText, EveryTagIsNamedByItsUpperCaseHexDigitsAndAParenthesis) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int tag = 0; tag < 256; ++tag) {
        // Two digits, the terminating zero and one spare character; the parenthesis is added later
        // as a std::string.
        char expected[4];
        std::snprintf(expected, sizeof expected, "%02X", tag);
        const auto byte = static_cast<std::uint8_t>(tag);
        EXPECT_EQ(hexDigits(byte), expected);
        EXPECT_EQ(TagText(byte).text(), std::string(expected) + ")");
        // The way back from text to tag must give the same byte for all 256 tags, so no two tags
        // can share a text.
        EXPECT_EQ(TagText::tagOf(TagText(byte).text()), byte);
    }
}

TEST(TagText, OtherTextsNameNoTag) {
    // Near misses of a valid name: lower-case digits, a wrong closing character, a letter past F,
    // a missing or extra character. " A)" and "-1)" have the right length, but start with a space
    // or sign that a general number parser might accept.
    const char* const texts[] = {"0a)", "a0)", "ff)",  "0A(", "0A]", "G0)", "0G)",
                                 " A)", "0A",  "0A))", "",    ")",   "-1)"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TagText::tagOf(text), std::nullopt);
    }
}

TEST(FieldFormat, TextEndsAtItsFirstZeroByte) {
    expectTexts({
        {"plain", Rendering::Text, chars("AB"), "AB"},
        {"zero inside", Rendering::Text, {'A', 0, 'B'}, "A"},
        {"zero first", Rendering::Text, {0, 'A'}, ""},
        {"bytes unchanged", Rendering::Text, {0xE9, 0x80, 0xFF, 0x01}, "\xE9\x80\xFF\x01"},
        {"255 bytes without zero", Rendering::Text, Bytes(255, 'q'), std::string(255, 'q')},
    });
}

TEST(FieldFormat, DateTimePadsMinutesAndSecondsOnly) {
    // Six little-endian 16-bit words in the order year, month, day, hour, minute, second. 0xD4,
    // 0x07 is 0x07D4 = 2004, 0x0A is 10, 0x11 is 17 and 0x2A is 42. The text puts the day first,
    // which gives 17.10.2004, 9:05:42.
    const Bytes example = {0xD4, 0x07, 0x0A, 0x00, 0x11, 0x00, 0x09, 0x00, 0x05, 0x00, 0x2A, 0x00};
    expectTexts({
        {"example", Rendering::DateTime, example, "17.10.2004, 9:05:42"},
        {"fives", Rendering::DateTime, {5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0}, "5.5.5, 5:05:05"},
        {"two-digit minutes and seconds",
         Rendering::DateTime,
         {0xD4, 0x07, 0x0C, 0, 0x1F, 0, 0x17, 0, 0x0A, 0, 0x3B, 0},
         "31.12.2004, 23:10:59"},
        {"zeros", Rendering::DateTime, Bytes(12, 0), "0.0.0, 0:00:00"},
        {"unsigned 16-bit", Rendering::DateTime, Bytes(12, 0xFF),
         "65535.65535.65535, 65535:65535:65535"},
        {"bytes past twelve unused",
         Rendering::DateTime,
         {0xD4, 0x07, 0x0A, 0x00, 0x11, 0x00, 0x09, 0x00, 0x05, 0x00, 0x2A, 0x00, 0x33, 0x44},
         "17.10.2004, 9:05:42"},
        // a short field reads zeros past its end, and a 4-byte one is still a date and time
        {"four bytes", Rendering::DateTime, {0xD4, 0x07, 0x0A, 0x00}, "0.10.2004, 0:00:00"},
        {"one byte", Rendering::DateTime, {7}, "0.0.7, 0:00:00"},
        {"eleven bytes", Rendering::DateTime, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}, "3.2.1, 4:05:06"},
    });
}

TEST(FieldFormat, DateCharsChoosesTheCenturyByTheFirstYearCharacter) {
    // Characters 0-1 are the month, 3-4 the day and 6-7 the year. A first year character below '6'
    // gives 20, any other gives 19, whether or not it is a digit: space and '/' sort below '6',
    // 'A' and 0xB5 above it. The 0xB5 case needs an unsigned comparison, since as a signed char it
    // would be negative and give 20. A missing year counts as zero and so still gets its 20:
    // "10/17" becomes 17.10.20.
    expectTexts({
        {"example", Rendering::DateChars, chars("10/17/04"), "17.10.2004"},
        {"99", Rendering::DateChars, chars("12/31/99"), "31.12.1999"},
        {"60", Rendering::DateChars, chars("01/02/60"), "02.01.1960"},
        {"59", Rendering::DateChars, chars("01/02/59"), "02.01.2059"},
        {"00", Rendering::DateChars, chars("01/02/00"), "02.01.2000"},
        {"space", Rendering::DateChars, chars("01/02/ 5"), "02.01.20 5"},
        {"slash", Rendering::DateChars, chars("01/02//5"), "02.01.20/5"},
        {"letter", Rendering::DateChars, chars("01/02/A5"), "02.01.19A5"},
        {"high byte",
         Rendering::DateChars,
         {'0', '1', '/', '0', '2', '/', 0xB5, '5'},
         "02.01.19\xB5"
         "5"},
        {"separators unused", Rendering::DateChars, chars("10-17+04"), "17.10.2004"},
        {"bytes past eight unused", Rendering::DateChars, chars("10/17/04xyz"), "17.10.2004"},
        // a short field reads zeros past its end, and the date ends at its first zero byte
        {"seven bytes", Rendering::DateChars, chars("10/17/0"), "17.10.200"},
        {"six bytes", Rendering::DateChars, chars("10/17/"), "17.10.20"},
        {"five bytes", Rendering::DateChars, chars("10/17"), "17.10.20"},
        {"four bytes", Rendering::DateChars, chars("10/1"), "1"},
        {"three bytes", Rendering::DateChars, chars("10/"), ""},
        {"one byte", Rendering::DateChars, {'1'}, ""},
        {"zero in the day", Rendering::DateChars, {'1', '0', '/', '1', 0, '/', '0', '4'}, "1"},
        {"zero in the month", Rendering::DateChars, {'1', 0, '/', '1', '7', '/', '0', '4'}, "17.1"},
        {"zero in the year",
         Rendering::DateChars,
         {'1', '0', '/', '1', '7', '/', '0', 0},
         "17.10.200"},
        {"zero first in the year",
         Rendering::DateChars,
         {'1', '0', '/', '1', '7', '/', 0, '4'},
         "17.10.20"},
        {"zero separators unused",
         Rendering::DateChars,
         {'1', '0', 0, '1', '7', 0, '0', '4'},
         "17.10.2004"},
    });
}

TEST(FieldFormat, ByLengthShowsByteIntegerOrHex) {
    // One byte is an unsigned number and four bytes are a signed little-endian one. Other lengths
    // are dumped as two hexadecimal digits and a space for each byte, the last byte included, so
    // three bytes take nine characters.
    expectTexts({
        {"byte", Rendering::ByLength, {7}, "7"},
        {"byte zero", Rendering::ByLength, {0}, "0"},
        {"byte unsigned", Rendering::ByLength, {0xFF}, "255"},
        {"int 256", Rendering::ByLength, {0x00, 0x01, 0x00, 0x00}, "256"},
        {"int -1", Rendering::ByLength, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {"int min", Rendering::ByLength, {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
        {"int max", Rendering::ByLength, {0xFF, 0xFF, 0xFF, 0x7F}, "2147483647"},
        {"int little-endian", Rendering::ByLength, {0x78, 0x56, 0x34, 0x12}, "305419896"},
        {"two bytes as hex", Rendering::ByLength, {0x01, 0x02}, "01 02 "},
        {"three bytes as hex", Rendering::ByLength, {0x01, 0xAB, 0x00}, "01 AB 00 "},
        {"five bytes as hex", Rendering::ByLength, {0xFF, 0, 0x10, 0x0A, 0xC3}, "FF 00 10 0A C3 "},
    });
    // The longest field has 255 bytes, and at three characters each its dump is 765 characters
    // long, which must be exactly kMaxFieldTextLength.
    const std::string longest = formatField(Rendering::ByLength, Bytes(255, 0xAB));
    EXPECT_EQ(longest.size(), kMaxFieldTextLength);
    EXPECT_EQ(longest.substr(0, 6), "AB AB ");
}

TEST(FieldFormat, TextLengthAgreesWithTheTextForRandomFields) {
    std::mt19937 random(20240601);
    // One byte in ten is made zero, and three in ten of the others a digit. Zeros cut texts and
    // dates short at random places, and digits make plausible date characters more frequent than
    // uniform bytes would.
    std::uniform_int_distribution<int> byte(0, 255);
    std::bernoulli_distribution zero(0.1);
    std::bernoulli_distribution digit(0.3);
    char buffer[kMaxFieldTextLength];
    for (const Rendering rendering :
         {Rendering::Text, Rendering::DateTime, Rendering::DateChars, Rendering::ByLength}) {
        for (std::size_t length = 1; length <= 255; ++length) {
            for (int round = 0; round < 8; ++round) {
                Bytes field(length);
                for (auto& b : field)
                    b = zero(random)    ? 0
                        : digit(random) ? static_cast<std::uint8_t>('0' + byte(random) % 10)
                                        : static_cast<std::uint8_t>(byte(random));
                SCOPED_TRACE(testing::Message() << "rendering " << static_cast<int>(rendering)
                                                << ", length " << length << ", round " << round);
                const std::string text = formatField(rendering, field);
                // The length computed alone, the count returned by the buffer overload and the
                // std::string must agree exactly. The bounds need only be large enough: one from
                // the length alone, one from the field's bytes, and the overall maximum that sizes
                // the buffer.
                ASSERT_EQ(fieldTextLength(rendering, field), text.size());
                ASSERT_EQ(formatField(rendering, field, buffer), text.size());
                // The string is built from the count, so the check does not rely on a terminating
                // zero in the buffer.
                ASSERT_EQ(std::string(buffer, text.size()), text);
                ASSERT_LE(text.size(), maxFieldTextLength(rendering, length));
                ASSERT_LE(text.size(), fieldTextLengthBound(rendering, field));
                ASSERT_LE(text.size(), kMaxFieldTextLength);
            }
        }
    }
}

TEST(FieldFormat, TheLengthBoundIsReachedByTheLongestTexts) {
    // A bound too small would leave a column narrower than its longest text.
    const FormatCase cases[] = {
        {"text without zero", Rendering::Text, Bytes(7, 'x'), std::string(7, 'x')},
        {"largest date and time", Rendering::DateTime, Bytes(12, 0xFF),
         "65535.65535.65535, 65535:65535:65535"},
        {"date chars",
         Rendering::DateChars,
         {'1', '2', '/', '3', '1', '/', '9', '9'},
         "31.12.1999"},
        {"largest byte", Rendering::ByLength, {0xFF}, "255"},
        {"int min", Rendering::ByLength, {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
        {"hex", Rendering::ByLength, {1, 2, 3}, "01 02 03 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatField(c.rendering, c.field), c.text);
        EXPECT_EQ(maxFieldTextLength(c.rendering, c.field.size()), c.text.size());
    }
}

TEST(FieldFormat, ADateAndTimeOfCalendarPartsHasTheBoundOfItsLongestText) {
    // Each part at the last value the close bound allows and at the first it does not, so a
    // bound one part too generous, or a byte of a part left unread, shows.
    const auto stamp = [](std::initializer_list<unsigned> words) {
        Bytes field;
        for (const unsigned word : words) {
            field.push_back(static_cast<std::uint8_t>(word & 0xFF));
            field.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        return field;
    };
    struct BoundCase {
        const char* name;
        Bytes field;
        std::size_t bound;
    };
    // The close bound of 20 holds for at least twelve bytes with a year up to 9999 and the other
    // parts up to 63; otherwise the bound is 36. It may be generous: day 64 gives "64.1.2004,
    // 0:00:00", only 18 characters, yet gets 36. The words of 256 have a zero low byte, so they
    // look small to code that skips the high byte. A field of eleven bytes gets 36 although its
    // parts are small.
    const BoundCase cases[] = {
        {"longest calendar date", stamp({2004, 12, 31, 23, 59, 59}), 20},
        {"parts at 63", stamp({9999, 63, 63, 63, 63, 63}), 20},
        {"year 10000", stamp({10000, 1, 1, 0, 0, 0}), 36},
        {"month 64", stamp({2004, 64, 1, 0, 0, 0}), 36},
        {"day 64", stamp({2004, 1, 64, 0, 0, 0}), 36},
        {"hour 64", stamp({2004, 1, 1, 64, 0, 0}), 36},
        {"minute 64", stamp({2004, 1, 1, 0, 64, 0}), 36},
        {"second 64", stamp({2004, 1, 1, 0, 0, 64}), 36},
        {"second 256, low byte 0", stamp({2004, 1, 1, 0, 0, 256}), 36},
        {"month 256, low byte 0", stamp({2004, 256, 1, 0, 0, 0}), 36},
        {"eleven bytes", Bytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}, 36},
        {"bytes past twelve unused", stamp({2004, 1, 1, 0, 0, 0, 65535}), 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fieldTextLengthBound(Rendering::DateTime, c.field), c.bound);
        EXPECT_LE(formatField(Rendering::DateTime, c.field).size(), c.bound);
    }
    // "31.12.2004, 23:59:59" and the like reach it, or a column could come out too narrow.
    EXPECT_EQ(formatField(Rendering::DateTime, stamp({2004, 12, 31, 23, 59, 59})).size(), 20u);

    // Parts near the limits at random: the bound never falls below the text.
    std::mt19937 random(7);
    // The ranges straddle the limits of 63 and 9999, so both the close and the wide bound come up
    // in the rounds.
    std::uniform_int_distribution<unsigned> part(0, 80);
    std::uniform_int_distribution<unsigned> year(9000, 10100);
    for (int round = 0; round < 20000; ++round) {
        // A braced list evaluates its elements from left to right, so the random draws are taken
        // in a fixed order.
        const Bytes field = stamp(
            {year(random), part(random), part(random), part(random), part(random), part(random)});
        ASSERT_LE(formatField(Rendering::DateTime, field).size(),
                  fieldTextLengthBound(Rendering::DateTime, field))
            << testing::PrintToString(field);
    }
}

TEST(FieldFormat, DecimalNumbersAtEveryDigitCount) {
    // Each power of ten and the number below it: where the digit count and the two-at-a-time
    // writing change.
    std::vector<std::uint32_t> values = {0, 4294967295u};
    for (std::uint32_t power = 10; power <= 1000000000u; power *= 10) {
        values.push_back(power - 1);
        values.push_back(power);
        // Leaves before the multiplication would pass 32 bits. 10000000000 does not fit and would
        // wrap to 1410065408, and the loop would then end only because that happens to exceed the
        // limit.
        if (power == 1000000000u) break;
    }
    // Zeros at the start of a group of four digits after the first.
    for (const std::uint32_t value :
         {10001u, 100001u, 1000001u, 10000009u, 100000001u, 100010000u, 1000000007u, 4000000000u})
        values.push_back(value);
    for (const std::uint32_t value : values) {
        SCOPED_TRACE(value);
        char text[16];
        // The returned count sets the length of the string, so stray bytes behind the digits do
        // not matter here.
        EXPECT_EQ(std::string(text, writeDecimal(text, value)), std::to_string(value));
        EXPECT_EQ(decimalDigits(value), std::to_string(value).size());
    }
    // The smallest value is written as a subtraction because 2147483648 does not fit in an int;
    // negating it would give a wider type, and the list needs one type throughout.
    for (const std::int32_t value : {-1, -10, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(value);
        char text[16];
        EXPECT_EQ(std::string(text, writeDecimal(text, value)), std::to_string(value));
    }
    // Random numbers of every length, each written over the bytes of the one before: a number
    // written in whole words must leave nothing of them in its digits.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> bits(0, 32);
    char text[kDecimalRoom];
    for (int round = 0; round < 100000; ++round) {
        // Drawing the width first makes short numbers as frequent as long ones; uniform 32-bit
        // values would nearly all have nine or ten digits. Width 5 shifts by 27 and leaves 0 to
        // 31. Width 0 is handled apart, since shifting a 32-bit value by 32 is undefined.
        const int width = bits(random);
        const auto value = static_cast<std::uint32_t>(width == 0 ? 0 : random() >> (32 - width));
        ASSERT_EQ(std::string(text, writeDecimal(text, value)), std::to_string(value));
        // Odd rounds take the negative through unsigned arithmetic, which wraps by definition: 0u
        // - 5 is 4294967291, which converts to -5. Negating a signed value could overflow.
        const auto signedValue = static_cast<std::int32_t>(round % 2 == 0 ? value : 0u - value);
        ASSERT_EQ(std::string(text, writeDecimal(text, signedValue)), std::to_string(signedValue));
    }
}

TEST(FieldValue, EachRenderingHasItsValue) {
    // The defaults let a row leave out the members that its kind does not use.
    struct Case {
        Rendering rendering;
        Bytes field;
        ValueKind kind;
        std::int32_t number = 0;
        CalendarValue calendar = {};
        std::string bytes = {};
    };
    // Date and time parts are taken without a range check, so month 13 and hour 25 stay as they
    // are. Date characters must be digits at the six places used: "1/1/2024" has eight characters,
    // but its month would be "1/" and its day "/2", so it has no value. In "01-01-99xyz" the
    // separators and the bytes past eight are ignored.
    const Case cases[] = {
        {Rendering::ByLength, {0xFF}, ValueKind::Number, 255},
        {Rendering::ByLength, {0x00, 0x00, 0x00, 0x80}, ValueKind::Number, INT32_MIN},
        {Rendering::ByLength, {0xFF, 0xFF, 0xFF, 0x7F}, ValueKind::Number, INT32_MAX},
        {Rendering::ByLength, {0xFF, 0xFF, 0xFF, 0xFF}, ValueKind::Number, -1},
        // any other length is the bytes themselves, as the hex dump shows them
        {Rendering::ByLength, {0x01, 0x02}, ValueKind::Bytes, 0, {}, "\x01\x02"},
        {Rendering::ByLength, {1, 2, 3, 4, 5}, ValueKind::Bytes, 0, {}, "\x01\x02\x03\x04\x05"},
        // year, month, day, hour, minute, second, little-endian, whatever their range
        {Rendering::DateTime,
         {0xE8, 0x07, 3, 0, 1, 0, 12, 0, 5, 0, 9, 0},
         ValueKind::DateTime,
         0,
         {2024, 3, 1, 12, 5, 9}},
        {Rendering::DateTime,
         {0xFF, 0xFF, 13, 0, 40, 0, 25, 0, 61, 0, 0xFF, 0xFF},
         ValueKind::DateTime,
         0,
         {65535, 13, 40, 25, 61, 65535}},
        // a short field takes the numbers its rendering shows: zeros beyond its end
        {Rendering::DateTime, {0xE8, 0x07, 3}, ValueKind::DateTime, 0, {2024, 3, 0, 0, 0, 0}},
        // "mm/dd/yy": a first year digit below 6 is of the 2000s
        {Rendering::DateChars, chars("03/01/24"), ValueKind::Date, 0, {2024, 3, 1}},
        {Rendering::DateChars, chars("12/31/59"), ValueKind::Date, 0, {2059, 12, 31}},
        {Rendering::DateChars, chars("01/01/60"), ValueKind::Date, 0, {1960, 1, 1}},
        {Rendering::DateChars, chars("01-01-99xyz"), ValueKind::Date, 0, {1999, 1, 1}},
        {Rendering::DateChars, chars("1/1/2024"), ValueKind::None},
        {Rendering::DateChars, chars("03/01/2"), ValueKind::None},
        {Rendering::DateChars, Bytes{'0', '3', '/', '0', 0, '/', '2', '4'}, ValueKind::None},
        {Rendering::Text, chars("Door"), ValueKind::Text, 0, {}, "Door"},
        {Rendering::Text, Bytes{'A', 0, 'B'}, ValueKind::Text, 0, {}, "A"},
        {Rendering::Text, Bytes{0}, ValueKind::Text, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatField(c.rendering, c.field));
        const FieldValue value = fieldValue(c.rendering, c.field);
        EXPECT_EQ(value.kind, c.kind);
        // Only the member that belongs to the kind is compared; for ValueKind::None the kind
        // itself is the whole check.
        if (c.kind == ValueKind::Number) {
            EXPECT_EQ(value.number, c.number);
        } else if (c.kind == ValueKind::DateTime || c.kind == ValueKind::Date) {
            EXPECT_EQ(value.calendar, c.calendar);
        } else if (c.kind == ValueKind::Bytes || c.kind == ValueKind::Text) {
            EXPECT_EQ(std::string(value.bytes.begin(), value.bytes.end()), c.bytes);
        }
    }
}

TEST(FieldValue, CalendarValuesOrderByYearThenMonthThenDayThenTime) {
    // Parts left out are zero, so {2000, 1, 1} is midnight and sorts before the same day at
    // 0:00:01. Order is by the numbers alone: month 13 of 2000 follows February, and the zero
    // month and day of 2001 still follow all of 2000.
    const CalendarValue ordered[] = {
        {1999, 12, 31, 23, 59, 59},
        {2000, 1, 1},
        {2000, 1, 1, 0, 0, 1},
        {2000, 1, 1, 0, 1, 0},
        {2000, 1, 1, 1, 0, 0},
        {2000, 1, 2},
        {2000, 2, 1},
        {2000, 13, 0},
        {2001, 0, 0},
    };
    // Each neighbouring pair is compared in both directions, so an operator that ignores a part
    // fails at the pair that differs only there.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(ordered[i], ordered[i + 1]) << i;
        EXPECT_GT(ordered[i + 1], ordered[i]) << i;
    }
}

TEST(FieldValue, ValuesAgreeWithTheTextForRandomFields) {
    // A value read by another rule than the text's would make a condition disagree with what
    // the row shows.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> byte(0, 255);
    // Lengths from 1 to 14 cover short fields, the eight bytes of a character date, the twelve of
    // a date and time, and unused bytes behind both.
    std::uniform_int_distribution<int> length(1, 14);
    for (int round = 0; round < 20000; ++round) {
        Bytes field(static_cast<std::size_t>(length(random)));
        for (auto& b : field)
            b = static_cast<std::uint8_t>(round % 2 == 0 ? byte(random) : '0' + byte(random) % 10);
        for (const Rendering rendering :
             {Rendering::ByLength, Rendering::DateTime, Rendering::DateChars, Rendering::Text}) {
            const std::string text = formatField(rendering, field);
            const FieldValue value = fieldValue(rendering, field);
            std::string fromValue;
            // The longest text built here is a date and time of 36 characters, so it fits with its
            // terminating zero.
            char buffer[64];
            const CalendarValue& c = value.calendar;
            switch (value.kind) {
            case ValueKind::Number:
                fromValue = std::to_string(value.number);
                break;
            case ValueKind::DateTime:
                // Only minutes and seconds are padded to two digits, as in the text; padding the
                // day or hour here would make matching values look different.
                std::snprintf(buffer, sizeof buffer, "%u.%u.%u, %u:%02u:%02u", c.day, c.month,
                              c.year, c.hour, c.minute, c.second);
                fromValue = buffer;
                break;
            case ValueKind::Date:
                std::snprintf(buffer, sizeof buffer, "%02u.%02u.%04u", c.day, c.month, c.year);
                fromValue = buffer;
                break;
            case ValueKind::Text:
                fromValue.assign(value.bytes.begin(), value.bytes.end());
                break;
            case ValueKind::Bytes:
                // Each byte brings its own trailing space, so the rebuilt dump ends in a space
                // just as the formatted one does.
                for (const std::uint8_t b : value.bytes) {
                    std::snprintf(buffer, sizeof buffer, "%02X ", b);
                    fromValue += buffer;
                }
                break;
            case ValueKind::None:
                // Date characters are the one rendering that may have no value, and holdsDateChars
                // must then agree. The text still shows whatever the bytes gave, with no value to
                // rebuild it from, so continue moves on to the next rendering and skips the
                // comparison below.
                ASSERT_EQ(rendering, Rendering::DateChars);
                ASSERT_FALSE(holdsDateChars(field));
                continue;
            }
            ASSERT_EQ(fromValue, text) << static_cast<int>(rendering);
        }
    }
}

} // namespace
} // namespace quillet
