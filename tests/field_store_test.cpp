#include "table/field_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Field {
    std::uint8_t tag;
    Bytes data;
    friend bool operator==(const Field&, const Field&) = default;
};
using Row = std::vector<Field>;

/// Rows of fields of the given sizes, each field's tag and bytes telling it apart from the rest.
std::vector<Row> rowsOfSizes(const std::vector<std::vector<std::size_t>>& sizes) {
    std::vector<Row> rows;
    int serial = 0;
    for (const auto& row : sizes) {
        rows.emplace_back();
        for (const std::size_t size : row) {
            ++serial;
            Bytes data(size);
            for (std::size_t i = 0; i < size; ++i)
                data[i] = static_cast<std::uint8_t>(serial * 7 + i);
            rows.back().push_back({static_cast<std::uint8_t>(1 + serial % 255), std::move(data)});
        }
    }
    return rows;
}

/// Stores `rows`, from a source with room to read past each field when `padded`.
void store(FieldStore& fields, const std::vector<Row>& rows, bool padded) {
    for (const Row& row : rows) {
        fields.startRow();
        for (const Field& field : row) {
            Bytes source = field.data;
            source.resize(field.data.size() + FieldStore::kCopyPiece, 0xEE);
            fields.append(field.tag, std::span(source.data(), field.data.size()), padded);
        }
    }
}

/// What the store gives back of every row from `first` on, asked row by row and in the one pass.
void expectRows(const FieldStore& fields, const std::vector<Row>& rows, std::size_t first = 0) {
    ASSERT_EQ(fields.rowCount(), rows.size());
    const auto toField = [](std::uint8_t tag, std::span<const std::uint8_t> data) {
        return Field{tag, Bytes(data.begin(), data.end())};
    };
    for (std::size_t row = first; row < rows.size(); ++row) {
        Row got;
        fields.forEachField(row, [&](auto tag, auto data) { got.push_back(toField(tag, data)); });
        EXPECT_EQ(got, rows[row]) << "row " << row << " asked on its own";
    }
    std::vector<Row> all(1);
    std::vector<std::size_t> ended;
    fields.forEachRowField([&](auto tag, auto data) { all.back().push_back(toField(tag, data)); },
                           [&](std::size_t row) {
                               ended.push_back(row);
                               all.emplace_back();
                           });
    all.pop_back();
    EXPECT_EQ(all, std::vector<Row>(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end()))
        << "all rows in one pass";
    EXPECT_EQ(ended.size(), rows.size() - first);
    for (std::size_t at = 0; at < ended.size(); ++at)
        EXPECT_EQ(ended[at], first + at);
}

// Blocks of 300 bytes: a field takes its size and 2, and a field goes into a block only while
// FieldStore::kCopyPiece (32) bytes stay free after it. A field of 200 leaves 98 bytes, of which
// a field of 64 takes the last it may (32 stay free), one of 65 one byte too many.
constexpr FieldStore::BlockSizes kSmall{300, 300};

TEST(FieldStore, RowsComeBackWholeAcrossBlockEnds) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::size_t>> sizes; ///< of each row's fields
        std::size_t blocks;
        FieldStore::BlockSizes blockSizes = kSmall;
    };
    const Case cases[] = {
        {"a field that takes the last room a block has", {{200, 64}}, 1},
        {"a field that would cross the block's end goes whole into the next", {{200, 65}}, 2},
        {"the next field after a full block starts the next block", {{200, 64, 1}}, 2},
        {"a row that starts exactly at a block's end", {{200, 64}, {10, 20}}, 2},
        {"an empty row at a block's end", {{200, 64}, {}, {5}}, 2},
        {"an empty row at a block's end, and the next too", {{200, 64}, {}, {}}, 1},
        {"a row over three blocks", {{1}, {200, 200, 200}, {3}}, 3},
        {"the longest field in the smallest block",
         {{255}, {255}},
         2,
         {FieldStore::kSmallestBlock, FieldStore::kSmallestBlock}},
        {"blocks double up to the largest", {{200}, {200, 200}, {200, 200}, {200}}, 4, {300, 600}},
        {"no rows", {}, 0},
        {"rows without fields", {{}, {}}, 0},
    };
    for (const Case& c : cases) {
        for (const bool padded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (padded ? ", padded" : ""));
            FieldStore fields(c.blockSizes);
            const auto rows = rowsOfSizes(c.sizes);
            store(fields, rows, padded);
            EXPECT_EQ(fields.blockCount(), c.blocks);
            expectRows(fields, rows);
        }
    }
}

TEST(FieldStore, RandomRowsComeBackWholeInSmallGrowingBlocks) {
    std::mt19937 random(7);
    std::vector<std::vector<std::size_t>> sizes(2000);
    for (auto& row : sizes) {
        row.resize(random() % 6);
        for (auto& size : row)
            size = 1 + random() % (random() % 4 == 0 ? 255 : 12);
    }
    FieldStore fields({FieldStore::kSmallestBlock, 4 * FieldStore::kSmallestBlock});
    const auto rows = rowsOfSizes(sizes);
    store(fields, rows, true);
    EXPECT_GT(fields.blockCount(), 50u);
    expectRows(fields, rows);
}

TEST(FieldStore, RowsKeptAfterTheOnesBeforeWereForgottenComeBackWholeAsRowsGoOnComing) {
    // A reader of a growing log forgets all but the last row now and then, at any place: a row
    // at a block's start, inside one, across blocks, every row, or none new.
    std::mt19937 random(11);
    std::vector<std::vector<std::size_t>> sizes(20000); // past a block of row starts
    for (auto& row : sizes) {
        row.resize(random() % 5);
        for (auto& size : row)
            size = 1 + random() % (random() % 4 == 0 ? 255 : 12);
    }
    const auto rows = rowsOfSizes(sizes);
    FieldStore fields({FieldStore::kSmallestBlock, 2 * FieldStore::kSmallestBlock});
    std::vector<Row> stored;
    std::size_t first = 0;
    std::size_t mostBlocks = 0;
    for (std::size_t at = 0; at < rows.size();) {
        const std::size_t next = std::min(rows.size(), at + random() % 40);
        const std::vector<Row> more(rows.begin() + static_cast<std::ptrdiff_t>(at),
                                    rows.begin() + static_cast<std::ptrdiff_t>(next));
        store(fields, more, random() % 2 == 0);
        stored.insert(stored.end(), more.begin(), more.end());
        at = next;
        first = std::max(first, stored.size() - std::min<std::size_t>(stored.size(), random() % 3));
        fields.forgetRowsBefore(first);
        mostBlocks = std::max(mostBlocks, fields.blockCount());
        expectRows(fields, stored, first);
        if (testing::Test::HasFailure()) return;
    }
    // A few rows' worth of blocks at any time, not the whole log's.
    EXPECT_LE(mostBlocks, 30u);
}

TEST(FieldStore, RefusesBlocksTooSmallForAField) {
    EXPECT_THROW(FieldStore({FieldStore::kSmallestBlock - 1, 1 << 20}), std::invalid_argument);
    EXPECT_THROW(FieldStore({1000, 999}), std::invalid_argument);
}

} // namespace
} // namespace quillet
