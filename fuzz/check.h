#pragma once

#include <cstdio>
#include <cstdlib>

/// Stops the process at once when an invariant of the load does not hold, so the fuzzer keeps
/// the input as a crash and the replay test fails on it.
#define QUILLET_FUZZ_CHECK(condition)                                                              \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
