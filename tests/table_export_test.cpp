#include "export/table_export.h"
#include "table/log_table.h"
#include "test_support.h"
#include "text/shown_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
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

/// A text as a JSON string: each byte the character of the same code, or, where `utf8`, the
/// text's UTF-8 as it is.
std::string jsonStringOf(std::string_view text, bool utf8) {
    std::string out = "\"";
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const char* named = c == '"'    ? "\\\""
                            : c == '\\' ? "\\\\"
                            : c == '\b' ? "\\b"
                            : c == '\f' ? "\\f"
                            : c == '\n' ? "\\n"
                            : c == '\r' ? "\\r"
                            : c == '\t' ? "\\t"
                                        : nullptr;
        if (named != nullptr) {
            out += named;
        } else if (code < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", code);
            out += escape;
        } else if (code < 0x80 || utf8) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out + "\"";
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

/// A table to export and the texts it must come out as: the captions (with "#"), then each
/// row's caption and cells, as the list shows them byte for byte.
struct ExportCase {
    std::string name;
    LogTable table;
    std::vector<std::vector<std::string>> lines;
};

/// What a case's texts must be written as, in either format and encoding: the rules of each
/// format written plainly, one text at a time.
/// The ways a table is written: whole, or a row at a time as RowStream writes it.
enum class Written { Csv, Json, JsonLines, CsvByRow };

std::string expectedExport(const ExportCase& c, Written format, TextEncoding encoding) {
    const auto encoded = [&](const std::string& bytes) {
        return encoding == TextEncoding::Shown ? shownText(bytes) : bytes;
    };
    const bool utf8 = encoding == TextEncoding::Shown;
    std::string out;
    if (format == Written::JsonLines) {
        out = "{\"columns\": [";
        for (std::size_t column = 0; column < c.lines[0].size(); ++column)
            out += (column > 0 ? ", " : "") + jsonStringOf(encoded(c.lines[0][column]), utf8);
        out += "]}\n";
        for (std::size_t row = 1; row < c.lines.size(); ++row) {
            out += "{\"row\": " + std::to_string(row) +
                   ", \"caption\": " + jsonStringOf(encoded(c.lines[row][0]), utf8) +
                   ", \"cells\": [";
            for (std::size_t cell = 1; cell < c.lines[row].size(); ++cell)
                out += (cell > 1 ? ", " : "") + jsonStringOf(encoded(c.lines[row][cell]), utf8);
            out += "]}\n";
        }
        return out +
               "{\"outcome\": \"filled\", \"message\": " + jsonStringOf(encoded(c.name), utf8) +
               "}\n";
    }
    if (format != Written::Json) {
        for (const auto& line : c.lines) {
            for (std::size_t cell = 0; cell < line.size(); ++cell) {
                if (cell > 0) out += ',';
                out += csvCellOf(encoded(line[cell]));
            }
            out += "\r\n";
        }
        return out;
    }
    out = "{\"outcome\": \"filled\", \"message\": " + jsonStringOf(encoded(c.name), utf8) +
          ", \"columns\": [";
    for (std::size_t column = 0; column < c.lines[0].size(); ++column)
        out += std::string(column > 0 ? ", " : "") +
               "{\"caption\": " + jsonStringOf(encoded(c.lines[0][column]), utf8) +
               ", \"width\": " + std::to_string(c.table.columnWidth(static_cast<int>(column))) +
               "}";
    out += "], \"rows\": [";
    for (std::size_t row = 1; row < c.lines.size(); ++row) {
        out += row > 1 ? ",\n  [" : "\n  [";
        for (std::size_t cell = 0; cell < c.lines[row].size(); ++cell) {
            if (cell > 0) out += ", ";
            out += jsonStringOf(encoded(c.lines[row][cell]), utf8);
        }
        out += "]";
    }
    return out + (c.lines.size() > 1 ? "\n]}\n" : "]}\n");
}

ExportCase awkwardTexts() {
    return {"awkward texts",
            awkwardTable(),
            {{"#", "Name (s01)", "Note, \"quoted\" (s02)", "(n03)"},
             {"1", "plain", "a,b", ""},
             {"2", "say \"x\"", "two\r\nlines", ""},
             {"3", "cr\ronly", "lf\nonly", "7"},
             {"x,y", "", "", ""},
             {"5", " lead space", "\xE9t\xE9\x80\xFF", ""}}};
}

// A date and time holds a comma, so CSV quotes it like any text that holds one.
ExportCase everyRendering() {
    ExportCase c{"every rendering", LogTable(), {}};
    c.table.addDefinitionColumns(
        {"When (t01)", "Day (x02)", "Byte (n03)", "Count (n04)", "Raw (n05)"});
    c.table.startRow();
    c.table.addField(0x01,
                     Bytes{0xD4, 0x07, 0x0A, 0x00, 0x11, 0x00, 0x09, 0x00, 0x05, 0x00, 0x2A, 0x00});
    c.table.addField(0x02, Bytes{'1', '0', '/', '1', '7', '/', '0', '4'});
    c.table.addField(0x03, Bytes{0xFF});
    c.table.addField(0x04, Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    c.table.addField(0x05, Bytes{0x01, 0xAB});
    c.lines = {{"#", "When (t01)", "Day (x02)", "Byte (n03)", "Count (n04)", "Raw (n05)"},
               {"1", "17.10.2004, 9:05:42", "17.10.2004", "255", "-1", "01 AB "}};
    return c;
}

ExportCase noRows() {
    return {"no rows", LogTable(), {{"#"}}};
}

ExportCase rowNumbersAcrossEveryNewDigitAndPastEditedCaptions() {
    ExportCase c{"row numbers", LogTable(), {{"#"}}};
    for (int row = 0; row < 1001; ++row)
        c.table.startRow();
    c.table.setRowCaption(99, "edited");
    for (int row = 0; row < 1001; ++row)
        c.lines.push_back({row == 99 ? "edited" : std::to_string(row + 1)});
    return c;
}

// Texts are looked at sixteen bytes at a time: a byte that needs quoting or escaping is found
// wherever it lies, in a text of any length, and bytes after a text's end (its zero byte, the
// next field) are not taken for its own.
ExportCase aSpecialByteAnywhereInAText() {
    ExportCase c{
        "a special byte anywhere in a text", LogTable(), {{"#", "Text (s01)", "Next (s02)"}}};
    c.table.addDefinitionColumns({"Text (s01)", "Next (s02)"});
    const auto add = [&](const std::string& field) {
        c.table.startRow();
        putText(c.table, 0x01, field);
        // The next field's bytes lie right after the text's in the table.
        putText(c.table, 0x02, ",\"\n\\");
        c.lines.push_back(
            {std::to_string(c.lines.size()), field.substr(0, field.find('\0')), ",\"\n\\"});
    };
    const std::size_t lengths[] = {1, 2, 15, 16, 17, 31, 32, 33, 255};
    const char specials[] = {',', '"', '\r', '\n', '\\', '\x01', '\t', '\0', ' ', '#', '-', 'x'};
    // Rounds enough to fill the table's first block, so that texts end near a block's end too.
    for (int round = 0; round < 5; ++round) {
        for (const std::size_t length : lengths) {
            for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
                for (const char special : specials) {
                    std::string field(length, 'a');
                    field[at] = special;
                    add(field);
                }
            }
        }
    }
    // A zero byte ends a text whatever lies before or after it.
    using namespace std::string_literals;
    for (const std::string& field :
         {"ab\0\",\\\n"s, "a,b\0c\""s, std::string(20, 'a') + "\0\x01,"s, "\"\0"s})
        add(field);
    return c;
}

// A date stored as characters is written from its words when nothing in it needs a closer
// look, and as any text otherwise: a special byte at each of its places, a zero byte that ends
// it early, and fields shorter or longer than eight bytes.
ExportCase aDateStoredAsCharacters() {
    std::vector<std::string> fields = {"10/17/04", "10/17/64", "10/1", "1", "10/17/04 and more"};
    for (std::size_t at = 0; at < 8; ++at) {
        for (const char special : {',', '"', '\0', '\n', '\\', '\x01', '\xE9', ' '}) {
            std::string field = "10/17/04";
            field[at] = special;
            fields.push_back(field);
        }
    }
    ExportCase c{"a date stored as characters", LogTable(), {{"#", "Day (x01)", "Next (s02)"}}};
    c.table.addDefinitionColumns({"Day (x01)", "Next (s02)"});
    for (const std::string& field : fields) {
        c.table.startRow();
        putText(c.table, 0x01, field);
        putText(c.table, 0x02, ",\"");
        c.lines.push_back({std::to_string(c.lines.size()),
                           formatField(Rendering::DateChars, Bytes(field.begin(), field.end())),
                           ",\""});
    }
    return c;
}

ExportCase everyByteOfACaptionOrCell() {
    std::string all;
    for (int code = 1; code < 256; ++code)
        all += static_cast<char>(code);
    ExportCase c{"every byte of a caption or cell", LogTable(), {}};
    c.table.addDefinitionColumns({all.substr(0, 200) + " (s01)"});
    c.table.startRow();
    putText(c.table, 0x01, all.substr(0, 255));
    c.lines = {{"#", all.substr(0, 200) + " (s01)"}, {"1", all.substr(0, 255)}};
    return c;
}

// Cells, captions and a message whose written text is larger than a small buffer (every byte
// quoted or escaped), beside a dozen columns of short texts, so that a row's room is asked for
// in several pieces.
ExportCase textsLargerThanASmallBuffer() {
    ExportCase c{std::string(3000, '\x03'), LogTable(), {{"#"}}};
    for (const char* tag :
         {"01", "02", "03", "04", "05", "06", "07", "08", "09", "0A", "0B", "0C"}) {
        c.lines[0].push_back(std::string("Text (s") + tag + ")");
        c.table.appendColumn(c.lines[0].back());
    }
    const std::string longCaption = std::string(1500, '"') + std::string(1500, '\x01') + " (s0D)";
    c.table.appendColumn(longCaption);
    c.lines[0].push_back(longCaption);
    for (int tag = 1; tag <= 12; ++tag) {
        c.table.startRow();
        c.lines.push_back({std::to_string(tag)});
        for (int field = 1; field <= 12; ++field) {
            const std::string text(static_cast<std::size_t>(field * tag % 40 + 1),
                                   static_cast<char>(field == tag ? ',' : 'a' + tag));
            putText(c.table, static_cast<std::uint8_t>(field), text);
            c.lines.back().push_back(text);
        }
        const std::string large(255, tag % 2 == 0 ? '"' : '\x02');
        putText(c.table, 0x0D, large);
        c.lines.back().push_back(large);
    }
    return c;
}

/// A text as a JSON reader gives it back: UTF-8 of its shown text, or of a character per byte.
std::string readBack(const std::string& bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Shown) return shownText(bytes);
    std::string utf8;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

/// Whether a JSON reader takes `json` for the case's message, captions and rows, so that the
/// plain rules above are held against a reader's.
void expectJsonHolds(const std::string& json, const ExportCase& c, TextEncoding encoding) {
    const auto parsed = ordered_json::parse(json);
    EXPECT_EQ(parsed["message"], readBack(c.name, encoding));
    ASSERT_EQ(parsed["columns"].size(), c.lines[0].size());
    for (std::size_t column = 0; column < c.lines[0].size(); ++column)
        EXPECT_EQ(parsed["columns"][column]["caption"], readBack(c.lines[0][column], encoding));
    ASSERT_EQ(parsed["rows"].size(), c.lines.size() - 1);
    for (std::size_t row = 1; row < c.lines.size(); ++row) {
        ASSERT_EQ(parsed["rows"][row - 1].size(), c.lines[row].size());
        for (std::size_t cell = 0; cell < c.lines[row].size(); ++cell)
            EXPECT_EQ(parsed["rows"][row - 1][cell], readBack(c.lines[row][cell], encoding))
                << "row " << row << ", cell " << cell;
    }
}

// Every case in both formats and both encodings, through the product's buffer and through
// smaller ones down to a single byte: a buffer smaller than a cell or a caption still writes
// it whole.
TEST(TableExport, WritesEveryCaseInBothFormatsAndEncodingsThroughAnyBuffer) {
    std::vector<ExportCase> cases;
    cases.push_back(awkwardTexts());
    cases.push_back(everyRendering());
    cases.push_back(noRows());
    cases.push_back(rowNumbersAcrossEveryNewDigitAndPastEditedCaptions());
    cases.push_back(aSpecialByteAnywhereInAText());
    cases.push_back(aDateStoredAsCharacters());
    cases.push_back(everyByteOfACaptionOrCell());
    cases.push_back(textsLargerThanASmallBuffer());
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        for (const Written format :
             {Written::Csv, Written::Json, Written::JsonLines, Written::CsvByRow}) {
            const bool json = format == Written::Json;
            for (const TextEncoding encoding : {TextEncoding::Bytes, TextEncoding::Shown}) {
                const char* const names[] = {"CSV", "JSON", "JSON Lines", "CSV by row"};
                SCOPED_TRACE(std::string(names[static_cast<int>(format)]) +
                             (encoding == TextEncoding::Shown ? ", shown" : ", bytes"));
                const std::string expected = expectedExport(c, format, encoding);
                for (const std::size_t capacity :
                     {OutputBuffer::kDefaultCapacity, std::size_t{16384}, std::size_t{1024},
                      std::size_t{64}, std::size_t{1}}) {
                    std::ostringstream text;
                    StreamSink sink(text);
                    OutputBuffer out(sink, capacity);
                    if (format == Written::Json) {
                        writeJson(c.table, LoadOutcome::Filled, c.name, out, encoding);
                    } else if (format == Written::JsonLines) {
                        writeJsonLines(c.table, LoadOutcome::Filled, c.name, out, encoding);
                    } else if (format == Written::CsvByRow) {
                        RowStream stream(c.table, out, StreamFormat::Csv, encoding);
                        stream.writeColumns();
                        for (int row = 0; row < c.table.rowCount(); ++row)
                            stream.writeRow(row);
                    } else {
                        writeCsv(c.table, out, encoding);
                    }
                    out.flush();
                    EXPECT_EQ(text.str(), expected) << "capacity " << capacity;
                }
                if (json) expectJsonHolds(expected, c, encoding);
            }
        }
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

} // namespace
} // namespace quillet::test
