// One load, or one bare mmap walk of the log's structure, in a process of its own, so that the peak
// resident size it reports belongs to that piece of work alone, and its time is that of a program's
// first and only load (fresh memory included), as the viewer's is.

#include "bench/bench_log.h"
#include "bench/structure_walk.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

/// The program's own resident memory now (not the page cache's copy of the log), in kilobytes.
[[nodiscard]] long anonymousResidentKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "RssAnon: %ld", &kilobytes) == 1) break;
    }
    std::fclose(status);
    return kilobytes;
}

[[nodiscard]] long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

using Clock = std::chrono::steady_clock;

void report(const char* mode, const quillet::bench::BenchLog& log, std::uint64_t records,
            Clock::time_point start) {
    const std::chrono::duration<double> seconds = Clock::now() - start;
    const long peak = peakResidentKilobytes();
    const long anonymous = anonymousResidentKilobytes();
    std::printf("mode=%s log_bytes=%llu records=%llu seconds=%.4f peak_kb=%ld "
                "peak_per_log_byte=%.3f anon_kb=%ld anon_per_log_byte=%.4f\n",
                mode, static_cast<unsigned long long>(log.logBytes),
                static_cast<unsigned long long>(records), seconds.count(), peak,
                peak * 1024.0 / static_cast<double>(log.logBytes), anonymous,
                anonymous * 1024.0 / static_cast<double>(log.logBytes));
}

} // namespace

int main(int argc, char** argv) {
    const bool loadMode = argc >= 2 && std::strcmp(argv[1], "load") == 0;
    const bool walkMode = argc >= 2 && std::strcmp(argv[1], "walk") == 0;
    if ((!loadMode && !walkMode) || argc > 3) {
        std::fprintf(stderr,
                     "usage: %s load|walk [DEFINITION]\n"
                     "DEFINITION defaults to $QUILLET_BENCH_DEFINITION; prints the peak "
                     "resident size of one load or one bare mmap walk of its log\n",
                     argv[0]);
        return 2;
    }
    const std::string definitionPath =
        quillet::bench::benchDefinitionPath(argc > 2 ? argv[2] : nullptr);
    if (definitionPath.empty()) {
        std::fprintf(stderr,
                     "%s: name a definition file as the argument or in "
                     "QUILLET_BENCH_DEFINITION\n",
                     argv[0]);
        return 2;
    }
    try {
        const auto log = quillet::bench::openBenchLog(definitionPath);
        const auto start = Clock::now();
        if (loadMode) {
            quillet::LogTable table;
            if (const std::string failure = quillet::bench::loadBenchTable(log, table);
                !failure.empty()) {
                std::fprintf(stderr, "%s: %s\n", argv[0], failure.c_str());
                return 1;
            }
            // Measured while the table is still alive: it is what the window would hold.
            report("load", log, static_cast<std::uint64_t>(table.rowCount()), start);
            return 0;
        }
        const auto walk = quillet::bench::walkStructure(log.definition.logFileName, log.definition);
        // The mapped pages count as resident: the walk's peak includes the log it has read.
        report("walk", log, walk.records, start);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 3;
    }
}
