#pragma once

#include "load/load_sequence.h"
#include "logdef/log_definition.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::fuzz {

/// The table a load must leave, worked out the plain way: captions scanned for every field,
/// every cell text kept as a string, rows holding only the cells they received.
struct ExpectedTable {
    LoadOutcome outcome = LoadOutcome::Filled;
    std::vector<std::string> captions{"#"};
    std::vector<int> widths{50};
    struct Row {
        std::vector<std::string> cells; ///< missing ones at the end show empty
        bool hasFields = false;
    };
    std::vector<Row> rows;
};

struct TableLimits {
    int maxRows = INT_MAX;
    int maxColumns = INT_MAX;
};

/// The table a load of `log` under `definition` (nullopt: a malformed definition) must give.
[[nodiscard]] ExpectedTable expectLoad(const std::optional<LogDefinition>& definition,
                                       std::span<const std::uint8_t> log, TableLimits limits);

} // namespace quillet::fuzz
