// Conditions on a row's values: the grammar, the errors with where they are, and the
// comparisons over a table that holds each rendering.

#include "find/condition.h"
#include "find/row_filter.h"
#include "table/log_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quillet {

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in ConditionError's
// own namespace, not in the unnamed one below. A failed comparison then shows the fields instead
// of raw bytes.
void PrintTo(const ConditionError& error, std::ostream* out) {
    *out << '"' << error.message << "\" at " << error.at << ", length " << error.length;
}

namespace {

struct GrammarCase {
    const char* text;
    const char* parsed;  ///< describeCondition of the parse, or null for an error
    const char* message; ///< the error's message
    // Counts from 1 and in characters, not bytes: "Tempé >" is 7 characters but 8 bytes in UTF-8,
    // and the missing value is expected at 8, not 9. It can differ from the position in the
    // message: "(a = 1" names the parenthesis at 1 but points to 7, where its partner is missing.
    int at = 0;
    // Zero marks a bare position, such as the end of the text where a value should follow.
    // Otherwise it covers the text at fault, as 5 covers the opening quote and four letters of the
    // unclosed text.
    int length = 0;
};

// Parsed cases are compared in prefix form, which makes the grouping visible: and binds tighter
// than or on either side, and parentheses override that. Not in and not like come out as a not
// around the plain operator, while is not empty has an operator of its own.
TEST(Condition, TextsParseToTheirStructureOrToAnErrorAndWhereItIs) {
    // Column names may hold spaces, a run of them read as one, so "Reading 80" is taken whole as a
    // name. The operator is then missed at 11, just after its 10 characters.
    const GrammarCase cases[] = {
        {"Reading > 80", "(> Reading 80)", nullptr},
        {"reading>80", "(> reading 80)", nullptr},
        {"Reading>=-12", "(>= Reading -12)", nullptr},
        {"a = 1 AND b = 2 or c = 3", "(or (and (= a 1) (= b 2)) (= c 3))", nullptr},
        {"a = 1 or b = 2 and c = 3", "(or (= a 1) (and (= b 2) (= c 3)))", nullptr},
        {"a = 1 and (b = 2 or c = 3)", "(and (= a 1) (or (= b 2) (= c 3)))", nullptr},
        {"not not a = 1", "(not (not (= a 1)))", nullptr},
        {"Logged   at >= 2024-03-01 12:00", "(>= Logged at 2024-03-01 12:00)", nullptr},
        {"t < 2024-03-01 12:00:05", "(< t 2024-03-01 12:00:05)", nullptr},
        {"\"Reading (n05)\" != \"a \"\"b\"\"\"", "(!= \"Reading (n05)\" \"a \"\"b\"\"\")", nullptr},
        {"#3 in (1, \"x\", $FF,0xFF)", "(in #3 1 \"x\" $FF 0xFF)", nullptr},
        {"ROW Between 1 AND 5", "(between row 1 5)", nullptr},
        {"Name NOT LIKE \"a*\"", "(not (like Name \"a*\"))", nullptr},
        {"Name not in (1)", "(not (in Name 1))", nullptr},
        {"Name is not empty", "(is-not-empty Name)", nullptr},
        {"Name IS EMPTY", "(is-empty Name)", nullptr},
        {"x contains abc", "(contains x abc)", nullptr},
        {"#x <= 5", "(<= #x 5)", nullptr},
        {"Reading > ", nullptr, "a value is missing after \">\" at character 11", 11, 0},
        {"Tempé >", nullptr, "a value is missing after \">\" at character 8", 8, 0},
        {"a = and b = 1", nullptr, "a value is missing after \"=\" at character 5", 5, 0},
        {"", nullptr, "the condition is empty", 1, 0},
        {"   ", nullptr, "the condition is empty", 4, 0},
        {"> 5", nullptr, "a column is missing before \">\" at character 1", 1, 1},
        {"a = 1 and", nullptr, "a column is missing at character 10", 10, 0},
        {"Reading 80", nullptr, "an operator is missing after \"Reading 80\" at character 11", 11,
         0},
        {"a ! 1", nullptr, "an operator is missing after \"a\" at character 3", 3, 0},
        {"a = 1 b = 2", nullptr, "\"and\" or \"or\" is missing before \"b\" at character 7", 7, 1},
        {"(a = 1", nullptr, "\")\" is missing for the \"(\" at character 1", 7, 0},
        {"a = 1)", nullptr, "\")\" has no \"(\" at character 6", 6, 1},
        {"a in 1, 2", nullptr, "\"(\" is missing after \"in\" at character 6", 6, 0},
        {"a in (1 2)", nullptr, "\",\" or \")\" is missing after \"1\" at character 9", 9, 0},
        {"a in ()", nullptr, "a value is missing after \"(\" at character 7", 7, 0},
        {"a between 1 5", nullptr, "\"and\" is missing after \"1\" at character 13", 13, 0},
        {"a is full", nullptr, "\"empty\" is missing after \"is\" at character 6", 6, 0},
        {"a is not", nullptr, "\"empty\" is missing after \"not\" at character 9", 9, 0},
        {"a not = 1", nullptr,
         "\"in\", \"like\", \"contains\" or \"between\" is missing after \"not\" at character 7", 7,
         0},
        {"a = \"open", nullptr, "a closing quote is missing for the text at character 5", 5, 5},
    };
    for (const GrammarCase& test : cases) {
        SCOPED_TRACE(test.text);
        const ParsedCondition parsed = parseCondition(test.text);
        if (test.parsed != nullptr) {
            // ASSERT, because std::get on the alternative not held would throw. It ends the whole
            // test, so later cases do not run. The streamed text is evaluated only on failure,
            // when the other alternative can be read.
            ASSERT_TRUE(std::holds_alternative<Condition>(parsed))
                << std::get<ConditionError>(parsed).message;
            EXPECT_EQ(describeCondition(std::get<Condition>(parsed)), test.parsed);
        } else {
            ASSERT_TRUE(std::holds_alternative<ConditionError>(parsed))
                << describeCondition(std::get<Condition>(parsed));
            EXPECT_EQ(std::get<ConditionError>(parsed),
                      (ConditionError{test.message, test.at, test.length}));
        }
    }
}

// The marker in these cases is a parenthesis, a letter, two hex digits and a parenthesis. "Counter
// 1A)" lacks the first parenthesis, (n5) has one digit and (1AB) starts with a digit, so those
// captions stay whole. "(n05)" is nothing but marker and leaves an empty name.
TEST(Condition, ACaptionsNameLeavesOutItsMarkerAndTheSpacesBeforeIt) {
    EXPECT_EQ(captionName("Reading (n05)"), "Reading");
    EXPECT_EQ(captionName("Logged at  (t0A)"), "Logged at");
    EXPECT_EQ(captionName("(n05)"), "");
    EXPECT_EQ(captionName("Counter 1A)"), "Counter 1A)");
    EXPECT_EQ(captionName("Reading (n5)"), "Reading (n5)");
    EXPECT_EQ(captionName("Odd (1AB)"), "Odd (1AB)");
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Builds the 12 bytes of a date-and-time field: six 16-bit numbers in the order of the parameters,
// low byte first.
std::vector<std::uint8_t> dateTime(int year, int month, int day, int hour, int minute, int second) {
    std::vector<std::uint8_t> bytes;
    for (const int part : {year, month, day, hour, minute, second}) {
        // 2024 is 0x07E8, so the year goes in as E8 then 07. The other parts are below 256 and get
        // a zero high byte.
        bytes.push_back(static_cast<std::uint8_t>(part & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(part >> 8));
    }
    return bytes;
}

/// Six rows over each rendering: a byte up to 255, int32's ends, hex; dates across years and
/// months, two-digit years at the century's edge, a date of letters; texts in both cases, an
/// empty text; and cells with no field.
class ConditionRows : public ::testing::Test {
protected:
    ConditionRows() {
        // Tags follow the caption order, so tag 3 and #3 mean the same column. Name stands twice
        // to make the bare name ambiguous, (n07) has no name before its marker, and row (n08)
        // clashes with the word for the row's own number. No row fills columns 5, 6 and 8.
        table_.addDefinitionColumns({"Reading (n01)", "Logged at (t02)", "Day (x03)", "Note (s04)",
                                     "Name (s05)", "Name (s06)", "(n07)", "row (n08)"});
        const auto row =
            [&](std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> fields) {
                // A row takes the fields added after startRow and needs no closing call, so an
                // empty list still leaves a row, as row 6 requires.
                table_.startRow();
                for (const auto& [tag, bytes] : fields)
                    table_.addField(tag, bytes);
            };
        row({{1, {255}},
             {2, dateTime(2024, 3, 1, 12, 0, 0)},
             {3, bytesOf("03/01/24")},
             {4, bytesOf("Main Sensor")},
             {7, {0x01, 0xAB}}});
        // Four bytes are a signed number, low byte first: 00 00 00 80 is -2147483648, and FF FF FF
        // 7F in the next row is 2147483647.
        row({{1, {0x00, 0x00, 0x00, 0x80}},
             {2, dateTime(2024, 2, 29, 23, 59, 59)},
             {3, bytesOf("12/31/59")},
             {4, bytesOf("main sensor")},
             {7, {0x01}}});
        row({{1, {0xFF, 0xFF, 0xFF, 0x7F}},
             {2, dateTime(2023, 12, 31, 0, 0, 0)},
             {3, bytesOf("01/01/60")},
             {4, bytesOf("zeta")},
             {7, {0x01, 0xAB, 0x00}}});
        // This Day has the shape of a date but is none, so comparisons with dates skip it while
        // contains still finds "cd". The Note starts with a null byte and counts as empty, though
        // a letter follows.
        row({{1, {3}}, {3, bytesOf("ab/cd/ef")}, {4, {0x00, 'x'}}, {7, {0xFF, 0xFF}}});
        // Two bytes are neither the one nor the four that make a number, so this Reading is the
        // hex text 00 50.
        row({{1, {0x00, 0x50}}, {2, dateTime(2024, 3, 1, 0, 0, 0)}});
        row({});
    }

    /// The rows (their own numbers, joined by commas) the condition keeps.
    std::string kept(const std::string& text, bool matchCase = false) {
        const BoundCondition bound = conditionTest(table_, text, matchCase);
        // Returns the error as text, so a condition that unexpectedly fails shows its message in
        // the comparison instead of throwing from std::get.
        if (const auto* error = std::get_if<ConditionError>(&bound))
            return "error: " + error->message;
        // The false leaves the filter uninverted; index 0 of the variant is the bound test.
        const RowFilter filter(table_, FilterSettings{std::nullopt, false, std::get<0>(bound)});
        std::string rows;
        for (int row = 0; row < table_.rowCount(); ++row) {
            if (!filter.passes(row)) continue;
            if (!rows.empty()) rows += ',';
            rows += std::to_string(row + 1);
        }
        return rows;
    }

    LogTable table_;
};

// A comparison, != included, holds only for a cell its value can be compared with. Reading != 3
// therefore leaves out row 5, which is hex, and row 6, which is empty, while not Reading = 3 keeps
// both because it reverses the finished answer.
TEST_F(ConditionRows, EachComparisonFollowsTheColumnsType) {
    // Some results turn on one row. Logged at > 2024-02-29 leaves out row 2 although its time is
    // 23:59:59. In Day, 59 is read as 2059 but 60 as a year before 1961. In the last case row 4 is
    // kept for Reading = 3 alone; if or were joined first, its empty Note would drop it.
    const std::pair<const char*, const char*> cases[] = {
        // Numbers: a byte up to 255, int32 from its least to its greatest; hex is no number.
        {"Reading = 255", "1"},
        {"Reading = $FF", "1"},
        {"Reading = 0xFF", "1"},
        {"Reading < 0", "2"},
        {"Reading = -2147483648", "2"},
        {"Reading >= 2147483647", "3"},
        {"Reading > $7FFFFFFE", "3"},
        {"Reading != 3", "1,2,3"},
        {"Reading between 3 and 255", "1,4"},
        {"Reading in (3, 255)", "1,4"},
        {"Reading = \"00 50\"", "5"},
        {"Reading = \"0050\"", "5"},
        {"Reading > \"00\"", "5"},
        {"Reading contains 5", "1,5"},
        {"Reading is empty", "6"},
        {"not Reading = 3", "1,2,3,5,6"},
        // Hex bytes order byte by byte, a prefix first; a 1-byte field is a number.
        {"\"(n07)\" = \"01 AB\"", "1"},
        {"#7 < \"01 ab\"", ""},
        {"#7 <= \"01 AB\"", "1"},
        {"#7 > \"01 AB\"", "3,4"},
        {"#7 = 1", "2"},
        {"#7 = \"01\"", ""},
        // Dates and times; a date alone is its whole day.
        {"\"Logged at (t02)\" = 2024-03-01", "1,5"},
        {"Logged at = 2024-03-01", "1,5"},
        {"logged AT != 2024-03-01", "2,3"},
        {"Logged at < 2024-03-01", "2,3"},
        {"Logged at >= 2024-03-01", "1,5"},
        {"Logged at > 2024-02-29", "1,5"},
        {"Logged at <= 2024-02-29", "2,3"},
        {"Logged at >= 2024-03-01 12:00", "1"},
        {"Logged at < 2024-03-01 0:00:01", "2,3,5"},
        {"Logged at = 2024-02-29 23:59:59", "2"},
        {"Logged at between 2023-12-31 and 2024-02-29", "2,3"},
        {"Logged at in (2023-12-31, 2024-03-01 12:00)", "1,3"},
        {"Logged at like \"*.2024, *\"", "1,2,5"},
        {"Logged at is empty", "4,6"},
        // Dates from characters, with the century their rendering gives them.
        {"Day = 2024-03-01", "1"},
        {"Day = 2059-12-31", "2"},
        {"Day < 1961-01-01", "3"},
        {"Day > 2059-12-30", "2"},
        {"Day != 2024-03-01", "2,3"},
        {"Day is not empty", "1,2,3,4"},
        {"Day contains \"cd\"", "4"},
        // Texts: = and contains and like without case, order by code point.
        {"Note = \"main sensor\"", "1,2"},
        {"Note = \"MAIN SENSOR\"", "1,2"},
        {"Note = main", ""},
        {"Note != \"main sensor\"", "3"},
        {"Note < \"a\"", "1"},
        {"Note >= \"m\"", "2,3"},
        {"Note between \"M\" and \"n\"", "1,2"},
        {"Note contains SENSOR", "1,2"},
        {"Note like \"main*\"", "1,2"},
        {"Note like \"?eta\"", "3"},
        {"Note like \"*\"", "1,2,3"},
        {"Note in (\"zeta\", \"MAIN sensor\")", "1,2,3"},
        {"Note is empty", "4,5,6"},
        // The row's own number, and a column named like a keyword.
        {"row = 2", "2"},
        {"ROW between 2 and 3 or row = 6", "2,3,6"},
        {"\"row (n08)\" is empty", "1,2,3,4,5,6"},
        // Joined.
        {"Reading > 0 and Note contains sensor or row = 6", "1,6"},
        {"not (Reading > 0 or Note is empty)", "2"},
        {"Reading = 3 or Reading = 255 and Note contains main", "1,4"},
    };
    for (const auto& [text, rows] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(kept(text), rows);
    }
}

TEST_F(ConditionRows, MatchCaseTakesLettersInTheirCaseForEqualsContainsAndLike) {
    EXPECT_EQ(kept("Note = \"main sensor\"", true), "2");
    EXPECT_EQ(kept("Note in (\"MAIN SENSOR\", \"Main Sensor\")", true), "1");
    EXPECT_EQ(kept("Note contains Sensor", true), "1");
    EXPECT_EQ(kept("Note like \"M*\"", true), "1");
    // Order goes by code point with or without matchCase: M is 0x4D and a is 0x61, so row 1 comes
    // before "a" either way.
    EXPECT_EQ(kept("Note < \"a\"", true), "1");
}

// Position and length cover the name or value as written, quotes included: high spans 4 characters
// bare and 6 quoted.
TEST_F(ConditionRows, AValueOrColumnThatCannotBeTakenIsAnErrorAndWhereItIs) {
    // Quotes change what a value or name can be. A quoted date is text, which a date column
    // refuses, and a quoted name has to be the whole caption with its marker, so "Reading" finds
    // nothing where bare Reading does. 99999999999 does not fit 32 bits and is refused, not cut
    // down.
    const GrammarCase cases[] = {
        {"Temp > 80", nullptr,
         "no column is named \"Temp\" (columns: Reading, Logged at, Day, \u2026)", 1, 4},
        {"Reading > 80x", nullptr, "\"80x\" is not a number", 11, 3},
        {"Reading > \"high\"", nullptr,
         "\"Reading\" holds numbers, so it cannot be compared with \"high\"", 11, 6},
        {"Reading > high", nullptr,
         "\"Reading\" holds numbers, so it cannot be compared with \"high\"", 11, 4},
        {"Reading = 2024-03-01", nullptr,
         "\"Reading\" holds numbers, so it cannot be compared with \"2024-03-01\"", 11, 10},
        {"Reading = 99999999999", nullptr, "\"99999999999\" is not a number", 11, 11},
        {"Name = x", nullptr, "\"Name\" names 2 columns: write \"Name (s05)\" or #5", 1, 4},
        {"Logged at = \"2024-03-01\"", nullptr,
         "\"Logged at\" holds dates and times, so it cannot be compared with \"2024-03-01\"", 13,
         12},
        {"Logged at > 80", nullptr,
         "\"Logged at\" holds dates and times, so it cannot be compared with \"80\"", 13, 2},
        {"Logged at > 2024-13", nullptr, "\"2024-13\" is not a date", 13, 7},
        {"Day = 2024-03-01 12:00", nullptr,
         "\"Day\" holds dates, so it cannot be compared with \"2024-03-01 12:00\"", 7, 16},
        {"#9 = 1", nullptr, "there is no column #9: the columns are #1 to #8", 1, 2},
        {"\"Reading\" = 1", nullptr,
         "no column has the caption \"Reading\" (columns: Reading, Logged at, Day, \u2026)", 1, 9},
        {"Note contains \"\"", nullptr,
         "there is nothing to look for after \"contains\" at character 15", 15, 2},
        {"row = \"a\"", nullptr, "\"row\" holds numbers, so it cannot be compared with \"a\"", 7,
         3},
        {"#7 = \"5\"", nullptr, "\"(n07)\" holds numbers, so it cannot be compared with \"5\"", 6,
         3},
        // The first error met, in the order the condition is written.
        {"Reading > 1 and Temp < 2", nullptr,
         "no column is named \"Temp\" (columns: Reading, Logged at, Day, \u2026)", 17, 4},
    };
    for (const GrammarCase& test : cases) {
        SCOPED_TRACE(test.text);
        const BoundCondition bound = conditionTest(table_, test.text, false);
        ASSERT_TRUE(std::holds_alternative<ConditionError>(bound));
        EXPECT_EQ(std::get<ConditionError>(bound),
                  (ConditionError{test.message, test.at, test.length}));
    }
}

// The condition is bound and the filter built while the table has six rows. The same two objects
// then judge a row added later, so their answers have to come from the table as it stands when
// passes is called.
TEST_F(ConditionRows, AConditionJudgesColumnsTheTableGainedAfterItWasBound) {
    const BoundCondition bound = conditionTest(table_, "Reading = 3 or row = 7", false);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const RowTest>>(bound));
    const RowFilter filter(table_, FilterSettings{std::nullopt, true, std::get<0>(bound)});
    table_.startRow();
    // Tag 9 belongs to no caption, so adding it creates column #9, which was an error to name
    // until now.
    table_.addField(0x09, std::vector<std::uint8_t>{1}); // a new column, "(n09)"
    // Eight captions, the new column, and the one at index 0 ahead of the captions.
    EXPECT_EQ(table_.columnCount(), 10);
    EXPECT_TRUE(filter.passes(5)); // inverted: row 6 does not hold
    EXPECT_FALSE(filter.passes(6));
    // A column that appeared is named as any other.
    EXPECT_EQ(kept("#9 = 1"), "7");
}

} // namespace
} // namespace quillet
