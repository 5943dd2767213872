#pragma once

#include "export/output_buffer.h"
#include "load/load_sequence.h"

#include <ostream>
#include <string_view>
#include <vector>

namespace quillet {

class LogTable;

/// How texts are written.
enum class TextEncoding {
    /// UTF-8, exactly as the window on this system shows the text.
    Shown,
    /// Nothing lost: CSV takes the bytes as they are, JSON one character per byte (ISO 8859-1).
    Bytes,
};

/// The outcome's name in the exporter's JSON: "filled", "no definition", "no log",
/// "wrong version" or "corrupted".
[[nodiscard]] std::string_view outcomeName(LoadOutcome outcome);

/// Writes the table as CSV: a line of column captions, then a line per row (its caption, then
/// one cell per column). Fields are quoted per RFC 4180 where needed; lines end in CR LF. Cells
/// are rendered straight into `out`. With `rows` (ascending), only those rows are written, each
/// with its own number.
void writeCsv(const LogTable& table, OutputBuffer& out, TextEncoding encoding = TextEncoding::Bytes,
              const std::vector<int>* rows = nullptr);
void writeCsv(const LogTable& table, std::ostream& out,
              TextEncoding encoding = TextEncoding::Bytes);

/// Writes {"outcome", "message", "columns", "rows"} as JSON. Every row has one entry per column.
/// With `rows` (ascending), only those rows are written.
void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               OutputBuffer& out, TextEncoding encoding = TextEncoding::Bytes,
               const std::vector<int>* rows = nullptr);
void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               std::ostream& out, TextEncoding encoding = TextEncoding::Bytes);

} // namespace quillet
