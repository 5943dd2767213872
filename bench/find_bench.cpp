// One load, then find and filter over the loaded table as the window runs them, in a process of
// its own: prints the seconds of each, so that bench/find.sh can hold them against the export of
// the same log. The text looked for matches no row, so every row's every cell is looked at.

#include "bench/bench_log.h"
#include "load/load_sequence.h"
#include "log_view/log_list_model.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const std::string definitionPath =
        quillet::bench::benchDefinitionPath(argc > 1 ? argv[1] : nullptr);
    const std::string text = argc > 2 ? argv[2] : "no row holds this";
    if (definitionPath.empty() || argc > 3) {
        std::fprintf(stderr, "usage: %s DEFINITION [TEXT]\n", argv[0]);
        return 2;
    }
    try {
        const auto log = quillet::bench::openBenchLog(definitionPath);
        quillet::LogListModel model;
        quillet::bench::RecordingHost host;
        auto start = Clock::now();
        const auto result = quillet::runLoad(log.definitionName, model.table(), host);
        const double load = secondsSince(start);
        if (result.outcome != quillet::LoadOutcome::Filled) {
            std::fprintf(stderr, "%s: the load failed: %s\n", argv[0], host.firstMessage().c_str());
            return 1;
        }
        // As the window asks: whether to go on, every few thousand rows.
        long long questions = 0;
        const auto goOn = [&](double) {
            ++questions;
            return false;
        };
        start = Clock::now();
        const auto found = model.find({text, false, -1}, -1, true, goOn);
        const double find = secondsSince(start);
        start = Clock::now();
        model.filter({text, false, -1}, false, goOn);
        const double filter = secondsSince(start);
        std::printf("rows=%d load=%.4f find=%.4f filter=%.4f found=%d shown=%d questions=%lld\n",
                    model.table().rowCount(), load, find, filter, found ? 1 : 0, model.rowCount(),
                    questions);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
