#pragma once

namespace quillet::bench {

/// Marks the start of the process and runs the program again from the beginning, through a
/// fresh image of itself, so that what comes before main (loading the shared libraries) counts
/// as well. Returns in the second run; `argv` is passed on unchanged.
void restartWithClock(char** argv);

/// Seconds since restartWithClock marked the start.
[[nodiscard]] double secondsSinceStart();

/// The process's peak resident size in bytes (its high-water mark since the restart).
[[nodiscard]] long long peakResidentBytes();

} // namespace quillet::bench
