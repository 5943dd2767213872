#pragma once

#include "io/file_layer.h"

#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>

namespace quillet::test {

/// The system's files, except where a test asks for a failure: a path that cannot be opened, a
/// file whose reads fail once a given number of its bytes were read, or one that changes size
/// under its reader. Hand it to the load (or to BinaryFile, TextModeFile) in place of
/// systemFiles().
class FailingFiles : public FileLayer {
public:
    /// Opening `path` gives nothing, as for a missing file.
    void refuseOpen(const std::string& path);
    /// Every read of `path` after its first `goodBytes` bytes fails; the read that reaches that
    /// point returns the bytes before it.
    void failReadsAfter(const std::string& path, std::uint64_t goodBytes);
    /// Every read of `path` after its first `goodBytes` bytes throws `failure`, as a read that
    /// runs out of memory does; the read that reaches that point returns the bytes before it.
    void throwFromReadsAfter(const std::string& path, std::uint64_t goodBytes,
                             std::exception_ptr failure);
    /// `path` ends after its first `keptBytes` bytes, as if another program cut it short once it
    /// was opened: its size still says how long it was.
    void cutShortAfter(const std::string& path, std::uint64_t keptBytes);
    /// `path` says it holds `size` bytes, as if it grew after it was opened to what it holds.
    void growAfterOpening(const std::string& path, std::uint64_t size);

    std::unique_ptr<InputFile> openForReading(const std::string& path) override;

private:
    std::set<std::string> refused_;
    std::map<std::string, std::uint64_t> goodBytes_;
    std::map<std::string, std::pair<std::uint64_t, std::exception_ptr>> throwing_;
    std::map<std::string, std::uint64_t> keptBytes_;
    std::map<std::string, std::uint64_t> sizeAtOpen_;
};

} // namespace quillet::test
