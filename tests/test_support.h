#pragma once

#include "tests/host/recording_host.h"

#include "load/load_host.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {
class LogTable;
}

namespace quillet::test {

using Bytes = std::vector<std::uint8_t>;

/// A fresh directory of its own under the system's temporary directory, removed with all it
/// holds when the test ends, so tests never see each other's files. With QUILLET_KEEP_TEST_FILES
/// naming a directory, it is made there instead and kept, so that other programs can be run on
/// the files the tests wrote (tools/compare-dumps.sh does).
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    /// The path of `name` inside the directory (the file need not exist).
    [[nodiscard]] std::string file(std::string_view name) const;
    /// Writes `content` byte for byte to `name` and returns its path.
    std::string write(std::string_view name, std::string_view content) const;
    std::string write(std::string_view name, const Bytes& content) const;

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

/// Makes `directory` the current directory until the object ends, for the names that resolve
/// against it.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& directory);
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
    ~ScopedCurrentDirectory();

private:
    std::filesystem::path previous_;
};

/// `text` quoted as one word for the system's command interpreter: sh, or cmd on Windows.
[[nodiscard]] std::string commandQuoted(const std::string& text);

/// Runs `command` with the system's command interpreter in `directory`; returns the exit status
/// of its last program, or -1 when that did not exit normally.
[[nodiscard]] int runCommandIn(const std::filesystem::path& directory, const std::string& command);

/// The path of `relative`, taken from the directory that holds the running test program.
[[nodiscard]] std::string besideThisProgram(std::string_view relative);

/// A log's bytes, written in the order they lie in the file: the header first, then items.
class LogBytes {
public:
    /// Bytes as they are (header bytes, markers, fillers, or a deliberately broken item).
    LogBytes& raw(std::initializer_list<int> bytes);
    LogBytes& raw(const Bytes& bytes);
    /// A field item: the tag, the length byte and the data.
    LogBytes& field(int tag, const Bytes& data);
    /// A field item whose data is the bytes of `text`.
    LogBytes& text(int tag, std::string_view text);

    [[nodiscard]] const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

/// The text of a well-formed definition: five lines and the captions, each ended by a line feed.
[[nodiscard]] std::string definitionText(std::string_view logName, int headerLength, int version1,
                                         int version2, int marker,
                                         const std::vector<std::string>& captions);

[[nodiscard]] std::vector<std::string> columnCaptions(const LogTable& table);
[[nodiscard]] std::vector<int> columnWidths(const LogTable& table);
/// Every row as its caption followed by one text per column after column 0.
[[nodiscard]] std::vector<std::vector<std::string>> rowTexts(const LogTable& table);

} // namespace quillet::test
