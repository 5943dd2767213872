#pragma once

#include "reference_load.h"

#include "load/load_host.h"
#include "load/load_sequence.h"
#include "tests/host/recording_host.h"

#include <string>
#include <vector>

namespace quillet {
class LogTable;
}

namespace quillet::fuzz {

using test::RecordingHost;

/// Checks every invariant of a finished load: the outcome and the table are the expected ones
/// (columns, widths of at least 50, one cell per column after "#" in every row, cellText and
/// rowCells agreeing), the host heard exactly the outcome's message and end request, the
/// exporter's CSV and JSON of any table equal the model's byte for byte, and, for a table of up
/// to 128 cells, the JSON parses and holds the same table. Aborts on the first breach.
void checkLoad(const LogTable& table, const LoadResult& result, const RecordingHost& host,
               const ExpectedTable& expected);

} // namespace quillet::fuzz
