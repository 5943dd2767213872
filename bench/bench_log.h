#pragma once

#include "load/load_host.h"
#include "logdef/log_definition.h"
#include "table/log_table.h"
#include "tests/host/recording_host.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::bench {

/// A generated log as the benchmarks see it: its definition, read once, and its size.
struct BenchLog {
    std::string definitionName; ///< the definition's file name, in the current directory
    LogDefinition definition;
    std::uint64_t logBytes = 0;
};

/// Makes the directory of the definition at `definitionPath` the current one, since the log
/// name inside resolves against it as it does for the viewer, and reads the definition. Throws
/// std::runtime_error naming the file when the definition or its log cannot be used.
[[nodiscard]] BenchLog openBenchLog(const std::string& definitionPath);

/// The definition to measure: `argument` if given, else the environment's
/// QUILLET_BENCH_DEFINITION; empty when neither names one.
[[nodiscard]] std::string benchDefinitionPath(const char* argument);

using test::RecordingHost;

/// Loads the benchmark's log into `table`: empty when the load filled it, else what the load
/// reported instead.
[[nodiscard]] std::string loadBenchTable(const BenchLog& log, LogTable& table);

} // namespace quillet::bench
