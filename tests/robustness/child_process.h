#pragma once

#include <chrono>
#include <functional>

namespace quillet::test {

/// Exit status of a child that could not become an unprivileged user.
inline constexpr int kCannotDropPrivileges = 77;

/// Runs `body` in a forked child and returns its exit status, or 128 plus the signal that ended
/// it. The child leaves through _exit, so nothing of the test process runs twice.
[[nodiscard]] int runInChild(const std::function<int()>& body);

/// What runInChildWithin returns for a child it had to kill.
inline constexpr int kChildHung = -2;

/// As runInChild, but a child still running after `patience` is killed and kChildHung returned,
/// so that a hang fails the test instead of stalling the run.
[[nodiscard]] int runInChildWithin(const std::function<int()>& body,
                                   std::chrono::milliseconds patience);

/// In a child of a root process, becomes the unprivileged user "nobody" (65534), so that file
/// permissions apply; does nothing for an unprivileged process. False when it cannot.
[[nodiscard]] bool becomeUnprivileged();

} // namespace quillet::test
