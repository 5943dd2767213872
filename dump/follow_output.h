#pragma once

#include "export/table_export.h"
#include "find/row_filter.h"
#include "load/load_sequence.h"

#include <cstdio>
#include <optional>

namespace quillet {

class LogTable;

/// How quillet-dump --follow writes a growing table.
struct FollowSettings {
    StreamFormat format = StreamFormat::Csv;
    TextEncoding encoding = TextEncoding::Shown;
    bool byteOrderMark = false;
    /// With a filter, only the rows it keeps are written, each once it is complete.
    std::optional<FilterSettings> filter;
};

/// Writes `table`, which a filled load `loaded` made, then the rows its log gains, a row once it
/// is complete: when the next record's marker follows it, or when the log has not grown for 2
/// seconds. A row that gains fields after it was written is written again, with its number.
/// With a filter, a row is judged, on all its fields, and written only once the next record's
/// marker follows it (or following ends): a quiet log's last row may still gain the field that
/// decides, and a row written cannot be taken back. The table keeps only the rows that may still be
/// written: its memory stays the same however long the log grows. Returns only when the log
/// shrinks, is replaced, is written anew or breaks its format, with exit status 1 and the reason on
/// standard error. Writes to `output`, unbuffered; a failed write, or a reader of `output` that
/// went away while the log was quiet, calls `writeFailed` with the error (EPIPE for a reader that
/// left), which must not return. The log is read from `files`.
[[nodiscard]] int followLog(LogTable& table, const LoadResult& loaded,
                            const FollowSettings& settings, std::FILE* output,
                            void (*writeFailed)(int error), FileLayer& files = systemFiles());

} // namespace quillet
