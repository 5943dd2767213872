// quillet-headless-load: the viewer's load without a window, timed from process start. Like the
// viewer it reads the definition named after its executable (quillet-headless-load.def) in the
// current directory. Prints seconds=, peak_bytes= and rows=.

#include "bench/bench_log.h"
#include "bench/window/process_clock.h"
#include "load/load_sequence.h"
#include "table/log_table.h"

#include <cstdio>
#include <unistd.h>

#include <climits>
#include <string>

int main(int, char** argv) {
    quillet::bench::restartWithClock(argv);
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 2;
    quillet::LogTable table;
    quillet::bench::RecordingHost host;
    const auto result =
        quillet::runLoad(quillet::definitionFileName(std::string(self, length)), table, host);
    const double seconds = quillet::bench::secondsSinceStart();
    if (result.outcome != quillet::LoadOutcome::Filled) {
        std::fprintf(stderr, "the load did not fill the table\n");
        return 1;
    }
    std::printf("mode=headless seconds=%.4f peak_bytes=%lld rows=%d\n", seconds,
                quillet::bench::peakResidentBytes(), table.rowCount());
    return 0;
}
