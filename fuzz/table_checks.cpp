#include "table_checks.h"

#include "check.h"

#include "export/table_export.h"
#include "table/log_table.h"

#include <nlohmann/json.hpp>

#include <sstream>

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
            host.messages[0] ==
            (outcome == LoadOutcome::Corrupted ? kCorruptedMessage : kWrongVersionMessage));
        QUILLET_FUZZ_CHECK(host.captions[0] == kMessageCaption);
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

void checkJson(const LogTable& table, LoadOutcome outcome, const RecordingHost& host) {
    const std::string message = host.messages.empty() ? std::string() : host.messages[0];
    std::ostringstream out;
    writeJson(table, outcome, message, out);
    const auto json = nlohmann::json::parse(out.str(), nullptr, /*allow_exceptions=*/false);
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

} // namespace

void checkLoad(const LogTable& table, const LoadResult& result, const RecordingHost& host,
               const ExpectedTable& expected) {
    QUILLET_FUZZ_CHECK(result.outcome == expected.outcome);
    checkOutcome(result.outcome, host);
    checkColumns(table, expected);
    checkRows(table, expected);
    // Exporting costs several allocations per cell, most of the time of an input if done for
    // every table; a large table is many rows of the same few kinds, so the small ones suffice.
    constexpr long long kMaxJsonCells = 128;
    if (static_cast<long long>(table.rowCount() + 1) * table.columnCount() <= kMaxJsonCells)
        checkJson(table, result.outcome, host);
}

} // namespace quillet::fuzz
