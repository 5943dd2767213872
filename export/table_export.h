#pragma once

#include "export/output_buffer.h"
#include "load/load_sequence.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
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

/// Which rows a writer writes: whether row `row`, whose fields by column index are `fields`, is
/// one. Asked of each row in order, within the writer's one pass over the log.
using RowChoice =
    std::function<bool(int row, std::span<const std::span<const std::uint8_t>> fields)>;

/// The outcome's name in the exporter's JSON: "filled", "no definition", "no log",
/// "wrong version" or "corrupted".
[[nodiscard]] std::string_view outcomeName(LoadOutcome outcome);

/// Writes the table as CSV: a line of column captions, then a line per row (its caption, then
/// one cell per column). Fields are quoted per RFC 4180 where needed; lines end in CR LF. Cells
/// are rendered straight into `out`. With `choose`, only the rows it chooses are written, each
/// with its own number.
void writeCsv(const LogTable& table, OutputBuffer& out, TextEncoding encoding = TextEncoding::Bytes,
              const RowChoice* choose = nullptr);
void writeCsv(const LogTable& table, std::ostream& out,
              TextEncoding encoding = TextEncoding::Bytes);

/// Writes {"outcome", "message", "columns", "rows"} as JSON. Every row has one entry per column.
/// With `choose`, only the rows it chooses are written.
void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               OutputBuffer& out, TextEncoding encoding = TextEncoding::Bytes,
               const RowChoice* choose = nullptr);
void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               std::ostream& out, TextEncoding encoding = TextEncoding::Bytes);

/// Formats whose rows can be written one at a time, as a growing table gains them.
enum class StreamFormat {
    Csv,       ///< as writeCsv writes it, line by line
    JsonLines, ///< a JSON object per line: columns, rows, and the outcome last
};

/// Writes a table a row at a time: for output that follows a log as it grows, or that holds
/// every row on a line of its own. Columns the table gains later are written as further cells
/// of the rows after them.
class RowStream {
public:
    RowStream(const LogTable& table, OutputBuffer& out, StreamFormat format,
              TextEncoding encoding = TextEncoding::Bytes);
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;
    ~RowStream();

    /// CSV: the line of column captions. JSON Lines: {"columns": [captions…]}, "#" first.
    void writeColumns();
    /// CSV: the row's caption and one cell per column, as writeCsv writes it. JSON Lines:
    /// {"row": N, "caption": "…", "cells": [texts…]}, N the row's number (from 1) and a text
    /// per column after "#".
    void writeRow(int row);
    /// JSON Lines only: {"outcome": "…", "message": "…"}, what ended the table.
    void writeOutcome(std::string_view outcome, std::string_view message);

private:
    struct Kept;
    const LogTable& table_;
    OutputBuffer& out_;
    StreamFormat format_;
    std::unique_ptr<Kept> kept_;
};

/// Writes the table as JSON Lines (see RowStream): the columns, every row (or, with `rows`,
/// those), and the outcome.
void writeJsonLines(const LogTable& table, LoadOutcome outcome, std::string_view message,
                    OutputBuffer& out, TextEncoding encoding = TextEncoding::Bytes,
                    const std::vector<int>* rows = nullptr);

} // namespace quillet
