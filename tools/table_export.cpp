#include "tools/table_export.h"

#include "table/log_table.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillet {

namespace {

void writeCsvField(std::string_view text, std::ostream& out) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << text;
        return;
    }
    out << '"';
    for (const char c : text) {
        if (c == '"') out << '"';
        out << c;
    }
    out << '"';
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

std::string jsonString(std::string_view bytes) {
    return nlohmann::json(latin1ToUtf8(bytes)).dump();
}

} // namespace

std::string_view outcomeName(LoadOutcome outcome) {
    switch (outcome) {
    case LoadOutcome::Filled: return "filled";
    case LoadOutcome::NoDefinition: return "no definition";
    case LoadOutcome::NoLog: return "no log";
    case LoadOutcome::WrongVersion: return "wrong version";
    case LoadOutcome::Corrupted: return "corrupted";
    }
    return "corrupted";
}

void writeCsv(const LogTable& table, std::ostream& out) {
    for (int column = 0; column < table.columnCount(); ++column) {
        if (column > 0) out << ',';
        writeCsvField(table.columnCaption(column), out);
    }
    out << "\r\n";
    std::vector<std::string> cells;
    for (int row = 0; row < table.rowCount(); ++row) {
        writeCsvField(table.rowCaption(row), out);
        table.rowCells(row, cells);
        for (const auto& cell : cells) {
            out << ',';
            writeCsvField(cell, out);
        }
        out << "\r\n";
    }
}

void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               std::ostream& out) {
    out << "{\"outcome\": " << jsonString(outcomeName(outcome))
        << ", \"message\": " << jsonString(message) << ", \"columns\": [";
    for (int column = 0; column < table.columnCount(); ++column) {
        out << (column > 0 ? ", " : "") << "{\"caption\": " << jsonString(table.columnCaption(column))
            << ", \"width\": " << table.columnWidth(column) << '}';
    }
    out << "], \"rows\": [";
    std::vector<std::string> cells;
    for (int row = 0; row < table.rowCount(); ++row) {
        out << (row > 0 ? ",\n  [" : "\n  [") << jsonString(table.rowCaption(row));
        table.rowCells(row, cells);
        for (const auto& cell : cells)
            out << ", " << jsonString(cell);
        out << ']';
    }
    out << (table.rowCount() > 0 ? "\n]}\n" : "]}\n");
}

} // namespace quillet
