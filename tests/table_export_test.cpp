#include "export/table_export.h"
#include "table/log_table.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace quillet::test {
namespace {

using nlohmann::ordered_json;

void putText(LogTable& table, std::uint8_t tag, std::string_view text) {
    table.addField(tag, Bytes(text.begin(), text.end()));
}

/// A table whose texts need every kind of CSV quoting, and bytes beyond ASCII.
LogTable awkwardTable() {
    LogTable table;
    table.addDefinitionColumns({"Name (s01)", "Note, \"quoted\" (s02)"});
    table.startRow();
    putText(table, 0x01, "plain");
    putText(table, 0x02, "a,b");
    table.startRow();
    putText(table, 0x01, "say \"x\"");
    putText(table, 0x02, "two\r\nlines");
    table.startRow();
    putText(table, 0x01, "cr\ronly");
    putText(table, 0x02, "lf\nonly");
    putText(table, 0x03, "\x07");
    table.startRow();
    table.setRowCaption(3, "x,y");
    table.startRow();
    putText(table, 0x01, " lead space");
    putText(table, 0x02, "\xE9t\xE9\x80\xFF");
    return table;
}

TEST(CsvExport, QuotesWhereNeededAndEndsLinesWithCrLf) {
    std::ostringstream out;
    writeCsv(awkwardTable(), out);
    EXPECT_EQ(out.str(), "#,Name (s01),\"Note, \"\"quoted\"\" (s02)\",(n03)\r\n"
                         "1,plain,\"a,b\",\r\n"
                         "2,\"say \"\"x\"\"\",\"two\r\nlines\",\r\n"
                         "3,\"cr\ronly\",\"lf\nonly\",7\r\n"
                         "\"x,y\",,,\r\n"
                         "5, lead space,\xE9t\xE9\x80\xFF,\r\n");
}

TEST(CsvExport, WritesEveryRenderingAsTheListShowsIt) {
    LogTable table;
    table.addDefinitionColumns(
        {"When (t01)", "Day (x02)", "Byte (n03)", "Count (n04)", "Raw (n05)"});
    table.startRow();
    table.addField(0x01,
                   Bytes{0xD4, 0x07, 0x0A, 0x00, 0x11, 0x00, 0x09, 0x00, 0x05, 0x00, 0x2A, 0x00});
    table.addField(0x02, Bytes{'1', '0', '/', '1', '7', '/', '0', '4'});
    table.addField(0x03, Bytes{0xFF});
    table.addField(0x04, Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    table.addField(0x05, Bytes{0x01, 0xAB});
    std::ostringstream out;
    writeCsv(table, out);
    // A date and time holds a comma, so it is quoted like any text that holds one.
    EXPECT_EQ(out.str(), "#,When (t01),Day (x02),Byte (n03),Count (n04),Raw (n05)\r\n"
                         "1,\"17.10.2004, 9:05:42\",17.10.2004,255,-1,01 AB \r\n");
}

/// Everything written to it, kept.
class StringSink final : public ByteSink {
public:
    void write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

// Room asked for is room given, whatever the buffer's capacity: what does not fit goes to the
// sink first, and room larger than the whole buffer is made.
TEST(OutputBuffer, HandsOutAllTheRoomAskedForAtAnyCapacity) {
    for (const std::size_t capacity : {std::size_t{1}, std::size_t{16}, std::size_t{1024}}) {
        SCOPED_TRACE(capacity);
        StringSink sink;
        OutputBuffer out(sink, capacity);
        std::string expected;
        out.append("head");
        expected += "head";
        for (const std::size_t size : {std::size_t{3}, capacity, capacity + 1, std::size_t{5000}}) {
            char* p = out.room(size);
            std::memset(p, 'a' + static_cast<int>(size % 26), size);
            out.commit(p + size);
            expected.append(size, static_cast<char>('a' + static_cast<int>(size % 26)));
            out.put('|');
            expected += '|';
        }
        out.flush();
        EXPECT_EQ(sink.text, expected);
    }
}

// A row's cells are written in as many pieces as the buffer needs: a small buffer holds the
// room of a few cells at once, a tiny one less than one cell or caption, and the output does
// not change.
TEST(TableExport, WritesTheSameThroughABufferOfAnyCapacity) {
    LogTable table;
    for (const char* tag : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "0A", "0B", "0C"})
        table.appendColumn(std::string("Text (s") + tag + ")");
    // A caption and cells whose written text is larger than a small buffer: every byte quoted
    // or escaped.
    table.appendColumn(std::string(1500, '"') + std::string(1500, '\x01') + " (s0D)");
    for (int tag = 1; tag <= 12; ++tag) {
        table.startRow();
        for (int field = 1; field <= 12; ++field) {
            const std::string text(static_cast<std::size_t>(field * tag % 40 + 1),
                                   static_cast<char>(field == tag ? ',' : 'a' + tag));
            putText(table, static_cast<std::uint8_t>(field), text);
        }
        putText(table, 0x0D, std::string(255, tag % 2 == 0 ? '"' : '\x02'));
    }
    const std::string message(3000, '\x03');
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "JSON" : "CSV");
        const auto write = [&](std::size_t capacity) {
            std::ostringstream text;
            StreamSink sink(text);
            OutputBuffer out(sink, capacity);
            if (json)
                writeJson(table, LoadOutcome::Filled, message, out);
            else
                writeCsv(table, out);
            out.flush();
            return text.str();
        };
        const std::string whole = write(OutputBuffer::kDefaultCapacity);
        EXPECT_NE(whole.find("\",,\""), std::string::npos) << whole;
        for (const std::size_t capacity : {1, 64, 1024, 8192, 16384})
            EXPECT_EQ(write(capacity), whole) << "capacity " << capacity;
    }
}

TEST(TableExport, NumbersRowsAcrossEveryNewDigitAndPastEditedCaptions) {
    LogTable table;
    for (int row = 0; row < 1001; ++row)
        table.startRow();
    table.setRowCaption(99, "edited");
    std::string csv = "#\r\n";
    std::string json = "[";
    for (int row = 0; row < 1001; ++row) {
        const std::string caption = row == 99 ? "edited" : std::to_string(row + 1);
        csv += caption + "\r\n";
        json += std::string(row > 0 ? ", " : "") + "[\"" + caption + "\"]";
    }
    std::ostringstream csvOut;
    writeCsv(table, csvOut);
    EXPECT_EQ(csvOut.str(), csv);
    std::ostringstream jsonOut;
    writeJson(table, LoadOutcome::Filled, "", jsonOut);
    EXPECT_EQ(ordered_json::parse(jsonOut.str())["rows"], ordered_json::parse(json + "]"));
}

TEST(CsvExport, WritesTheCaptionLineAloneForATableWithoutRows) {
    std::ostringstream out;
    writeCsv(LogTable(), out);
    EXPECT_EQ(out.str(), "#\r\n");
}

/// The bytes of a JSON string written with one code point per byte.
std::string latin1(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
        } else {
            EXPECT_TRUE(lead == 0xC2 || lead == 0xC3) << "code point beyond U+00FF";
            bytes += static_cast<char>(((lead & 0x03) << 6) | (utf8[++i] & 0x3F));
        }
    }
    return bytes;
}

/// A CSV cell as RFC 4180 writes a text.
std::string csvCellOf(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Texts are looked at sixteen bytes at a time: a byte that needs quoting or escaping is found
// wherever it lies, in a text of any length, and bytes after a text's end (its zero byte, the
// next field) are not taken for its own.
TEST(TableExport, FindsWhatNeedsQuotingOrEscapingAnywhereInAText) {
    const std::size_t lengths[] = {1, 2, 15, 16, 17, 31, 32, 33, 255};
    const char specials[] = {',', '"', '\r', '\n', '\\', '\x01', '\t', '\0', ' ', '#', '-', 'x'};
    LogTable table;
    table.addDefinitionColumns({"Text (s01)", "Next (s02)"});
    std::vector<std::string> texts;
    // Rounds enough to fill the table's first block, so that texts end near a block's end too.
    for (int round = 0; round < 5; ++round) {
        for (const std::size_t length : lengths) {
            for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
                for (const char special : specials) {
                    std::string field(length, 'a');
                    field[at] = special;
                    table.startRow();
                    putText(table, 0x01, field);
                    // The next field's bytes lie right after the text's in the table.
                    putText(table, 0x02, ",\"\n\\");
                    texts.push_back(field.substr(0, field.find('\0')));
                }
            }
        }
    }
    // A zero byte ends a text whatever lies before or after it.
    using namespace std::string_literals;
    for (const std::string& field :
         {"ab\0\",\\\n"s, "a,b\0c\""s, std::string(20, 'a') + "\0\x01,"s, "\"\0"s}) {
        table.startRow();
        putText(table, 0x01, field);
        putText(table, 0x02, ",\"\n\\");
        texts.push_back(field.substr(0, field.find('\0')));
    }
    std::ostringstream csv;
    writeCsv(table, csv);
    std::string expected = "#,Text (s01),Next (s02)\r\n";
    for (std::size_t row = 0; row < texts.size(); ++row)
        expected += std::to_string(row + 1) + "," + csvCellOf(texts[row]) + ",\",\"\"\n\\\"\r\n";
    EXPECT_EQ(csv.str(), expected);

    std::ostringstream json;
    writeJson(table, LoadOutcome::Filled, "", json);
    const auto rows = ordered_json::parse(json.str())["rows"];
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t row = 0; row < texts.size(); ++row) {
        EXPECT_EQ(rows[row][1], texts[row]) << "row " << row + 1;
        EXPECT_EQ(rows[row][2], ",\"\n\\");
    }
}

// A date stored as characters is written from its words when nothing in it needs a closer
// look, and as any text otherwise: a special byte at each of its places, a zero byte that ends
// it early, and fields shorter or longer than eight bytes.
TEST(TableExport, WritesADateStoredAsCharactersAsItsTextIsShown) {
    std::vector<std::string> fields = {"10/17/04", "10/17/64", "10/1", "1", "10/17/04 and more"};
    for (std::size_t at = 0; at < 8; ++at) {
        for (const char special : {',', '"', '\0', '\n', '\\', '\x01', '\xE9', ' '}) {
            std::string field = "10/17/04";
            field[at] = special;
            fields.push_back(field);
        }
    }
    LogTable table;
    table.addDefinitionColumns({"Day (x01)", "Next (s02)"});
    for (const std::string& field : fields) {
        table.startRow();
        putText(table, 0x01, field);
        putText(table, 0x02, ",\"");
    }
    std::ostringstream csv;
    writeCsv(table, csv, TextEncoding::Bytes);
    std::string expected = "#,Day (x01),Next (s02)\r\n";
    for (std::size_t row = 0; row < fields.size(); ++row) {
        const std::string text =
            formatField(Rendering::DateChars, Bytes(fields[row].begin(), fields[row].end()));
        expected += std::to_string(row + 1) + "," + csvCellOf(text) + ",\",\"\"\"\r\n";
    }
    EXPECT_EQ(csv.str(), expected);

    std::ostringstream json;
    writeJson(table, LoadOutcome::Filled, "", json, TextEncoding::Bytes);
    const auto rows = ordered_json::parse(json.str())["rows"];
    ASSERT_EQ(rows.size(), fields.size());
    for (std::size_t row = 0; row < fields.size(); ++row) {
        SCOPED_TRACE(testing::Message() << "field " << testing::PrintToString(fields[row]));
        EXPECT_EQ(latin1(rows[row][1].get<std::string>()),
                  formatField(Rendering::DateChars, Bytes(fields[row].begin(), fields[row].end())));
        EXPECT_EQ(rows[row][2], ",\"");
    }
}

TEST(JsonExport, WritesOutcomeMessageColumnsAndRows) {
    std::ostringstream out;
    writeJson(awkwardTable(), LoadOutcome::Corrupted, ".DEF or .LOG corrupted", out);
    const auto json = ordered_json::parse(out.str());
    ASSERT_TRUE(json.is_object());
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"outcome", "message", "columns", "rows"}));
    EXPECT_EQ(json["outcome"], "corrupted");
    EXPECT_EQ(json["message"], ".DEF or .LOG corrupted");
    const auto columns = ordered_json::parse(R"j([{"caption": "#", "width": 50},
        {"caption": "Name (s01)", "width": 88}, {"caption": "Note, \"quoted\" (s02)", "width": 160},
        {"caption": "(n03)", "width": 50}])j");
    EXPECT_EQ(json["columns"], columns);
    // Each byte of a text is the character of the same code.
    const auto rows = ordered_json::parse(R"j([["1", "plain", "a,b", ""],
        ["2", "say \"x\"", "two\r\nlines", ""],
        ["3", "cr\ronly", "lf\nonly", "7"],
        ["x,y", "", "", ""],
        ["5", " lead space", "\u00e9t\u00e9\u0080\u00ff", ""]])j");
    EXPECT_EQ(json["rows"], rows);
}

TEST(JsonExport, NamesEveryOutcome) {
    struct Case {
        LoadOutcome outcome;
        const char* name;
    };
    const Case cases[] = {
        {LoadOutcome::Filled, "filled"},       {LoadOutcome::NoDefinition, "no definition"},
        {LoadOutcome::NoLog, "no log"},        {LoadOutcome::WrongVersion, "wrong version"},
        {LoadOutcome::Corrupted, "corrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcomeName(c.outcome), c.name);
        std::ostringstream out;
        writeJson(LogTable(), c.outcome, "", out);
        const auto expected = ordered_json::parse(
            std::string(R"j({"outcome": ")j") + c.name +
            R"j(", "message": "", "columns": [{"caption": "#", "width": 50}], "rows": []})j");
        EXPECT_EQ(ordered_json::parse(out.str()), expected);
    }
}

TEST(JsonExport, KeepsEveryByteOfACaptionOrCell) {
    std::string all;
    for (int code = 1; code < 256; ++code)
        all += static_cast<char>(code);
    LogTable table;
    table.addDefinitionColumns({all.substr(0, 200) + " (s01)"});
    table.startRow();
    putText(table, 0x01, all.substr(0, 255));
    std::ostringstream out;
    writeJson(table, LoadOutcome::Filled, "", out);
    const auto json = ordered_json::parse(out.str());
    EXPECT_EQ(latin1(json["columns"][1]["caption"].get<std::string>()),
              all.substr(0, 200) + " (s01)");
    EXPECT_EQ(latin1(json["rows"][0][1].get<std::string>()), all.substr(0, 255));
}

} // namespace
} // namespace quillet::test
