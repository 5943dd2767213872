#pragma once

#include "app/load_sequence.h"
#include "tools/output_buffer.h"

#include <ostream>
#include <string_view>

namespace quillet {

class LogTable;

/// The outcome's name in the exporter's JSON: "filled", "no definition", "no log",
/// "wrong version" or "corrupted".
[[nodiscard]] std::string_view outcomeName(LoadOutcome outcome);

/// Writes the table as CSV: a line of column captions, then a line per row (its caption, then
/// one cell per column). Fields are quoted per RFC 4180 where needed; bytes are written as they
/// are; lines end in CR LF. Cells are rendered straight into `out`.
void writeCsv(const LogTable& table, OutputBuffer& out);
void writeCsv(const LogTable& table, std::ostream& out);

/// Writes {"outcome", "message", "columns", "rows"} as JSON. Every row has one entry per column;
/// each text byte becomes the character of the same code (ISO 8859-1), so nothing is lost.
void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               OutputBuffer& out);
void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               std::ostream& out);

} // namespace quillet
