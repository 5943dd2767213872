#pragma once

#include "find/row_match.h"
#include "table/log_table.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quillet {

/// A row's fields by column index (entry 0 unused), as LogTable::rowFields and forEachRow give
/// them.
using RowFields = std::span<const std::span<const std::uint8_t>>;

/// One question a filter asks of a row: a text it holds, a condition on its values. A filter asks
/// each of its tests.
class RowTest {
public:
    virtual ~RowTest() = default;
    /// Whether row `row`, whose fields are `fields`, passes: judged on every field it has,
    /// also of columns the table gained after the test was made.
    [[nodiscard]] virtual bool holds(int row, RowFields fields) const = 0;
};

/// What a filter keeps: the rows that pass each of its tests, or with `invert` every other row.
struct FilterSettings {
    /// A text the row must hold in a shown cell or its edited caption, as Find finds it.
    std::optional<RowQuery> text;
    bool invert = false;
    /// A condition on the row's values the row must meet, bound to the table's columns.
    std::shared_ptr<const RowTest> condition;
};

/// Whether a row passes a filter: the one rule the window's filter and quillet-dump's --filter
/// share, so that the exporter writes exactly the rows the window shows. It judges a row on all
/// of its fields, also in columns that appeared after it was made. One filter serves one thread.
class RowFilter {
public:
    RowFilter(const LogTable& table, const FilterSettings& settings);

    /// Whether the table's row `row` passes.
    [[nodiscard]] bool passes(int row) const;
    /// The same, for the row's fields given by column index.
    [[nodiscard]] bool passes(int row, RowFields fields) const;

private:
    const LogTable& table_;
    std::vector<std::shared_ptr<const RowTest>> tests_;
    bool invert_;
    mutable std::vector<std::span<const std::uint8_t>> fields_;
};

} // namespace quillet
