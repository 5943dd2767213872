#include "logdef/integer_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace quillet {
namespace {

struct ValidCase {
    const char* text;
    std::int32_t value;
};

TEST(IntegerText, AcceptsEveryWrittenFormOfANumber) {
    const ValidCase cases[] = {
        // decimal
        {"0", 0},
        {"16", 16},
        {"  16", 16},
        {"+16", 16},
        {"-16", -16},
        {"   -5", -5},
        {"-0", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"+2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"00000000000000000002147483647", INT_MAX},
        // hexadecimal, every prefix and either case of digits
        {"$10", 16},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X10", 16},
        {"  $10", 16},
        {"$ff", 255},
        {"XaB", 0xAB},
        {"$0", 0},
        {"$12345678", 0x12345678},
        {"$7FFFFFFF", INT_MAX},
        // eight digits from 8 on wrap to negative values
        {"$80000000", INT_MIN},
        {"$FFFFFFFF", -1},
        {"0xfffffffe", -2},
        // leading zeros are not significant digits
        {"$000000001", 1},
        {"0x00000000FFFFFFFF", -1},
        {"$00000000000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto value = parseInteger(c.text);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
    }
}

TEST(IntegerText, RejectsEverythingElse) {
    const char* const cases[] = {
        // nothing there
        "",
        " ",
        "   ",
        // a sign or prefix alone
        "+",
        "-",
        "$",
        "x",
        "X",
        "0x",
        "0X",
        "  $",
        // out of the 32-bit range
        "2147483648",
        "-2147483649",
        "+2147483648",
        "99999999999999999999",
        // spaces only before the number, and nothing at all after it
        "16 ",
        "\t16",
        " \t16",
        "16\t",
        "16\n",
        "1 6",
        "- 5",
        "$ 10",
        "x 10",
        "$10 ",
        // one sign at most, and none on a hex number
        "+-1",
        "--1",
        "++1",
        "-$10",
        "+$10",
        "$-10",
        "$+10",
        "-0x10",
        "0x-1",
        // a ninth significant hex digit
        "$100000000",
        "0x123456789",
        "XFFFFFFFFF",
        // not digits of the number's base
        "16a",
        "1e3",
        "$G",
        "0xg",
        "$$10",
        "x0x10",
        "00x10",
        "0b101",
        "1,000",
        "1.0",
        "abc",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        EXPECT_FALSE(parseInteger(text).has_value());
    }
}

} // namespace
} // namespace quillet
