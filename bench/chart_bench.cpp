// Building the chart of one number column over a loaded log, in a process of its own as the
// exporter runs, so that bench/chart.sh can set it beside `quillet-dump --format csv`: the load,
// then one pass that takes every row's value into the chart's blocks.

#include "bench/bench_log.h"
#include "chart/chart_data.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

using Clock = std::chrono::steady_clock;

// User time of the whole process, all its threads together: tv_sec 2 with tv_usec 500000 gives
// 2.5. System time is left out, so work the kernel does for the process shows only in the
// wall-clock figures.
double userSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--help") == 0)) {
        std::fprintf(stderr,
                     "usage: %s [DEFINITION]\n"
                     "DEFINITION defaults to $QUILLET_BENCH_DEFINITION; loads its log and builds "
                     "the chart of its first number column\n",
                     argv[0]);
        return 2;
    }
    const std::string definitionPath =
        quillet::bench::benchDefinitionPath(argc > 1 ? argv[1] : nullptr);
    if (definitionPath.empty()) {
        std::fprintf(stderr, "%s: name a definition file\n", argv[0]);
        return 2;
    }
    try {
        const auto log = quillet::bench::openBenchLog(definitionPath);
        // The clock starts after openBenchLog, so its reading of the definition and of the log's
        // size stays out of load_seconds.
        const auto start = Clock::now();
        quillet::LogTable table;
        if (const std::string failure = quillet::bench::loadBenchTable(log, table);
            !failure.empty()) {
            std::fprintf(stderr, "%s: %s\n", argv[0], failure.c_str());
            return 1;
        }
        const auto loaded = Clock::now();
        // chart_user is the difference from this reading, which keeps the load's processor time
        // out of it. Finding the number columns comes after it and so counts towards both chart
        // figures.
        const double loadUser = userSeconds();
        const std::vector<int> columns = quillet::chart::numberColumns(table);
        if (columns.empty()) {
            std::fprintf(stderr, "%s: no number column\n", argv[0]);
            return 1;
        }
        // Only one column is handed over, so index 0 in the summary printed below means this
        // column, whatever its index in the table.
        quillet::chart::ChartData chart(table, {columns.front()}, -1);
        if (!chart.add({table.rowCount(), {}})) return 1;
        const auto built = Clock::now();
        const std::chrono::duration<double> loadSeconds = loaded - start;
        const std::chrono::duration<double> chartSeconds = built - loaded;
        // The last argument divides by at least 1, so a table without rows does not divide by
        // zero: 8000 bytes over 1000 rows print as 8, and over no rows as 8000.
        std::printf("rows=%d column=%s points=%zu values=%lld load_seconds=%.4f "
                    "chart_seconds=%.4f chart_user=%.4f chart_bytes=%zu bytes_per_row=%.4f\n",
                    table.rowCount(), table.columnCaption(columns.front()).c_str(),
                    chart.pointCount(), static_cast<long long>(chart.summary(0).count),
                    loadSeconds.count(), chartSeconds.count(), userSeconds() - loadUser,
                    chart.bytes(),
                    static_cast<double>(chart.bytes()) / std::max(table.rowCount(), 1));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
}
