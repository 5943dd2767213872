// Fuzz target: the whole load, from the definition file on disk to the filled table, on
// arbitrary log bytes. The input is laid out as
//   byte 0      the table's row limit (0: none), so running out of rows is exercised too
//   byte 1      the table's column limit (0: none)
//   byte 2      n, the length of the definition's lines after the first (0: a built-in
//               definition with a column of every kind)
//   n bytes     those lines: header length, version bytes, marker, captions
//   the rest    the log
// The definition's first line always names the log written beside it. After the load, the
// table, the outcome, the messages and the exporter's CSV and JSON are checked against a plain
// model of the same load.

#include "check.h"
#include "reference_definition.h"
#include "reference_load.h"
#include "scratch_files.h"
#include "table_checks.h"

#include "load/load_sequence.h"
#include "table/log_table.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using quillet::fuzz::scratch;

constexpr std::size_t kPrefixLength = 3;

constexpr std::string_view kBuiltInLines = "4\n"
                                           "$51\n"
                                           "0x4C\n"
                                           "255\n"
                                           "Name (s01)\n"
                                           "Stamp (t02)\n"
                                           "Day (x03)\n"
                                           "Count (n04)\n"
                                           "Flags 1A) (s\n"
                                           "Upper (S05)\n"
                                           "Lower (s0a)\n"
                                           "\n"
                                           "Twin (n04)\n"
                                           "A caption long enough to widen its column (n06)\n";

std::vector<std::uint8_t> definitionFile(const std::string& logPath,
                                         std::span<const std::uint8_t> lines) {
    std::vector<std::uint8_t> file(logPath.begin(), logPath.end());
    file.push_back('\n');
    file.insert(file.end(), lines.begin(), lines.end());
    return file;
}

int limitFrom(std::uint8_t byte) {
    return byte == 0 ? INT_MAX : byte;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    std::uint8_t prefix[kPrefixLength] = {};
    std::copy_n(input.begin(), std::min(size, kPrefixLength), prefix);
    input = input.subspan(std::min(size, kPrefixLength));
    const quillet::fuzz::TableLimits limits{limitFrom(prefix[0]), limitFrom(prefix[1])};

    const std::string logPath = scratch().path("input.log");
    std::span<const std::uint8_t> lines(reinterpret_cast<const std::uint8_t*>(kBuiltInLines.data()),
                                        kBuiltInLines.size());
    if (prefix[2] > 0) {
        lines = input.first(std::min<std::size_t>(prefix[2], input.size()));
        input = input.subspan(lines.size());
    }
    const auto definitionBytes = definitionFile(logPath, lines);
    const std::string definitionPath = scratch().write("input.def", definitionBytes);
    scratch().write("input.log", input);

    const auto expected = quillet::fuzz::expectLoad(
        quillet::fuzz::expectDefinition(definitionBytes).definition, input, limits);

    quillet::LogTable table;
    table.setLimits(limits.maxRows, limits.maxColumns);
    quillet::fuzz::RecordingHost host;
    const auto result = quillet::runLoad(definitionPath, table, host);
    quillet::fuzz::checkLoad(table, result, host, expected);
    return 0;
}
