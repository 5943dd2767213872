// The list's rules, written once for both windows, checked against the model alone.
#include "log_view/log_list_model.h"
#include "log_view/window_caption.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(model.typedRow("251", 0, 0, 2, begins("251")), -1);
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

TEST(WindowCaption, IsTheTitleWithASuffixPerSpecialStateInAFixedOrder) {
    const std::string title = "Tessaro's QM4100 Log Viewer";
    const DigitGrouping comma;
    const DigitGrouping dot{".", 3};
    const DigitGrouping none{"", 3};
    TableState stopped;
    stopped.stopped = TableState::Stopped{41, 2'338'331};
    TableState filtered;
    filtered.filter = TableState::Filter{"VALVE-B", 12'345, 4'777'958};
    TableState all = stopped;
    all.filter = filtered.filter;
    all.following = true;
    TableState following;
    following.following = true;
    TableState longFilter;
    longFilter.filter =
        TableState::Filter{"a filter text of more than thirty-two characters", 0, 1000};
    TableState exactFilter;
    exactFilter.filter = TableState::Filter{std::string(31, 'x') + "\xC3\xA9", 1, 1};
    TableState longUtf8Filter;
    longUtf8Filter.filter = TableState::Filter{std::string(31, 'x') + "\xC3\xA9\xC3\xA9", 1, 1};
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
