/*
 * Runs a function in a forked copy of the process and turns how that copy ended into one int,
 * waiting without limit or polling up to a deadline.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillet::test {
namespace {

int endOf(int status) {
    // A child that exits with 3 gives 3; one ended by SIGKILL (9) gives 128 + 9 = 137.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

int runInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    if (child < 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return endOf(status);
}

int runInChildWithin(const std::function<int()>& body, std::chrono::milliseconds patience) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    if (child < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return endOf(status);
        if (ended < 0 && errno != EINTR) return -1;
        // Tested after the poll, so even zero patience looks at the child once.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie; its status is dropped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return kChildHung;
}

bool becomeUnprivileged() {
    if (::geteuid() != 0) return true;
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    // The groups go first: once setuid gives up root, the process may no longer change them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0 &&
           ::geteuid() == kNobody;
}

} // namespace quillet::test
