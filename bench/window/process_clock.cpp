/*
 * Stamps the monotonic clock into an environment variable and executes the same binary again. The
 * variable survives the exec, so the second run recognises itself by it and measures from a moment
 * before its own loading.
 */
#include "bench/window/process_clock.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace quillet::bench {

namespace {

constexpr char kStartVariable[] = "QUILLET_BENCH_START_NS";

[[nodiscard]] long long nowNanoseconds() {
    timespec now{};
    // This clock keeps running across the exec, so a stamp from the first image can be subtracted
    // in the second.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

} // namespace

void restartWithClock(char** argv) {
    if (std::getenv(kStartVariable) != nullptr) return;
    setenv(kStartVariable, std::to_string(nowNanoseconds()).c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("execv /proc/self/exe");
    std::exit(2);
}

double secondsSinceStart() {
    const char* start = std::getenv(kStartVariable);
    if (start == nullptr) return -1;
    return static_cast<double>(nowNanoseconds() - std::atoll(start)) / 1e9;
}

long long peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The kernel gives this figure in kB, hence the factor: 2048 kB becomes 2097152 bytes.
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return -1;
}

} // namespace quillet::bench
