#pragma once

#include "io/file_layer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace quillet::test {

/// The system's files, except where a test asks for a failure: a path that cannot be opened, or
/// a file whose reads fail once a given number of its bytes were read. Hand it to the load (or to
/// BinaryFile, TextModeFile) in place of systemFiles().
class FailingFiles : public FileLayer {
public:
    /// Opening `path` gives nothing, as for a missing file.
    void refuseOpen(const std::string& path);
    /// Every read of `path` after its first `goodBytes` bytes fails; the read that reaches that
    /// point returns the bytes before it.
    void failReadsAfter(const std::string& path, std::uint64_t goodBytes);

    std::unique_ptr<InputFile> openForReading(const std::string& path) override;

private:
    std::set<std::string> refused_;
    std::map<std::string, std::uint64_t> goodBytes_;
};

} // namespace quillet::test
