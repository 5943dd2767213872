#pragma once

#include <chrono>
#include <cstdio>

namespace quillet {

/// Waits for `wait` unless the program reading `output` goes away first (it closed its end of a
/// pipe); true when it went. A program that only writes while its input grows would otherwise
/// notice a reader that left only at its next write, which on a quiet log never comes.
[[nodiscard]] bool readerLeftWithin(std::FILE* output, std::chrono::milliseconds wait);

} // namespace quillet
