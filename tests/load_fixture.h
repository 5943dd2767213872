#pragma once

#include "load/load_sequence.h"
#include "table/log_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::test {

/// What the definition of a loaded log says besides the log's name.
struct DefinitionSettings {
    int headerLength = 2;
    int version1 = 1;
    int version2 = 0;
    int marker = 0xFF;
    std::vector<std::string> captions{};
};

/// A log's bytes starting with the two-byte header {1, 0} the default settings expect.
inline LogBytes afterHeader() {
    return LogBytes().raw({1, 0});
}

/// Runs the whole load on files written into a temporary directory, with a host that records
/// what it is told.
class LoadTest : public testing::Test {
protected:
    /// Writes `log` and a definition naming it by its full path, then loads.
    LoadResult load(const LogBytes& log, const DefinitionSettings& settings = {}) {
        const std::string logPath = dir.write("events.log", log.bytes());
        return loadDefinition(definitionText(logPath, settings.headerLength, settings.version1,
                                             settings.version2, settings.marker,
                                             settings.captions));
    }

    /// Writes `definition` as it stands, then loads.
    LoadResult loadDefinition(std::string_view definition) {
        return runLoad(dir.write("test.def", definition), table, host);
    }

    /// Starts over with an empty table and a host that was told nothing, for the next case.
    void reset() {
        table = LogTable();
        host = RecordingHost();
    }

    TempDir dir;
    LogTable table;
    RecordingHost host;
};

using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

} // namespace quillet::test
