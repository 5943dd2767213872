/*
 * Builds small log tables by hand and checks captions, widths, rendered cells and row numbers
 * against literal expectations. Tests add definition columns first, then start a row, then hand
 * over fields, since a field goes to the row started last. One tag lookup ties these steps
 * together: it picks a column by searching the captions, or appends a new one. Column 0 holds the
 * row numbers, so definition columns count from 1 while rows count from 0. A larger random table
 * compares two ways of reading the same rows.
 */
#include "table/log_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <span>
#include <stdexcept>
#include <string>

namespace quillet {
namespace {

using test::Bytes;
using test::columnCaptions;
using test::columnWidths;
using test::rowTexts;
using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

Bytes chars(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

/// One field as the record reader hands it over: column for tag, store, widen.
void putField(LogTable& table, std::uint8_t tag, const Bytes& data) {
    table.addField(tag, data);
}

TEST(LogTable, StartsWithTheRowNumberColumnAlone) {
    const LogTable table;
    EXPECT_EQ(columnCaptions(table), Texts{"#"});
    EXPECT_EQ(columnWidths(table), std::vector<int>{50});
    EXPECT_EQ(table.rowCount(), 0);
}

// An empty caption still takes up a column, which keeps later definition columns at their places.
// The letter before the tag digits picks the rendering: s gives text, t a date and time, x date
// characters and n a rendering by the field's length.
TEST(LogTable, AppendsDefinitionColumnsInOrderAtTheDefaultWidth) {
    LogTable table;
    table.addDefinitionColumns({"Name (s01)", "", "Stamp (t02)", "Day (x03)", "Count (n04)"});
    EXPECT_EQ(columnCaptions(table),
              (Texts{"#", "Name (s01)", "", "Stamp (t02)", "Day (x03)", "Count (n04)"}));
    EXPECT_EQ(columnWidths(table), (std::vector<int>{50, 50, 50, 50, 50, 50}));
    EXPECT_EQ(table.columnRendering(1), Rendering::Text);
    EXPECT_EQ(table.columnRendering(3), Rendering::DateTime);
    EXPECT_EQ(table.columnRendering(4), Rendering::DateChars);
    EXPECT_EQ(table.columnRendering(5), Rendering::ByLength);
}

TEST(LogTable, NumbersRowsAndLeavesTheirCellsEmpty) {
    LogTable table;
    table.addDefinitionColumns({"A", "B"});
    table.startRow();
    table.startRow();
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "", ""}, {"2", "", ""}}));
    EXPECT_EQ(table.cellText(1, 2), "");
}

// A caption matches when it contains the tag as two upper-case hex digits followed by a closing
// parenthesis, wherever that stands. So tag 0x1A finds "21A)" through its last three characters,
// while "(s0a)" and "Count 7F" do not match and a column is appended behind them.
TEST(LogTable, FindsTheColumnForATag) {
    struct Case {
        const char* name;
        Texts captions;
        std::uint8_t tag;
        int column;
        bool created;
    };
    const Case cases[] = {
        {"named by the convention", {"Name (s01)", "Time (t0A)"}, 0x0A, 2, false},
        {"leftmost of two", {"X", "First (s0A)", "Second (n0A)"}, 0x0A, 2, false},
        {"plain substring", {"21A)"}, 0x1A, 1, false},
        {"tag text anywhere", {"Flags 1A) (s"}, 0x1A, 1, false},
        {"upper-case type letter", {"Name (S01)"}, 0x01, 1, false},
        {"lower-case hex never matches", {"Name (s0a)"}, 0x0A, 2, true},
        {"digits without parenthesis", {"Count 7F"}, 0x7F, 2, true},
        {"no captions", {}, 0x7F, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogTable table;
        table.addDefinitionColumns(c.captions);
        const auto found = table.columnForTag(c.tag);
        EXPECT_EQ(found.index, c.column);
        EXPECT_EQ(found.created, c.created);
        // The row number column adds one, and the flag counts as 1 when the lookup appended a
        // column: one caption with a created column makes 3.
        EXPECT_EQ(table.columnCount(), static_cast<int>(c.captions.size()) + 1 + c.created);
    }
}

TEST(LogTable, AppendsAnAutomaticColumnOnceForAnUnnamedTag) {
    LogTable table;
    table.addDefinitionColumns({"Name (s01)"});
    const auto first = table.columnForTag(0xAB);
    EXPECT_EQ(first.index, 2);
    EXPECT_TRUE(first.created);
    const auto again = table.columnForTag(0xAB);
    EXPECT_EQ(again.index, 2);
    EXPECT_FALSE(again.created);
    // A tag below 0x10 keeps its leading zero in the automatic caption, giving "(n05)", the form
    // the lookup searches for.
    table.columnForTag(0x05);
    EXPECT_EQ(columnCaptions(table), (Texts{"#", "Name (s01)", "(nAB)", "(n05)"}));
    EXPECT_EQ(table.columnWidth(3), 50);
    EXPECT_EQ(table.columnRendering(3), Rendering::ByLength);
}

// The column for tag 0x7F first appears during the second row. The first row was finished without
// it, yet reading that cell must give empty text.
TEST(LogTable, RowsStartedBeforeANewColumnShowItEmpty) {
    LogTable table;
    table.addDefinitionColumns({"A (n01)"});
    table.startRow();
    putField(table, 0x01, {5});
    table.startRow();
    putField(table, 0x7F, {9});
    table.startRow();
    putField(table, 0x01, {6});
    EXPECT_EQ(columnCaptions(table), (Texts{"#", "A (n01)", "(n7F)"}));
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "5", ""}, {"2", "", "9"}, {"3", "6", ""}}));
    EXPECT_EQ(table.cellText(0, 2), "");
    EXPECT_EQ(table.cellText(1, 2), "9");
}

TEST(LogTable, CellsAreRenderedByTheirColumnsCaption) {
    LogTable table;
    table.addDefinitionColumns({"Name (s01)", "Stamp (t02)", "Day (x03)", "Count (n04)"});
    table.startRow();
    putField(table, 0x01, chars("AB"));
    // Six 16-bit numbers, low byte first: year, month, day, hour, minute, second. D4 07 is 0x07D4,
    // or 2004, and 2A 00 is 42. The minute is shown with two digits, the hour without padding.
    putField(table, 0x02, {0xD4, 0x07, 0x0A, 0x00, 0x11, 0x00, 0x09, 0x00, 0x05, 0x00, 0x2A, 0x00});
    putField(table, 0x03, chars("10/17/04"));
    // Four bytes under an n caption are read as a signed number, so all bits set show as -1.
    putField(table, 0x04, {0xFF, 0xFF, 0xFF, 0xFF});
    // No caption names tag 0x05, so this appends a column. Its two bytes are shown as hex, each
    // followed by a space, the last one too.
    putField(table, 0x05, chars("AB"));
    const Texts expected = {"1", "AB", "17.10.2004, 9:05:42", "17.10.2004", "-1", "41 42 "};
    EXPECT_EQ(rowTexts(table), Rows{expected});
    for (int column = 1; column < table.columnCount(); ++column)
        EXPECT_EQ(table.cellText(0, column), expected[static_cast<std::size_t>(column)]);
}

// Tags 0x02 and 0x03 both lead to the second definition column. Arrival decides, not the tag's
// value: 2 then 3 shows "3", and 3 then 2 shows "2".
TEST(LogTable, TheLaterFieldForAColumnWinsWithinARecord) {
    LogTable table;
    table.addDefinitionColumns({"Name (s01)", "Both 02) 03)"});
    table.startRow();
    putField(table, 0x01, chars("first"));
    putField(table, 0x02, {2});
    putField(table, 0x01, chars("second"));
    putField(table, 0x03, {3});
    table.startRow();
    putField(table, 0x03, {3});
    putField(table, 0x02, {2});
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "second", "3"}, {"2", "", "2"}}));
    EXPECT_EQ(table.cellText(0, 1), "second");
    EXPECT_EQ(table.cellText(1, 2), "2");
}

// The width becomes the largest of the present width and eight times the longer of caption and
// text. Six characters need 48 and stay at 50; seven need 56.
TEST(LogTable, WidensToEightPixelsPerCharacterAndNeverShrinks) {
    struct Case {
        const char* name;
        std::string caption;
        int startWidth;
        std::size_t textLength;
        int width;
    };
    const Case cases[] = {
        {"5-char caption, 3-char text", "(n1A)", 50, 3, 50},
        {"10-char caption", "Ten chars!", 50, 3, 80},
        {"30-char text", "(n1A)", 50, 30, 240},
        {"already 300 wide", "(n1A)", 300, 30, 300},
        {"long caption, empty text", std::string(20, 'c'), 50, 0, 160},
        {"exactly the default", "", 50, 6, 50},
        {"one past the default", "", 50, 7, 56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogTable table;
        table.addDefinitionColumns({c.caption});
        table.setColumnWidth(1, c.startWidth);
        table.widenColumn(1, c.textLength);
        EXPECT_EQ(table.columnWidth(1), c.width);
        // A one-character text asks for less than the column already has, so the width must stay.
        table.widenColumn(1, 1);
        EXPECT_EQ(table.columnWidth(1), c.width);
    }
}

// Captions count towards the width only once a field arrives. The 46-character caption gets none
// and stays at 50, while "Counter (n1A)" has 13 characters and grows to 104.
TEST(LogTable, AColumnWithoutFieldsKeepsItsDefaultWidth) {
    LogTable table;
    table.addDefinitionColumns({std::string(40, 'c') + " (s01)", "Counter (n1A)"});
    table.startRow();
    putField(table, 0x1A, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(columnWidths(table), (std::vector<int>{50, 50, 104}));
}

TEST(LogTable, RemembersTheFirstRowWithEachColumnsLongestText) {
    LogTable table;
    table.addDefinitionColumns({"A very long caption (s01)", "Counter (n1A)", "Unused (s02)"});
    const Bytes texts[] = {chars("ab"), chars("abcd"), chars("abc"), chars("wxyz")};
    for (const Bytes& text : texts) {
        table.startRow();
        putField(table, 0x01, text);
        putField(table, 0x1A, {static_cast<std::uint8_t>(text.size())});
    }
    // The caption is longer than every text, yet the texts are what a fit measures; a later
    // text only as long as the longest does not replace it.
    EXPECT_EQ(table.longestTextRow(1), 1);
    EXPECT_EQ(table.longestTextRow(2), 0); // "2", "4", "3", "4": all one character
    // -1 stands for a column that no field has reached.
    EXPECT_EQ(table.longestTextRow(3), -1);
}

TEST(LogTable, EveryRowInOrderHoldsTheFieldsOfThatRowAlone) {
    // A writer's pass over all rows against the fields found row by row. Enough fields for many
    // blocks of the store, so rows cross from one block to the next; rows without fields, before
    // any field and between others; more than 64 columns, automatic ones among them; and tags
    // given twice in a row.
    using Field = std::span<const std::uint8_t>;
    // A fixed seed gives the same table on each run, so a failure can be repeated.
    std::mt19937 random(3);
    // A failed ASSERT inside the callback leaves only that callback, so the walk goes on to the
    // next row.
    const auto walkAgainstRows = [](const LogTable& table) {
        std::vector<Field> fields(static_cast<std::size_t>(table.columnCount()));
        std::vector<Field> expected;
        int next = 0;
        table.forEachRow(fields, [&](int row, std::span<Field> byColumn) {
            ASSERT_EQ(row, next++);
            table.rowFields(row, expected);
            for (std::size_t column = 0; column < byColumn.size(); ++column) {
                ASSERT_TRUE(std::ranges::equal(byColumn[column], expected[column]))
                    << "row " << row << ", column " << column;
                ASSERT_EQ(byColumn[column].empty(), expected[column].empty())
                    << "row " << row << ", column " << column;
                // Emptied before the next row, so that a field left over from this one cannot be
                // mistaken for a field of that row.
                byColumn[column] = {};
            }
        });
        EXPECT_EQ(next, table.rowCount());
    };

    LogTable table;
    std::vector<std::string> captions;
    for (int tag = 1; tag <= 100; ++tag) {
        const char hex[] = "0123456789ABCDEF";
        captions.push_back(std::string("C (n") + hex[tag >> 4] + hex[tag & 15] + ")");
    }
    table.addDefinitionColumns(captions);
    table.startRow();
    table.startRow();
    for (int row = 0; row < 30000; ++row) {
        table.startRow();
        const int fields = static_cast<int>(random() % 12);
        for (int field = 0; field < fields; ++field) {
            // Tags run from 1 to 120 but captions only name 1 to 100, so the upper twenty get
            // automatic columns.
            const auto tag = static_cast<std::uint8_t>(1 + random() % 120);
            Bytes data(1 + random() % 255);
            for (auto& byte : data)
                byte = static_cast<std::uint8_t>(random());
            table.addField(tag, data);
        }
    }
    // The row number and 100 definition columns make 101; more than that proves automatic columns
    // were really added.
    ASSERT_GT(table.columnCount(), 101);
    walkAgainstRows(table);

    LogTable fieldless;
    for (int row = 0; row < 3; ++row)
        fieldless.startRow();
    walkAgainstRows(fieldless);
    walkAgainstRows(LogTable());
}

TEST(LogTable, StoringBeforeTheFirstRowThrows) {
    LogTable table;
    // Looking up the column first needs no row and succeeds, so the throw below comes from the
    // missing row alone.
    const auto column = table.columnForTag(0x01);
    EXPECT_THROW(table.addField(0x01, Bytes{1}), NoCurrentRow);
    EXPECT_EQ(column.index, 1);
    EXPECT_EQ(table.rowCount(), 0);
}

TEST(LogTable, RefusesRowsAndColumnsPastItsLimits) {
    LogTable table;
    // At most two rows and three columns, the row number column included. With "A (n01)" there is
    // room for one automatic column, and a refused call leaves the counts as they were.
    table.setLimits(2, 3);
    table.addDefinitionColumns({"A (n01)"});
    table.startRow();
    table.startRow();
    EXPECT_THROW(table.startRow(), std::length_error);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.columnForTag(0x02).index, 2);
    EXPECT_THROW(table.columnForTag(0x03), std::length_error);
    EXPECT_THROW(table.addDefinitionColumns({"B"}), std::length_error);
    EXPECT_EQ(table.columnCount(), 3);
}

TEST(LogTable, EditingARowCaptionChangesThatCaptionAlone) {
    LogTable table;
    table.addDefinitionColumns({"A (n01)"});
    for (std::uint8_t value : {10, 20, 30}) {
        table.startRow();
        putField(table, 0x01, {value});
    }
    // Rows count from 0, so this edits the caption that showed "2".
    table.setRowCaption(1, "edited");
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "10"}, {"edited", "20"}, {"3", "30"}}));
}

} // namespace
} // namespace quillet
