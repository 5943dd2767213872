#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillet::fuzz {

/// A private directory, made once per process and removed at its end, where each input is
/// written as real files, so the load reads them the way it reads any file on disk.
class ScratchDirectory {
public:
    ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory();

    /// The full path of `name` inside the directory.
    [[nodiscard]] std::string path(std::string_view name) const;

    /// Replaces the file `name` with exactly `bytes`; returns its full path.
    std::string write(std::string_view name, std::span<const std::uint8_t> bytes);

private:
    std::string directory_;
};

/// The process's scratch directory.
ScratchDirectory& scratch();

} // namespace quillet::fuzz
