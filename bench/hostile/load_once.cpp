// quillet-load-once DEFINITION: runs the load once, with no window and no rendering of cells,
// and prints how it ended, the table's size, the time taken and the process's peak memory, as
// one line of key=value pairs for bench/hostile.sh.

#include "load/load_host.h"
#include "load/load_sequence.h"
#include "table/log_table.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>

namespace {

class QuietHost : public quillet::LoadHost {
public:
    void showMessage(std::string_view text, std::string_view, std::string_view) override {
        message = text;
    }
    void requestEnd() override {}
    std::string message;
};

const char* outcomeWord(quillet::LoadOutcome outcome) {
    switch (outcome) {
    case quillet::LoadOutcome::Filled:
        return "filled";
    case quillet::LoadOutcome::NoDefinition:
        return "no-definition";
    case quillet::LoadOutcome::NoLog:
        return "no-log";
    case quillet::LoadOutcome::WrongVersion:
        return "wrong-version";
    case quillet::LoadOutcome::Corrupted:
        return "corrupted";
    }
    return "unknown";
}

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillet-load-once DEFINITION\n");
        return 2;
    }
    const long startKiB = peakResidentKiB();
    quillet::LogTable table;
    QuietHost host;
    const auto start = std::chrono::steady_clock::now();
    const auto result = quillet::runLoad(argv[1], table, host);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("outcome=%s rows=%d columns=%d seconds=%.3f start_rss_kib=%ld peak_rss_kib=%ld\n",
                outcomeWord(result.outcome), table.rowCount(), table.columnCount(), seconds.count(),
                startKiB, peakResidentKiB());
    return result.outcome == quillet::LoadOutcome::Filled ? 0 : 1;
}
