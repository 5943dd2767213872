#include "table_checks.h"

#include "check.h"

#include "export/table_export.h"
#include "table/log_table.h"
#include "text/shown_text.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace quillet::fuzz {

namespace {

/// Each byte as the character of the same code, the way the exporter writes texts.
std::string asLatin1Text(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

/// Everything written to it, kept.
class StringSink final : public ByteSink {
public:
    void write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

/// Appends a text as a CSV cell: as it is, or between quotes with its quotes doubled where it
/// holds a comma, a quote or a line break.
void appendCsvCell(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
}

/// Appends a text as a JSON string: the short escapes where there is one, \u00xx for the other
/// control characters, and otherwise the text's UTF-8 as it is.
void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[(c >> 4) & 0x0F];
                out += kHex[c & 0x0F];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool jsonTextIs(const nlohmann::json& value, std::string_view bytes) {
    return value.is_string() && value.get<std::string>() == asLatin1Text(bytes);
}

void checkOutcome(LoadOutcome outcome, const RecordingHost& host) {
    switch (outcome) {
    case LoadOutcome::Filled:
        QUILLET_FUZZ_CHECK(host.messages.empty() && host.endRequests == 0);
        return;
    case LoadOutcome::WrongVersion:
    case LoadOutcome::Corrupted:
        QUILLET_FUZZ_CHECK(host.messages.size() == 1 && host.endRequests == 1);
        QUILLET_FUZZ_CHECK(
            host.messages[0].text ==
            (outcome == LoadOutcome::Corrupted ? kCorruptedMessage : kWrongVersionMessage));
        QUILLET_FUZZ_CHECK(host.messages[0].caption == kMessageCaption);
        return;
    case LoadOutcome::NoDefinition:
    case LoadOutcome::NoLog:
        // Both files always exist here, so neither quiet end may happen.
        QUILLET_FUZZ_CHECK(false);
    }
    QUILLET_FUZZ_CHECK(false && "outcome outside the five");
}

void checkColumns(const LogTable& table, const ExpectedTable& expected) {
    QUILLET_FUZZ_CHECK(table.columnCount() == static_cast<int>(expected.captions.size()));
    for (int column = 0; column < table.columnCount(); ++column) {
        QUILLET_FUZZ_CHECK(table.columnCaption(column) == expected.captions[column]);
        QUILLET_FUZZ_CHECK(table.columnWidth(column) >= 50);
        QUILLET_FUZZ_CHECK(table.columnWidth(column) == expected.widths[column]);
    }
}

void checkRows(const LogTable& table, const ExpectedTable& expected) {
    QUILLET_FUZZ_CHECK(table.rowCount() == static_cast<int>(expected.rows.size()));
    std::vector<std::string> cells;
    for (int row = 0; row < table.rowCount(); ++row) {
        const auto& want = expected.rows[row];
        QUILLET_FUZZ_CHECK(table.rowCaption(row) == std::to_string(row + 1));
        table.rowCells(row, cells);
        QUILLET_FUZZ_CHECK(cells.size() == static_cast<std::size_t>(table.columnCount() - 1));
        QUILLET_FUZZ_CHECK(want.cells.size() <= cells.size());
        for (std::size_t cell = 0; cell < cells.size(); ++cell)
            QUILLET_FUZZ_CHECK(cells[cell] == (cell < want.cells.size() ? want.cells[cell] : ""));
        // A row without fields has nothing cellText could find; checking every column of
        // every empty row would only slow the fuzzer down.
        const int lastColumn = want.hasFields ? table.columnCount() - 1 : 1;
        for (int column = 1; column <= lastColumn && column < table.columnCount(); ++column)
            QUILLET_FUZZ_CHECK(table.cellText(row, column) == cells[column - 1]);
    }
}

/// The product's output buffer, made once: a fresh megabyte for each table, mapped and its
/// shadow cleared by the address sanitizer, took more time than the rest of the checks (the
/// JSON parse's alone made the load target four times slower).
struct ProductOutput {
    StringSink sink;
    OutputBuffer buffer{sink};
};

ProductOutput& productOutput() {
    static ProductOutput output;
    return output;
}

void checkJson(const LogTable& table, LoadOutcome outcome, const RecordingHost& host) {
    const std::string message = host.firstMessage();
    ProductOutput& out = productOutput();
    out.sink.text.clear();
    writeJson(table, outcome, message, out.buffer);
    out.buffer.flush();
    const auto json = nlohmann::json::parse(out.sink.text, nullptr, /*allow_exceptions=*/false);
    QUILLET_FUZZ_CHECK(!json.is_discarded());
    QUILLET_FUZZ_CHECK(jsonTextIs(json["outcome"], outcomeName(outcome)));
    QUILLET_FUZZ_CHECK(jsonTextIs(json["message"], message));
    const auto& columns = json["columns"];
    QUILLET_FUZZ_CHECK(columns.is_array() &&
                       columns.size() == static_cast<std::size_t>(table.columnCount()));
    for (int column = 0; column < table.columnCount(); ++column) {
        QUILLET_FUZZ_CHECK(jsonTextIs(columns[column]["caption"], table.columnCaption(column)));
        QUILLET_FUZZ_CHECK(columns[column]["width"] == table.columnWidth(column));
    }
    const auto& rows = json["rows"];
    QUILLET_FUZZ_CHECK(rows.is_array() &&
                       rows.size() == static_cast<std::size_t>(table.rowCount()));
    std::vector<std::string> cells;
    for (int row = 0; row < table.rowCount(); ++row) {
        const auto& entries = rows[row];
        QUILLET_FUZZ_CHECK(entries.is_array() &&
                           entries.size() == static_cast<std::size_t>(table.columnCount()));
        QUILLET_FUZZ_CHECK(jsonTextIs(entries[0], table.rowCaption(row)));
        table.rowCells(row, cells);
        for (std::size_t cell = 0; cell < cells.size(); ++cell)
            QUILLET_FUZZ_CHECK(jsonTextIs(entries[cell + 1], cells[cell]));
    }
}

/// The export of the model's table, written the plain way, a text at a time: the CSV, or the
/// JSON of the load's outcome and message.
std::string expectedExport(const ExpectedTable& expected, bool json, LoadOutcome outcome,
                           const std::string& message, TextEncoding encoding) {
    std::string out;
    std::string converted;
    // Each text as the format takes it: shown as UTF-8, or its bytes (for JSON a character per
    // byte).
    const auto append = [&](std::string_view bytes) {
        std::string_view text = bytes;
        if (!bytes.empty() && (encoding == TextEncoding::Shown || json)) {
            converted = encoding == TextEncoding::Shown ? shownText(bytes) : asLatin1Text(bytes);
            text = converted;
        }
        if (json)
            appendJsonString(out, text);
        else
            appendCsvCell(out, text);
    };
    const std::size_t columns = expected.captions.size();
    const auto cellOf = [&](const ExpectedTable::Row& row, std::size_t column) {
        return column < row.cells.size() ? std::string_view(row.cells[column]) : std::string_view();
    };
    if (!json) {
        for (std::size_t column = 0; column < columns; ++column) {
            if (column > 0) out += ',';
            append(expected.captions[column]);
        }
        out += "\r\n";
        for (std::size_t row = 0; row < expected.rows.size(); ++row) {
            out += std::to_string(row + 1);
            for (std::size_t column = 1; column < columns; ++column) {
                out += ',';
                append(cellOf(expected.rows[row], column - 1));
            }
            out += "\r\n";
        }
        return out;
    }
    out += "{\"outcome\": ";
    append(outcomeName(outcome));
    out += ", \"message\": ";
    append(message);
    out += ", \"columns\": [";
    for (std::size_t column = 0; column < columns; ++column) {
        out += column > 0 ? ", {\"caption\": " : "{\"caption\": ";
        append(expected.captions[column]);
        out += ", \"width\": " + std::to_string(expected.widths[column]) + "}";
    }
    out += "], \"rows\": [";
    for (std::size_t row = 0; row < expected.rows.size(); ++row) {
        out += row > 0 ? ",\n  [\"" : "\n  [\"";
        out += std::to_string(row + 1) + "\"";
        for (std::size_t column = 1; column < columns; ++column) {
            out += ", ";
            append(cellOf(expected.rows[row], column - 1));
        }
        out += "]";
    }
    out += expected.rows.empty() ? "]}\n" : "\n]}\n";
    return out;
}

/// Both export formats of the table equal the model's, byte for byte, whatever the table's
/// size. The buffer's capacity and the encoding vary with the table, so that small buffers
/// (down to a byte, smaller than a cell) and the product's are all taken.
void checkExport(const LogTable& table, LoadOutcome outcome, const RecordingHost& host,
                 const ExpectedTable& expected) {
    StringSink& productSink = productOutput().sink;
    OutputBuffer& productBuffer = productOutput().buffer;
    const std::string message = host.firstMessage();
    const int rows = table.rowCount();
    const TextEncoding encoding = (rows / 3) % 2 == 0 ? TextEncoding::Bytes : TextEncoding::Shown;
    for (const bool json : {false, true}) {
        StringSink smallSink;
        std::optional<OutputBuffer> small;
        if (rows % 3 != 0) small.emplace(smallSink, std::size_t{1} << (rows % 12));
        OutputBuffer& out = small ? *small : productBuffer;
        StringSink& sink = small ? smallSink : productSink;
        sink.text.clear();
        if (json)
            writeJson(table, outcome, message, out, encoding);
        else
            writeCsv(table, out, encoding);
        out.flush();
        QUILLET_FUZZ_CHECK(sink.text == expectedExport(expected, json, outcome, message, encoding));
    }
}

} // namespace

void checkLoad(const LogTable& table, const LoadResult& result, const RecordingHost& host,
               const ExpectedTable& expected) {
    QUILLET_FUZZ_CHECK(result.outcome == expected.outcome);
    checkOutcome(result.outcome, host);
    checkColumns(table, expected);
    checkRows(table, expected);
    checkExport(table, result.outcome, host, expected);
    // A JSON reader's parse costs several allocations per cell, most of the time of an input if
    // done for every table; a large table is many rows of the same few kinds, so the small ones
    // suffice to hold the written JSON against a reader's.
    constexpr long long kMaxJsonCells = 128;
    if (static_cast<long long>(table.rowCount() + 1) * table.columnCount() <= kMaxJsonCells)
        checkJson(table, result.outcome, host);
}

} // namespace quillet::fuzz
