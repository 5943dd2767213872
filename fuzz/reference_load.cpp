/*
 * Models a load with plain strings and vectors, giving the table and outcome the real one is
 * compared with. The definition's captions become columns first, then the version bytes are
 * checked, and the log is walked from the header's end as record markers and tagged fields. Model
 * changes the table in place, so whatever was added before a failure stays in the result.
 */
#include "reference_load.h"

#include "check.h"

#include "fields/field_format.h"

#include <algorithm>

namespace quillet::fuzz {

namespace {

constexpr int kDefaultWidth = 50;
constexpr int kPixelsPerCharacter = 8;

class Model {
public:
    Model(ExpectedTable& table, TableLimits limits) : table_(table), limits_(limits) {}

    /// False when the column limit refuses it.
    bool appendColumn(std::string caption) {
        // The table starts with the "#" caption, which counts too: a limit of 1 refuses the first
        // real column.
        if (static_cast<long long>(table_.captions.size()) >= limits_.maxColumns) return false;
        table_.captions.push_back(std::move(caption));
        table_.widths.push_back(kDefaultWidth);
        return true;
    }

    bool startRow() {
        if (static_cast<long long>(table_.rows.size()) >= limits_.maxRows) return false;
        // One empty cell for each column known now, without "#". Rows are not lengthened when
        // later columns appear, except the last one.
        table_.rows.push_back({std::vector<std::string>(table_.captions.size() - 1), false});
        return true;
    }

    /// False when the field cannot be placed: no row yet, or no room for its column.
    bool storeField(std::uint8_t tag, std::span<const std::uint8_t> data) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Tag 0x4C looks for "4C)". The first caption holding it wins, so a later column with the
        // same tag gets nothing.
        const std::string search{kHex[tag >> 4], kHex[tag & 0x0F], ')'};
        std::size_t column = 0;
        while (column < table_.captions.size() &&
               table_.captions[column].find(search) == std::string::npos)
            ++column;
        const bool created = column == table_.captions.size();
        if (created && !appendColumn("(n" + search)) return false;
        // Tested after the column is made: a field ahead of the first marker fails the load but
        // leaves its new column behind.
        if (table_.rows.empty()) return false;

        const std::string& caption = table_.captions[column];
        std::string text = formatField(renderingFor(caption), data);
        // Seven characters give 56 and widen the default 50; six give 48 and do not. A caption
        // counts only once a field arrives for its column.
        const int candidate =
            static_cast<int>(std::max(caption.size(), text.size())) * kPixelsPerCharacter;
        table_.widths[column] = std::max(table_.widths[column], candidate);
        auto& row = table_.rows.back();
        row.hasFields = true;
        if (created) {
            QUILLET_FUZZ_CHECK(row.cells.size() == column - 1);
            row.cells.push_back(std::move(text));
        } else {
            QUILLET_FUZZ_CHECK(column - 1 < row.cells.size());
            // A tag repeated within a row replaces the earlier text, while the width keeps its
            // maximum.
            row.cells[column - 1] = std::move(text);
        }
        return true;
    }

private:
    ExpectedTable& table_;
    TableLimits limits_;
};

} // namespace

ExpectedTable expectLoad(const std::optional<LogDefinition>& definition,
                         std::span<const std::uint8_t> log, TableLimits limits) {
    ExpectedTable table;
    Model model(table, limits);
    auto ended = [&](LoadOutcome outcome) {
        table.outcome = outcome;
        return table;
    };
    if (!definition) return ended(LoadOutcome::Corrupted);
    for (const auto& caption : definition->columnCaptions)
        if (!model.appendColumn(caption)) return ended(LoadOutcome::Corrupted);

    if (log.size() < 2 || log[0] != definition->versionByte1 || log[1] != definition->versionByte2)
        return ended(LoadOutcome::WrongVersion);
    // Counted from the log's start, version bytes included; a header longer than the log leaves no
    // items, and the load still ends as Filled.
    std::size_t at = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(definition->headerLength), log.size()));
    while (at < log.size()) {
        const std::uint8_t item = log[at++];
        // Compared before the zero test, so a marker of 0 starts rows instead of being skipped.
        if (item == definition->recordMarker) {
            if (!model.startRow()) return ended(LoadOutcome::Corrupted);
            continue;
        }
        if (item == 0) continue;
        if (at == log.size()) break;
        const std::size_t length = log[at++];
        // A field cut off by the log's end is dropped and ends the load normally.
        if (log.size() - at < length) break;
        const auto data = log.subspan(at, length);
        at += length;
        // An empty field creates no column and needs no row.
        if (length == 0) continue;
        if (!model.storeField(item, data)) return ended(LoadOutcome::Corrupted);
    }
    return ended(LoadOutcome::Filled);
}

} // namespace quillet::fuzz
