#pragma once

#include "bench/bench_log.h"
#include "load/load_sequence.h"
#include "logdef/log_definition.h"
#include "table/log_table.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace quillet::bench::test {

using Bytes = std::vector<std::uint8_t>;

/// A hand-made log, in the order its bytes lie in the file.
class LogBytes {
public:
    /// Header bytes, markers, fillers or a deliberately broken item, as they are.
    LogBytes& raw(std::initializer_list<int> bytes) {
        for (const int byte : bytes)
            bytes_.push_back(static_cast<std::uint8_t>(byte));
        return *this;
    }
    /// A field item: its tag, its length byte and its data.
    LogBytes& field(int tag, const Bytes& data) {
        raw({tag, static_cast<int>(data.size())});
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    [[nodiscard]] const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

/// A log starting with the header {1, 0} that LogDefinition's settings below expect by default.
inline LogBytes afterHeader() {
    return LogBytes().raw({1, 0});
}

/// The settings of a hand-made log's definition; it names no caption, so every tag gets a
/// column of its own.
struct Settings {
    int headerLength = 2;
    int version1 = 1;
    int version2 = 0;
    int marker = 0xFF;

    [[nodiscard]] LogDefinition definition(std::string logFileName) const {
        LogDefinition definition;
        definition.logFileName = std::move(logFileName);
        definition.headerLength = headerLength;
        definition.versionByte1 = version1;
        definition.versionByte2 = version2;
        definition.recordMarker = marker;
        return definition;
    }
};

/// A directory of its own under the system's temporary one, holding a hand-made log and its
/// definition, and removed with them at the end; the current directory is given back too,
/// since a benchmark's log is opened from its own directory.
class ScratchLog {
public:
    ScratchLog(const LogBytes& log, const Settings& settings) {
        namespace fs = std::filesystem;
        std::random_device random;
        directory_ = fs::temp_directory_path() / ("quillet-bench-" + std::to_string(random()));
        fs::create_directories(directory_);
        std::ofstream(logPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(log.bytes().data()),
                   static_cast<std::streamsize>(log.bytes().size()));
        std::ofstream(directory_ / "bench.def", std::ios::binary) << "events.log\n"
                                                                  << settings.headerLength << '\n'
                                                                  << settings.version1 << '\n'
                                                                  << settings.version2 << '\n'
                                                                  << settings.marker << '\n';
    }
    ScratchLog(const ScratchLog&) = delete;
    ScratchLog& operator=(const ScratchLog&) = delete;
    ~ScratchLog() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(directory_, ignored);
    }

    [[nodiscard]] std::string logPath() const { return (directory_ / "events.log").string(); }

    /// Loads the log as the benchmarks do, through openBenchLog, into `table`.
    [[nodiscard]] LoadOutcome load(LogTable& table) const {
        const BenchLog log = openBenchLog((directory_ / "bench.def").string());
        RecordingHost host;
        return runLoad(log.definitionName, table, host).outcome;
    }

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
    std::filesystem::path directory_;
};

/// The cells of `table` that hold a field.
[[nodiscard]] inline std::uint64_t filledCells(const LogTable& table) {
    std::uint64_t cells = 0;
    std::vector<std::span<const std::uint8_t>> fields;
    for (int row = 0; row < table.rowCount(); ++row) {
        table.rowFields(row, fields);
        for (std::size_t column = 1; column < fields.size(); ++column)
            cells += fields[column].empty() ? 0 : 1;
    }
    return cells;
}

} // namespace quillet::bench::test
