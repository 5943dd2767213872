// The list's rules, written once for both windows, checked against the model alone.
#include "find/condition.h"
#include "log_view/log_list_model.h"
#include "log_view/window_caption.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes chars(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

/// Records the notifications a view hears, in order.
class Recorder final : public ListModelObserver {
public:
    std::vector<std::string> heard;
    void beginReset() override { heard.push_back("begin reset"); }
    void endReset() override { heard.push_back("end reset"); }
    void beginAppendRows(int first, int last) override {
        heard.push_back("begin rows " + std::to_string(first) + "-" + std::to_string(last));
    }
    void endAppendRows() override { heard.push_back("end rows"); }
    void beginAppendColumns(int first, int last) override {
        heard.push_back("begin columns " + std::to_string(first) + "-" + std::to_string(last));
    }
    void endAppendColumns() override { heard.push_back("end columns"); }
    void rowChanged(int row) override { heard.push_back("row " + std::to_string(row)); }
};

/// Three columns after "#": a text column, a number column and one made for an unnamed tag.
/// Row 2's text holds a tab, a CR and an LF; row 3's bytes are no UTF-8.
class LogListModelTest : public testing::Test {
protected:
    LogListModelTest() {
        LogTable& table = model.table();
        table.addDefinitionColumns({"Note (s01)", "Count 02)"});
        table.startRow();
        table.addField(0x01, chars("first"));
        table.addField(0x02, Bytes{7});
        table.startRow();
        table.addField(0x01, chars("a\tb\rc\nd"));
        table.addField(0x7F, Bytes{1, 2});
        table.startRow();
        table.addField(0x01, chars("caf\xE9 \x80"));
        table.startRow();
        model.setObserver(&recorder);
    }

    LogListModel model;
    Recorder recorder;
};

TEST_F(LogListModelTest, ShowsTheTablesTextsAsTheUserReadsThem) {
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.columnCaption(3), "(n7F)");
    EXPECT_EQ(model.text(0, 0), "1");
    EXPECT_EQ(model.text(0, 2), "7");
    EXPECT_EQ(model.text(1, 3), "01 02 ");
    // Bytes that are no UTF-8 show as the Western code page reads them, each byte kept.
    EXPECT_EQ(model.text(2, 1), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(model.text(3, 1), "");
}

TEST_F(LogListModelTest, CopiesARowAndTheCaptionsAsOneLineEach) {
    struct Case {
        const char* name;
        int row;
        bool withCaptions;
        const char* lineEnd;
        std::string copied;
    };
    const Case cases[] = {
        {"a row", 0, false, "\n", "1\tfirst\t7\t\n"},
        {"the system's line end", 0, false, "\r\n", "1\tfirst\t7\t\r\n"},
        {"tabs and line breaks inside a text", 1, false, "\n", "2\ta b c d\t\t01 02 \n"},
        {"texts as shown", 2, false, "\n", "3\tcaf\xC3\xA9 \xE2\x82\xAC\t\t\n"},
        {"captions first", 3, true, "\r\n", "#\tNote (s01)\tCount 02)\t(n7F)\r\n4\t\t\t\r\n"},
        {"captions alone without a row", -1, true, "\n", "#\tNote (s01)\tCount 02)\t(n7F)\n"},
        {"nothing without a row", -1, false, "\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.copyText(c.row, c.withCaptions, c.lineEnd), c.copied) << c.name;

    model.setRowCaption(1, "Pump\tstart");
    EXPECT_EQ(model.copyText(1, false, "\n"), "Pump start\ta b c d\t\t01 02 \n");
}

/// A text's width: 10 pixels a byte in a cell, 12 in a heading, plus 4 of margin: unlike any
/// font, but it tells which texts were measured, and where.
class ByteMeasure final : public TextMeasure {
public:
    [[nodiscard]] int width(TextPlace place, std::string_view text) const override {
        return static_cast<int>(text.size()) * (place == TextPlace::Heading ? 12 : 10) + 4;
    }
};

TEST_F(LogListModelTest, FitsAColumnToItsCaptionAndTheTextsThatCouldBeWidest) {
    const ByteMeasure measure;
    // The caption decides while the texts are short; then the longest text does.
    EXPECT_EQ(model.fittingWidth(1, measure), 10 * 12 + 4);
    model.table().startRow();
    model.table().addField(0x01, chars("a text of twenty-two."));
    EXPECT_EQ(model.fittingWidth(1, measure), 21 * 10 + 4);
    EXPECT_EQ(model.fittingWidth(2, measure), 9 * 12 + 4);
    // Row numbers: the caption "#" and the last number; then an edit longer than both.
    EXPECT_EQ(model.fittingWidth(0, measure), 1 * 12 + 4);
    model.setRowCaption(0, "Pump start");
    EXPECT_EQ(model.fittingWidth(0, measure), 10 * 10 + 4);
    // A row a filter hides does not widen the column.
    model.showRows({1, 2, 4});
    EXPECT_EQ(model.fittingWidth(0, measure), 1 * 12 + 4);

    // After a fit, none of the texts it measured is cut.
    model.showAllRows();
    for (int column = 0; column < model.columnCount(); ++column) {
        const int width = model.fittingWidth(column, measure);
        EXPECT_FALSE(isTextCut(measure, TextPlace::Heading, model.columnCaption(column), width));
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_FALSE(isTextCut(measure, TextPlace::Cell, model.text(row, column), width))
                << row << ", " << column;
    }
    EXPECT_TRUE(isTextCut(measure, TextPlace::Cell, "Pump start", 10 * 10 + 3));

    // The "#" column always has room for the last row's own number, edits or not.
    EXPECT_EQ(model.leastWidth(0, measure), 1 * 10 + 4);
    for (int row = 0; row < 10; ++row)
        model.table().startRow();
    EXPECT_EQ(model.leastWidth(0, measure), 2 * 10 + 4) << "row 14";
    model.showRows({0, 1});
    EXPECT_EQ(model.leastWidth(0, measure), 1 * 10 + 4) << "row 2 is the last shown";
    EXPECT_EQ(model.leastWidth(1, measure), 0) << "other columns keep any width";
}

/// A proportional font: "W" 20 pixels wide, "i" 4, "é" 9, every other character 10, plus 6 of
/// margin in a cell and 8 in a heading; a pair "Wa" kerned 2 pixels closer. It counts the texts
/// it measures.
class ProportionalMeasure final : public TextMeasure {
public:
    [[nodiscard]] int width(TextPlace place, std::string_view text) const override {
        ++measured;
        int pixels = place == TextPlace::Heading ? 8 : 6;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text.compare(at, 2, "\xC3\xA9") == 0) {
                pixels += 9;
                ++at;
                continue;
            }
            pixels += text[at] == 'W' ? 20 : text[at] == 'i' ? 4 : 10;
            if (text.compare(at, 2, "Wa") == 0) pixels -= 2;
        }
        return pixels;
    }
    mutable int measured = 0;
};

TEST(LogListModel, AFitLeavesNoShownTextOfTheColumnCutInAProportionalFont) {
    struct Case {
        const char* name;
        std::vector<std::string> texts; // row by row, in the text column
        int width;
    };
    const Case cases[] = {
        {"equal lengths, the later wider", {"iiiiiiii", "WWWWWWWW", "aaaaaaaa"}, 6 + 160},
        {"fewer characters, wider", {std::string(19, 'i'), "WWWWW", "ii"}, 6 + 100},
        {"kerned pairs", {"WaWaWa", std::string(20, 'i')}, 6 + 84},
        {"beyond ASCII", {std::string(8, '\xE9'), "aaaaaaa"}, 6 + 72}, // Windows-1252 "é"
        {"the caption wider than every text", {"ii", "a"}, 8 + 5 * 10},
    };
    for (const Case& c : cases) {
        LogListModel model;
        model.table().addDefinitionColumns({"(s01)"});
        for (const std::string& text : c.texts) {
            model.table().startRow();
            model.table().addField(0x01, chars(text));
        }
        const ProportionalMeasure measure;
        const int width = model.fittingWidth(1, measure);
        EXPECT_EQ(width, c.width) << c.name;
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_FALSE(isTextCut(measure, TextPlace::Cell, model.text(row, 1), width)) << c.name;
    }

    // "#" fitted to an edited caption of narrow and wide letters, and among shown rows only.
    LogListModel model;
    model.table().addDefinitionColumns({"Note (s01)"});
    for (int row = 0; row < 3; ++row)
        model.table().startRow();
    model.setRowCaption(0, "Pump check");
    model.setRowCaption(1, "WWWWWW");
    const ProportionalMeasure measure;
    EXPECT_EQ(model.fittingWidth(0, measure), 6 + 120);
    model.showRows({0, 2});
    EXPECT_EQ(model.fittingWidth(0, measure), 6 + 100);
}

TEST(LogListModel, AFitMeasuresExactlyOnlyTheTextsThatCouldBeTheWidest) {
    LogListModel model;
    model.table().addDefinitionColumns({"(s01)"});
    constexpr int kRows = 10'000;
    const Bytes narrow = chars("iiiiii");
    const Bytes wide = chars("WWWWW");
    for (int row = 0; row < kRows; ++row) {
        model.table().startRow();
        model.table().addField(0x01, row == kRows / 2 ? wide : narrow);
    }
    const ProportionalMeasure measure;
    EXPECT_EQ(model.fittingWidth(1, measure), 6 + 100);
    // The characters measured once each, then hardly a text.
    EXPECT_LT(measure.measured, 200);

    // The widest text on every other row (a sensor's name): measured once, not on each row.
    LogListModel repeated;
    repeated.table().addDefinitionColumns({"(s01)"});
    for (int row = 0; row < kRows; ++row) {
        repeated.table().startRow();
        repeated.table().addField(0x01, row % 2 == 0 ? wide : narrow);
    }
    const ProportionalMeasure again;
    EXPECT_EQ(repeated.fittingWidth(1, again), 6 + 100);
    EXPECT_LT(again.measured, 200);
}

/// A measure that adds up whole-pixel characters, as the other system's controls do: "W" 20
/// pixels wide, every other character 10, plus 6 of margin. It counts the texts it measures.
class AddingMeasure final : public TextMeasure {
public:
    [[nodiscard]] int width(TextPlace, std::string_view text) const override {
        ++measured;
        int pixels = 6;
        for (const char c : text)
            pixels += c == 'W' ? 20 : 10;
        return pixels;
    }
    [[nodiscard]] bool addsUpCharacters() const override { return true; }
    mutable int measured = 0;
};

TEST(LogListModel, AMeasureThatAddsUpCharactersLeavesTextsAsWideAsTheWidestUnmeasured) {
    // Every row a text of its own, all as wide as each other (numbers, dates, hex dumps), and
    // one wider: the sums are exact, so only texts wider than the widest so far are measured.
    LogListModel model;
    model.table().addDefinitionColumns({"(s01)"});
    constexpr int kRows = 10'000;
    for (int row = 0; row < kRows; ++row) {
        model.table().startRow();
        model.table().addField(0x01, chars(row == kRows / 2 ? std::string("999999W")
                                                            : std::to_string(1'000'000 + row)));
    }
    const AddingMeasure measure;
    EXPECT_EQ(model.fittingWidth(1, measure), 6 + 6 * 10 + 20);
    EXPECT_LT(measure.measured, 200);
}

TEST(LogListModel, TypingGoesToANumberedRowOrAnEditedCaptionAmongTheShownRows) {
    LogListModel model;
    for (int row = 0; row < 600; ++row)
        model.table().startRow();
    model.setRowCaption(9, "alpha");
    model.setRowCaption(499, "Alarm high");
    model.setRowCaption(599, "42nd");
    // As a window compares: case-insensitive, for plain letters.
    const auto begins = [](std::string_view typed) {
        return [typed](std::string_view caption) {
            if (caption.size() < typed.size()) return false;
            for (std::size_t at = 0; at < typed.size(); ++at) {
                if (std::tolower(static_cast<unsigned char>(caption[at])) !=
                    std::tolower(static_cast<unsigned char>(typed[at])))
                    return false;
            }
            return true;
        };
    };
    struct Case {
        const char* name;
        std::string typed;
        int start;
        int expected;
    };
    const Case cases[] = {
        {"digits: that row's own number", "250", 0, 249},
        {"digits past the last row", "601", 0, -1},
        {"a huge number", "99999999999999999999", 0, -1},
        {"zero", "0", 0, -1},
        {"an edited caption after the start", "al", 10, 499},
        {"going round the end", "al", 500, 9},
        {"the start itself", "alpha", 9, 9},
        {"no caption begins with it", "zz", 0, -1},
        {"a number that was typed as a caption", "42n", 0, 599},
        {"a row number on screen", "1", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.typedRow(c.typed, c.start, 0, 20, begins(c.typed)), c.expected) << c.name;
    }
    // On screen, rows whose number begins with a letter typed: none; with "1": rows 10 to 19.
    EXPECT_EQ(model.typedRow("1x", 0, 0, 20, begins("1x")), -1);

    // With a filter, shown rows are counted, and a hidden row is found by nobody.
    model.showRows({9, 249, 599});
    EXPECT_EQ(model.typedRow("250", 0, 0, 2, begins("250")), 1);
    EXPECT_EQ(model.typedRow("251", 0, 0, 2, begins("251")), 2) << "hidden: the next shown";
    EXPECT_EQ(model.typedRow("601", 0, 0, 2, begins("601")), -1);
    EXPECT_EQ(model.typedRow("al", 1, 0, 2, begins("al")), 0);
    EXPECT_EQ(model.typedRow("42n", 0, 0, 2, begins("42n")), 2);
}

TEST_F(LogListModelTest, AFilterShowsSomeRowsAndEditsReachTheirOwnRow) {
    model.showRows({1, 3});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.tableRow(1), 3);
    EXPECT_EQ(model.shownRow(3), 1);
    EXPECT_EQ(model.shownRow(2), -1);
    EXPECT_EQ(model.text(0, 0), "2");
    EXPECT_EQ(model.copyText(1, false, "\n"), "4\t\t\t\n");
    model.setRowCaption(1, "last");
    EXPECT_EQ(model.table().rowCaption(3), "last");
    model.showAllRows();
    EXPECT_TRUE(model.showsAllRows());
    EXPECT_EQ(model.text(3, 0), "last");
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"begin reset", "end reset", "row 1",
                                                        "begin reset", "end reset"}));
}

TEST_F(LogListModelTest, TellsTheViewOfColumnsThenRowsATableGained) {
    const int rows = model.table().rowCount();
    const int columns = model.table().columnCount();
    model.table().startRow();
    model.table().addField(0x33, Bytes{1});
    model.table().startRow();
    model.tableGrew(rows, columns);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"begin columns 4-4", "end columns",
                                                        "begin rows 4-5", "end rows"}));
    recorder.heard.clear();
    model.tableGrew(model.table().rowCount(), model.table().columnCount());
    EXPECT_TRUE(recorder.heard.empty());
}

TEST(LogListModel, AFilterJudgesRowsThatComeLaterOnAllTheirFieldsAndTheGrowingRowAgain) {
    // While following: rows come with a column the table did not have when the filter was
    // made, and the last row gains a field after it was first judged.
    struct Case {
        const char* name;
        bool invert;
        std::vector<std::string> shownBeforeTheLastField;
        std::vector<std::string> shownAfter;
        const char* condition = nullptr; ///< instead of the text
    };
    const Case cases[] = {
        // Row 3 holds the text in the new column; row 4, hidden, gains it and shows.
        {"the rows that hold the text", false, {"2", "3"}, {"2", "3", "4"}},
        // Row 4, shown, gains the text: a shown row stays where the user sees it.
        {"the rows that do not", true, {"1", "4"}, {"1", "4"}},
        // A condition on the values, judged on the rows as they come.
        {"a condition",
         false,
         {"2", "4"},
         {"2", "4"},
         "Note = \"valve 42\" or Note = pump and row = 4"},
        {"a condition's other rows",
         true,
         {"1", "3"},
         {"1", "3"},
         "Note = \"valve 42\" or row = 4 and Note = pump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogListModel model;
        LogTable& table = model.table();
        table.addDefinitionColumns({"Note (s01)"});
        table.startRow();
        table.addField(0x01, chars("pump"));
        table.startRow();
        table.addField(0x01, chars("valve 42"));
        if (c.condition != nullptr) {
            FilterSettings settings;
            settings.invert = c.invert;
            const BoundCondition bound = conditionTest(table, c.condition, false);
            ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const RowTest>>(bound));
            settings.condition = std::get<std::shared_ptr<const RowTest>>(bound);
            ASSERT_TRUE(model.filter(settings));
        } else {
            ASSERT_TRUE(model.filter({"42", false, -1}, c.invert));
        }
        const auto shown = [&] {
            std::vector<std::string> rows;
            for (int row = 0; row < model.rowCount(); ++row)
                rows.push_back(model.text(row, 0));
            return rows;
        };
        table.startRow();
        table.addField(0x05, Bytes{42}); // a column of its own, shown as the number 42
        table.startRow();
        table.addField(0x01, chars("pump"));
        model.tableGrew(2, 2);
        EXPECT_EQ(shown(), c.shownBeforeTheLastField);
        table.addField(0x05, Bytes{42});
        model.tableGrew(4, 3, true);
        EXPECT_EQ(shown(), c.shownAfter);
    }
}

TEST(RowFilter, AFilterMadeBeforeAColumnAppearedJudgesItsFieldsTooAndInvertsTheVerdict) {
    LogTable table;
    table.addDefinitionColumns({"Note (s01)"});
    table.startRow();
    table.addField(0x01, chars("pump"));
    const RowFilter holds(table, {RowQuery{"42", false, -1}, false, nullptr});
    const RowFilter lacks(table, {RowQuery{"42", false, -1}, true, nullptr});
    const RowFilter none(table, {});
    table.startRow();
    table.addField(0x05, Bytes{42}); // a new column, "(n05)", shown as the number 42
    EXPECT_EQ(table.columnCount(), 3);
    for (const auto& [row, passes] : {std::pair{0, false}, std::pair{1, true}}) {
        EXPECT_EQ(holds.passes(row), passes) << "row " << row;
        EXPECT_EQ(lacks.passes(row), !passes) << "row " << row;
        EXPECT_TRUE(none.passes(row)) << "a filter without tests keeps every row";
    }
}

TEST(LogListModel, ATypedCaptionShowsAsTyped) {
    LogListModel model;
    model.table().startRow();
    // What every system's code page holds; elsewhere any text at all.
    std::vector<std::string> typed = {"", "Row one", "caf\xC3\xA9 \xE2\x82\xAC"};
#ifndef _WIN32
    typed.push_back("\xC2\x81 and \xF0\x9F\x94\xA5");
#endif
    for (const std::string& text : typed) {
        model.setRowCaption(0, text);
        EXPECT_EQ(model.text(0, 0), text.empty() ? "" : text);
    }
}

TEST(LogListModel, RefusesMoreRowsThanTheViewCanShow) {
    LogListModel model;
    model.setMaxRows(2);
    model.table().startRow();
    model.table().startRow();
    EXPECT_THROW(model.table().startRow(), std::length_error);
}

/// How a locale groups the digits of a number: "2,338,331" or "2.338.331".
struct DigitGrouping {
    std::string separator;
    int size;
};

/// `number` written as a locale with `grouping` writes it.
std::string groupedNumber(long long number, const DigitGrouping& grouping) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        if (at > 0 && (digits.size() - at) % static_cast<std::size_t>(grouping.size) == 0)
            grouped += grouping.separator;
        grouped += digits[at];
    }
    return grouped;
}

TEST(WindowCaption, IsTheTitleWithASuffixPerSpecialStateInAFixedOrder) {
    const std::string title = "Tessaro's QM4100 Log Viewer";
    const DigitGrouping comma{",", 3};
    const DigitGrouping dot{".", 3};
    const DigitGrouping none{"", 3};
    TableState stopped;
    stopped.stopped = TableState::Stopped{41, 2'338'331};
    TableState filtered;
    filtered.filter = TableState::Filter{"VALVE-B", 12'345, 4'777'958, "", false};
    TableState all = stopped;
    all.filter = filtered.filter;
    all.following = true;
    TableState following;
    following.following = true;
    TableState longFilter;
    longFilter.filter =
        TableState::Filter{"a filter text of more than thirty-two characters", 0, 1000, "", false};
    TableState exactFilter;
    exactFilter.filter = TableState::Filter{std::string(31, 'x') + "\xC3\xA9", 1, 1, "", false};
    TableState inverted;
    inverted.filter = TableState::Filter{"pressure", 8, 12, "", true};
    TableState oneColumn;
    oneColumn.filter = TableState::Filter{"pressure", 8, 12, "Sensor (s01)", false};
    TableState invertedOneColumn;
    invertedOneColumn.filter = TableState::Filter{"pressure", 8, 12, "Sensor (s01)", true};
    TableState longColumn;
    longColumn.filter =
        TableState::Filter{"x", 1, 2, "a column caption of more than thirty-two characters", true};
    TableState longUtf8Filter;
    longUtf8Filter.filter =
        TableState::Filter{std::string(31, 'x') + "\xC3\xA9\xC3\xA9", 1, 1, "", false};
    struct Case {
        const char* name;
        TableState state;
        DigitGrouping grouping;
        std::string caption;
    };
    const Case cases[] = {
        {"nothing special", {}, comma, title},
        {"a stopped load", stopped, comma, title + " [stopped at 41 %: 2,338,331 rows]"},
        {"another locale's grouping", stopped, dot, title + " [stopped at 41 %: 2.338.331 rows]"},
        {"no grouping", stopped, none, title + " [stopped at 41 %: 2338331 rows]"},
        {"a filter", filtered, comma, title + " [VALVE-B: 12,345 of 4,777,958 rows]"},
        {"following", following, comma, title + " [following]"},
        {"all of them", all, comma,
         title + " [stopped at 41 %: 2,338,331 rows] [VALVE-B: 12,345 of 4,777,958 rows]"
                 " [following]"},
        {"a long filter text", longFilter, comma,
         title + " [a filter text of more than thir\xE2\x80\xA6: 0 of 1,000 rows]"},
        {"a filter text of exactly the most characters", exactFilter, comma,
         title + " [" + std::string(31, 'x') + "\xC3\xA9: 1 of 1 rows]"},
        {"an inverted filter", inverted, comma, title + " [not pressure: 8 of 12 rows]"},
        {"a filter on one column", oneColumn, comma,
         title + " [pressure in Sensor (s01): 8 of 12 rows]"},
        {"an inverted filter on one column", invertedOneColumn, comma,
         title + " [not pressure in Sensor (s01): 8 of 12 rows]"},
        {"a long column caption", longColumn, comma,
         title + " [not x in a column caption of more than t\xE2\x80\xA6: 1 of 2 rows]"},
        {"cut between characters, not bytes", longUtf8Filter, comma,
         title + " [" + std::string(31, 'x') + "\xE2\x80\xA6: 1 of 1 rows]"},
    };
    for (const Case& c : cases) {
        const auto number = [&](long long n) { return groupedNumber(n, c.grouping); };
        EXPECT_EQ(windowCaption(title, c.state, number), c.caption) << c.name;
    }
    EXPECT_EQ(groupedNumber(999, comma), "999");
    EXPECT_EQ(groupedNumber(1000, comma), "1,000");
    EXPECT_EQ(groupedNumber(0, comma), "0");
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

TEST(CaseFolding, FoldsSimplyTheSameInEveryLocaleAndKeepsAccents) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"VALVE-B", "valve-b"},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},               // Été: É to é
        {"\xC3\x9F", "\xC3\x9F"},                                 // ß stays: no simple folding
        {"\xE1\xBA\x9E", "\xC3\x9F"},                             // ẞ to ß
        {"\xE2\x84\xAA", "k"},                                    // the Kelvin sign to k
        {"\xC4\xB0", "\xC4\xB0"},                                 // İ: only a full folding
        {"I", "i"},                                               // no Turkish dotless i
        {"\xCE\xA3\xCE\xA9", "\xCF\x83\xCF\x89"},                 // ΣΩ to σω
        {"\xD0\x96", "\xD0\xB6"},                                 // Ж to ж
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                 // 𐐀 (four bytes) to 𐐨
        {"\xC4\x80\xC4\x81\xC4\x82", "\xC4\x81\xC4\x81\xC4\x83"}, // every other code point
        {"a\xFF"
         "b",
         "a\xFF"
         "b"}, // no UTF-8: kept
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foldCase(c.text), c.folded) << c.text;
}

/// Rows as a log makes them: text, number and hex columns, bytes that are no UTF-8, an edited
/// caption.
class FindTest : public testing::Test {
protected:
    FindTest() {
        LogTable& table = model.table();
        table.addDefinitionColumns({"Sensor (s01)", "Value 02)", "Note (s03)"});
        const auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
        table.startRow(); // row 1
        table.addField(0x01, text("VALVE-A"));
        table.addField(0x02, Bytes{0xFF, 0xFF, 0xFF, 0xFF});
        table.startRow(); // row 2
        table.addField(0x01, text("VALVE-B"));
        table.addField(0x03, text("\xC9t\xE9 error")); // Windows-1252: Été
        table.startRow();                              // row 3
        table.addField(0x01, text("pump"));
        table.addField(0x02, Bytes{0x07});
        table.addField(0x03, text("ab"));
        table.startRow(); // row 4
        table.addField(0x01, text("valve-b"));
        table.addField(0x03, text("\x80 5"));
        model.setRowCaption(2, "Pump check");
    }

    [[nodiscard]] std::vector<int> rowsFor(const RowQuery& query) const {
        std::vector<int> rows;
        const RowMatcher matcher(model.table(), query);
        for (int row = 0; row < model.table().rowCount(); ++row) {
            if (matcher.matches(row)) rows.push_back(row + 1);
        }
        return rows;
    }

    LogListModel model;
};

TEST_F(FindTest, FindsTheTextInShownCellsAndEditedCaptions) {
    struct Case {
        const char* name;
        const char* text;
        bool matchCase;
        int column;
        std::vector<int> rows; // by their own numbers
    };
    const Case cases[] = {
        {"without case", "valve-b", false, -1, {2, 4}},
        {"with case", "VALVE-B", true, -1, {2}},
        {"an accent folds with its case", "\xC3\xA9t\xC3\xA9", false, -1, {2}},
        {"an accent never goes", "ete", false, -1, {}},
        {"a byte shown through the Western code page", "\xE2\x82\xAC 5", false, -1, {4}},
        {"a number as shown", "-1", false, -1, {1}},
        {"a text never spans two cells", "pump7", false, -1, {}},
        {"an edited caption", "check", false, -1, {3}},
        {"an unedited row number is no text", "4", false, -1, {}},
        {"one column only", "pump", false, 1, {3}},
        {"one column: the caption column", "pump", false, 0, {3}},
        {"one column that has it nowhere", "valve", false, 3, {}},
        {"an empty text finds nothing", "", false, -1, {}},
        {"a column past the last", "pump", false, 9, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsFor({c.text, c.matchCase, c.column}), c.rows) << c.name;
    EXPECT_EQ(RowMatcher(model.table(), {"ab", false, -1}).matchingColumn(2), 3);
    EXPECT_EQ(RowMatcher(model.table(), {"pump", false, -1}).matchingColumn(2), 0);
}

TEST_F(FindTest, FindGoesOnFromTheSelectedRowAndRoundTheEndOnce) {
    const RowQuery valve{"valve", false, -1};
    struct Case {
        const char* name;
        int from;
        bool down;
        int row;
        int column;
        bool wrapped;
    };
    const Case cases[] = {
        {"nothing selected: the first row", -1, true, 0, 1, false},
        {"after the selected row", 0, true, 1, 1, false},
        {"the last row", 2, true, 3, 1, false},
        {"round the end", 3, true, 0, 1, true},
        {"up", 3, false, 1, 1, false},
        {"up round the start", 0, false, 3, 1, true},
        {"up with nothing selected: the last row", -1, false, 3, 1, false},
    };
    for (const Case& c : cases) {
        const auto found = model.find(valve, c.from, c.down);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->row, c.row) << c.name;
        EXPECT_EQ(found->column, c.column) << c.name;
        EXPECT_EQ(found->wrapped, c.wrapped) << c.name;
    }
    // The start row alone holds it: found after going round.
    const auto self = model.find({"pump check", false, -1}, 2, true);
    ASSERT_TRUE(self);
    EXPECT_EQ(self->row, 2);
    EXPECT_TRUE(self->wrapped);
    EXPECT_FALSE(model.find({"nowhere", false, -1}, 0, true));
}

TEST(FindOnManyRows, AsksNowAndThenWhetherToGoOnWithTheShareLookedAtAndStopsWhenTold) {
    LogListModel model;
    LogTable& table = model.table();
    table.addDefinitionColumns({"Sensor (s01)"});
    constexpr int kRows = 20'000;
    const Bytes hay = chars("hay");
    const Bytes needle = chars("needle");
    for (int row = 0; row < kRows; ++row) {
        table.startRow();
        table.addField(0x01, row == kRows - 1 ? needle : hay);
    }
    std::vector<double> shares;
    const auto goOn = [&](double share) {
        shares.push_back(share);
        return false;
    };
    const auto found = model.find({"needle", false, -1}, -1, true, goOn);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->row, kRows - 1);
    ASSERT_GE(shares.size(), 4u) << "asked every few thousand rows";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_LT(shares.back(), 1.0);

    // Told to stop at its second question, the search ends with nothing found, though the
    // text is there.
    int asked = 0;
    EXPECT_FALSE(model.find({"needle", false, -1}, -1, true, [&](double) { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
    // A filter told to stop leaves every row shown; one that goes on keeps the one row.
    asked = 0;
    EXPECT_FALSE(model.filter({"needle", false, -1}, false, [&](double) { return ++asked == 3; }));
    EXPECT_TRUE(model.showsAllRows());
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_TRUE(model.filter({"needle", false, -1}, false, [](double) { return false; }));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.text(0, 0), std::to_string(kRows));
}

TEST(FitOnManyRows, AsksNowAndThenWhetherToGoOnWithTheShareLookedAtAndGivesNoWidthWhenStopped) {
    LogListModel model;
    LogTable& table = model.table();
    table.addDefinitionColumns({"(s01)"});
    constexpr int kRows = 20'000;
    // The widest text last, so that a fit which stopped early could not have found it.
    for (int row = 0; row < kRows; ++row) {
        table.startRow();
        table.addField(0x01, chars(row == kRows - 1 ? "WWWWW" : "iiiii"));
    }
    struct Case {
        const char* name;
        std::vector<int> shown; // empty: every row
    };
    std::vector<int> everyOther;
    for (int row = 1; row < kRows; row += 2)
        everyOther.push_back(row);
    const Case cases[] = {{"every row", {}}, {"rows a filter shows", everyOther}};
    for (const Case& c : cases) {
        if (c.shown.empty())
            model.showAllRows();
        else
            model.showRows(c.shown);
        const ProportionalMeasure measure;
        std::vector<double> shares;
        const auto width = model.fittingWidth(1, measure, [&](double share) {
            shares.push_back(share);
            return false;
        });
        EXPECT_EQ(width.value_or(-1), 6 + 100) << c.name;
        ASSERT_GE(shares.size(), 2u) << c.name << ": asked every few thousand rows";
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end())) << c.name;
        EXPECT_GT(shares.front(), 0.0) << c.name;
        EXPECT_LT(shares.back(), 1.0) << c.name;

        int asked = 0;
        EXPECT_FALSE(model.fittingWidth(1, measure, [&](double) { return ++asked == 2; }))
            << c.name;
        EXPECT_EQ(asked, 2) << c.name << ": not asked again once told to stop";
    }
}

TEST_F(FindTest, AFilterShowsTheMatchingRowsOrTheOthersAndFindSeesOnlyThose) {
    EXPECT_TRUE(model.filter({"valve", false, -1}, false));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.text(2, 0), "4");
    EXPECT_TRUE(model.filter({"valve", false, -1}, true));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.text(0, 0), "Pump check");
    const auto found = model.find({"valve", false, -1}, -1, true);
    EXPECT_FALSE(found) << "a hidden row is not found";
    EXPECT_EQ(model.goTo(3).kind, LogListModel::GoTo::Shown);
    EXPECT_EQ(model.goTo(3).row, 0);
    EXPECT_EQ(model.goTo(1).kind, LogListModel::GoTo::Hidden);
    EXPECT_EQ(model.goTo(0).kind, LogListModel::GoTo::OutOfRange);
    EXPECT_EQ(model.goTo(5).kind, LogListModel::GoTo::OutOfRange);
    // Given up, the filter leaves what was shown.
    EXPECT_FALSE(model.filter({"pump", false, -1}, false, [](double) { return true; }));
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(FindWindowPlace, LeavesTheFoundRowInSightMovingTheLeastWithinTheScreen) {
    const ScreenRect screen{0, 0, 1280, 1000};
    const ScreenRect window{400, 300, 800, 450}; // 400 by 150
    struct Case {
        const char* name;
        ScreenRect keep;
        ScreenRect workArea;
        ScreenRect placed;
    };
    const Case cases[] = {
        {"a row it does not cover", {0, 500, 1280, 520}, screen, window},
        {"a row it does not cover, touching it", {0, 450, 1280, 470}, screen, window},
        {"a row near its top: below it", {0, 310, 1280, 330}, screen, {400, 330, 800, 480}},
        {"a row near its bottom: above it", {0, 420, 1280, 440}, screen, {400, 270, 800, 420}},
        {"no room above: below, though further",
         {0, 420, 1280, 440},
         {0, 280, 1280, 1000},
         {400, 440, 800, 590}},
        {"no room below: above, though further",
         {0, 310, 1280, 330},
         {0, 0, 1280, 450},
         {400, 160, 800, 310}},
        {"room on neither side: the larger, on the screen",
         {0, 100, 1280, 400},
         {0, 0, 1280, 480},
         {400, 0, 800, 150}},
        {"a window partly off the screen comes back on it",
         {0, 310, 1280, 330},
         {0, 0, 700, 1000},
         {300, 330, 700, 480}},
    };
    for (const Case& c : cases) {
        const ScreenRect placed = placedClearOf(window, c.keep, c.workArea);
        EXPECT_EQ(placed, c.placed) << c.name << ": " << placed.left << "," << placed.top;
    }
}

} // namespace
} // namespace quillet
