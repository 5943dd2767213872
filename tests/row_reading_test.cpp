/*
 * Checks the row index and the row reader against data built in memory. The index tests push
 * ascending offsets and ask for them back by row number. The reader tests turn random rows into
 * log bytes with writeLog, which also notes where the rows start and where the last one ends, then
 * read rows back between two neighbouring starts and compare them with the originals. Further
 * cases give the reader wrong bounds, a shortened file, or a file that grows between two reads.
 * The random generators have fixed seeds, so a failure can be repeated.
 */
#include "io/memory_file.h"
#include "table/row_index.h"
#include "table/row_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The index of where rows start

struct IndexCase {
    const char* name;
    std::vector<std::uint64_t> distances; ///< repeated to make the rows
    std::size_t rows;
};

TEST(RowIndex, GivesBackEveryRowsStartInAnyOrder) {
    const IndexCase cases[] = {
        {"one row", {7}, 1},
        {"records of one size, a block less one", {45}, 127},
        {"records of one size, a block", {45}, 128},
        {"records of one size, a block and one", {45}, 129},
        {"sizes that vary a little", {40, 44, 51, 47, 39}, 1000},
        {"one record of several gigabytes among small ones", {3, 5000000000ULL, 4, 9}, 700},
        {"distances taking all 64 bits beyond the least", {1, 0x7FFFFFFFFFFFFFFFULL}, 2},
        {"distances that straddle the index's words", {1, 1u << 20, 3, (1u << 19) + 5}, 2000},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowIndex index;
        std::vector<std::uint64_t> starts;
        std::uint64_t at = 16;
        for (std::size_t row = 0; row < c.rows; ++row) {
            starts.push_back(at);
            index.push(at);
            // The distances are used in turn and start over when they run out: 40, 44, 51 after a
            // first start of 16 give the starts 16, 56, 100 and 151.
            at += c.distances[row % c.distances.size()];
        }
        ASSERT_EQ(index.size(), starts.size());
        for (std::size_t row = 0; row < starts.size(); ++row)
            ASSERT_EQ(index[row], starts[row]) << "row " << row << " in order";
        // The row number is unsigned, so it is tested before it is lowered: the body sees the last
        // row first and row 0 last, with no wrap below zero.
        for (std::size_t row = starts.size(); row-- > 0;)
            ASSERT_EQ(index[row], starts[row]) << "row " << row << " backwards";
        std::mt19937 random(5);
        for (int ask = 0; ask < 500; ++ask) {
            const std::size_t row = random() % starts.size();
            ASSERT_EQ(index[row], starts[row]) << "row " << row << " at random";
        }
    }
}

TEST(RowIndex, TakesAboutAByteARowForRecordsOfVaryingSize) {
    RowIndex index;
    std::mt19937 random(1);
    std::uint64_t at = 0;
    const std::size_t rows = 1 << 20;
    for (std::size_t row = 0; row < rows; ++row) {
        index.push(at);
        at += 30 + random() % 30; // within 32 of the least: five bits beyond it
    }
    // For 1,048,576 rows the limit is about 1,153,433 bytes. Five bits a row take 655,360 of them,
    // which leaves under half a byte a row for whatever else the index keeps; plain 64-bit starts
    // would take 8,388,608.
    EXPECT_LT(index.memoryBytes(), rows * 1.1);
}

// Rows read from the log

struct Field {
    std::uint8_t tag;
    Bytes data;
    // Lets whole rows be compared with ASSERT_EQ, by tag and by every data byte.
    friend bool operator==(const Field&, const Field&) = default;
};
using Row = std::vector<Field>;

constexpr std::uint8_t kMarker = 0xFF;

/// A log of `rows` (marker, then fields, with a filler and an empty field here and there), and
/// where each row starts, with where the last one ends.
struct WrittenLog {
    // Shared, so a copy of a WrittenLog refers to the same file, while its starts are its own.
    std::shared_ptr<MemoryFile> file = std::make_shared<MemoryFile>();
    // Holds one entry more than there are rows, so that row i lies from starts[i] up to starts[i +
    // 1], the last row included.
    std::vector<std::uint64_t> starts;
};

WrittenLog writeLog(const std::vector<Row>& rows, std::size_t header) {
    WrittenLog log;
    for (std::size_t i = 0; i < header; ++i)
        log.file->append(std::uint8_t{0x42});
    int serial = 0;
    for (const Row& row : rows) {
        log.starts.push_back(log.file->length());
        log.file->append(kMarker);
        for (const Field& field : row) {
            // The serial number runs on through the whole log, not row by row. Fields 5, 10 and so
            // on get a filler before them, fields 7, 14 and so on an empty field; field 35 gets
            // both, the filler first. Neither is in the rows given, so a reader must leave both
            // out for its rows to compare equal.
            if (++serial % 5 == 0) log.file->append(std::uint8_t{0}); // filler
            if (serial % 7 == 0) {                                    // a field of no bytes
                const std::uint8_t empty[] = {field.tag, 0};
                log.file->append(empty);
            }
            // The length takes one byte, so a field may hold at most 255 bytes; 256 would be
            // written as 0, a field of no bytes.
            const std::uint8_t head[] = {field.tag, static_cast<std::uint8_t>(field.data.size())};
            log.file->append(head);
            log.file->append(field.data);
        }
    }
    log.starts.push_back(log.file->length());
    return log;
}

/// Random rows of up to `fieldsPerRow` fields of 1 to 255 bytes, data bytes holding the marker too.
std::vector<Row> randomRows(std::size_t count, std::size_t fieldsPerRow, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Row> rows(count);
    for (Row& row : rows) {
        // May give no fields at all: such a row is written as its marker alone.
        row.resize(random() % (fieldsPerRow + 1));
        for (Field& field : row) {
            field.tag = static_cast<std::uint8_t>(1 + random() % 254); // neither filler nor marker
            // About one field in four may have up to 255 bytes, the others up to 12, and none is
            // empty. The language does not fix which of the two inner calls draws first, so the
            // rows may differ between compilers; tests should compare with the rows themselves,
            // not with fixed bytes.
            field.data.resize(1 + random() % (random() % 4 == 0 ? 255 : 12));
            for (auto& byte : field.data)
                byte = static_cast<std::uint8_t>(random());
        }
    }
    return rows;
}

Row readRow(RowReader& reader, MemoryFile& file, const WrittenLog& log, std::size_t row) {
    Row got;
    reader.forEachField(file, log.starts[row], log.starts[row + 1], kMarker,
                        [&](std::uint8_t tag, std::span<const std::uint8_t> data) {
                            // The bytes are copied, so the comparison does not depend on how long
                            // the reader keeps its memory.
                            got.push_back({tag, Bytes(data.begin(), data.end())});
                        });
    return got;
}

TEST(RowReader, RowsComeBackWholeWhereverTheyLieAgainstBlocks) {
    const std::vector<Row> rows = randomRows(400, 6, 3);
    const WrittenLog log = writeLog(rows, 7);
    struct SizesCase {
        const char* name;
        RowReader::Sizes sizes;
    };
    // Blocks far smaller than the rows make rows cross their ends, start exactly at one and lie
    // in one; records longer than largestWhole are read in pieces.
    const SizesCase cases[] = {
        {"the table's own sizes", {}},
        {"blocks of 300 bytes, two kept", {300, 2, 1 << 20}},
        {"blocks of one byte", {1, 1, 1 << 20}},
        {"records read in pieces of the longest item", {300, 2, 257}},
    };
    for (const SizesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One reader serves both passes, so blocks kept from earlier rows are in play when later
        // ones are asked for. The longest item is 257 bytes: tag, length and 255 of data.
        RowReader reader(c.sizes);
        for (std::size_t row = 0; row < rows.size(); ++row)
            ASSERT_EQ(readRow(reader, *log.file, log, row), rows[row]) << "row " << row;
        std::mt19937 random(9);
        for (int ask = 0; ask < 400; ++ask) {
            const std::size_t row = random() % rows.size();
            ASSERT_EQ(readRow(reader, *log.file, log, row), rows[row]) << "row " << row;
        }
    }
}

TEST(RowReader, AFieldMayBeReadPastItsEnd) {
    // Every field of a block's last row ends at most the promised bytes before readable memory
    // ends; the sanitizers see a read past it.
    const std::vector<Row> rows = randomRows(50, 3, 4);
    const WrittenLog log = writeLog(rows, 2);
    RowReader reader({256, 1, 1 << 20});
    for (std::size_t row = 0; row < rows.size(); ++row) {
        reader.forEachField(*log.file, log.starts[row], log.starts[row + 1], kMarker,
                            [&](std::uint8_t, std::span<const std::uint8_t> data) {
                                // For a field of 10 bytes this reads index 9 plus the promised
                                // count, the last byte promised. Storing it in a volatile keeps
                                // the compiler from dropping the read.
                                volatile std::uint8_t last =
                                    data.data()[data.size() - 1 + RowReader::kReadableAfterField];
                                (void)last;
                            });
    }
}

TEST(RowReader, ALogThatNoLongerHoldsTheRecordFails) {
    const std::vector<Row> rows = randomRows(20, 4, 6);
    const WrittenLog log = writeLog(rows, 4);
    const std::size_t row = 10;
    struct ChangeCase {
        const char* name;
        std::uint64_t start;
        std::uint64_t end;
        std::size_t fileLength;
    };
    // The first three cases leave the log whole and give wrong bounds: the third spans rows 10 and
    // 11, so row 11's marker turns up inside the range. The fourth keeps the right bounds but only
    // three bytes from the row's start.
    const ChangeCase cases[] = {
        {"a row that no longer starts with the marker", log.starts[row] + 1, log.starts[row + 1],
         log.file->length()},
        {"a row whose last field would run past its end", log.starts[row], log.starts[row + 1] - 1,
         log.file->length()},
        {"a row running into the next record's marker", log.starts[row], log.starts[row + 2],
         log.file->length()},
        {"a log cut short within the row", log.starts[row], log.starts[row + 1],
         static_cast<std::size_t>(log.starts[row]) + 3},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile file;
        Bytes bytes(log.file->length());
        (void)log.file->readAt(0, bytes.data(), bytes.size());
        file.append(std::span<const std::uint8_t>(bytes.data(), c.fileLength));
        for (const RowReader::Sizes sizes :
             {RowReader::Sizes{}, RowReader::Sizes{16, 1, 1 << 20}, RowReader::Sizes{16, 1, 257}}) {
            // A new reader for each of the sizes, so no block read earlier can hide the failure,
            // and reading whole or in pieces must fail alike.
            RowReader reader(sizes);
            EXPECT_THROW(reader.forEachField(file, c.start, c.end, kMarker,
                                             [](std::uint8_t, std::span<const std::uint8_t>) {}),
                         LogReadError);
        }
    }
}

TEST(RowReader, ABlockReadWhileTheLogWasShorterIsReadAgain) {
    const std::vector<Row> rows = randomRows(6, 3, 8);
    const WrittenLog log = writeLog(rows, 2);
    Bytes bytes(log.file->length());
    (void)log.file->readAt(0, bytes.data(), bytes.size());
    MemoryFile growing;
    // The third start is where row 2 ends, so the file holds rows 0 to 2 and nothing more.
    growing.append(std::span<const std::uint8_t>(bytes.data(), log.starts[3]));
    WrittenLog first = log;
    // Both reads must go through this one reader; a second one would have no block from the
    // shorter file to keep.
    RowReader reader;
    EXPECT_EQ(readRow(reader, growing, first, 2), rows[2]);
    growing.append(
        std::span<const std::uint8_t>(bytes.data() + log.starts[3], bytes.size() - log.starts[3]));
    // Row 4 lies wholly in the part just added, so a block kept from the first read cannot supply
    // it.
    EXPECT_EQ(readRow(reader, growing, first, 4), rows[4]);
}

} // namespace
} // namespace quillet
