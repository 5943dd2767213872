#pragma once

#include "test_support.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quillet::test {

/// What a case keeps open while it runs (a FIFO's writer, a handle that keeps a file to itself),
/// closed when the case ends.
class KeptOpen {
public:
    KeptOpen() = default;
    KeptOpen(const KeptOpen&) = delete;
    KeptOpen& operator=(const KeptOpen&) = delete;
    ~KeptOpen() {
        for (const auto& close : closers_)
            close();
    }
    void closeAtEnd(std::function<void()> close) { closers_.push_back(std::move(close)); }

private:
    std::vector<std::function<void()>> closers_;
};

/// Something at a path that is not a readable regular file: `make` returns the path, or "" when
/// this system cannot provide it. Each system lists its own (special_files_test.cpp on POSIX,
/// windows_files_test.cpp on Windows); not_a_regular_file_test.cpp loads each as the definition
/// and as the log.
struct SpecialFile {
    const char* name;
    std::string (*make)(const TempDir& dir, KeptOpen& kept);
};

/// This system's special files.
[[nodiscard]] std::span<const SpecialFile> specialFiles();

/// Whether a special file this system cannot provide fails its case instead of skipping it: in a
/// run made to have it.
[[nodiscard]] bool everySpecialFileExpected();

} // namespace quillet::test
