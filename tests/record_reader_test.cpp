/*
 * Builds small logs byte by byte, loads them and compares the outcome, columns, rows and sometimes
 * widths and host calls with exact expectations. Together the cases fix how bytes after the header
 * are split into items: the marker starts a row, a zero is skipped, and other values are a tag
 * followed by a length byte and that many data bytes. Functions returning lists of cases feed one
 * parameterized test body, and readInPlace derives padded twins from the same lists. Tests that
 * load more than once work on the fixture's shared table and host, so they call reset() between
 * loads. The last test calls readRecords directly, without the fixture.
 */
#include "io/binary_file.h"
#include "load_fixture.h"
#include "logfile/record_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test {
namespace {

using RecordReader = LoadTest;

/// One load of a hand-made log and what it must leave behind. Widths and host calls are
/// checked only when the case states them.
struct ReadCase {
    // Serves as the test's name suffix after caseName has rewritten it, so it must stay distinct
    // within one instantiation even once punctuation is lost.
    std::string name;
    LogBytes log;
    DefinitionSettings settings{};
    LoadOutcome outcome = LoadOutcome::Filled;
    // Columns and rows are compared in every case, so leaving rows out asserts that the table has
    // none; it does not skip the check.
    Texts columns{};
    Rows rows{};
    std::optional<std::vector<int>> widths{};
    std::optional<Texts> calls{};
};

// A failure shows the case by its name rather than as a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so every other
// character becomes an underscore: "-1 is not byte FF" turns into "_1_is_not_byte_FF". Names that
// differ only in punctuation would collide.
std::string caseName(const testing::TestParamInfo<ReadCase>& info) {
    std::string name = info.param.name;
    // The cast matters because isalnum is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (char& c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    return name;
}

// Each case runs on a new fixture object, so the cases need no reset() between them.
class RecordReaderTable : public LoadTest, public testing::WithParamInterface<ReadCase> {};

// The load has to come first, since the later checks read what it left in the table and the host.
// They are EXPECTs, so one failing case reports every difference at once.
TEST_P(RecordReaderTable, Loads) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(load(c.log, c.settings).outcome, c.outcome);
    EXPECT_EQ(columnCaptions(table), c.columns);
    if (c.widths) {
        EXPECT_EQ(columnWidths(table), *c.widths);
    }
    EXPECT_EQ(rowTexts(table), c.rows);
    if (c.calls) {
        EXPECT_EQ(host.calls, *c.calls);
    }
}

// Assigned to calls, this makes the optional hold an empty list, which demands that the host was
// not called. A case that omits calls leaves the optional empty and checks nothing.
const Texts kNoCalls{};

std::vector<ReadCase> rendersAFieldByTheColumnThatReceivesItsTag() {
    // FF starts row 1, then tag 01 with length 2 carries 41 42, FF starts row 2, and the last 00
    // is a filler. The same two bytes show as "AB" under the s01 caption, but as "41 42 ",
    // trailing space included, in the column made automatically.
    const auto log = afterHeader().raw({0xFF, 0x01, 0x02, 0x41, 0x42, 0xFF, 0x00});
    return {
        {.name = "text column",
         .log = log,
         .settings = {.captions = {"Name (s01)"}},
         .columns = {"#", "Name (s01)"},
         .rows = {{"1", "AB"}, {"2", ""}},
         .calls = kNoCalls},
        {.name = "automatic column",
         .log = log,
         .columns = {"#", "(n01)"},
         .rows = {{"1", "41 42 "}, {"2", ""}},
         .calls = kNoCalls},
    };
}
// All instantiations share one test body and one fixture, so the prefix given here is what keeps
// equal case names in different groups apart.
INSTANTIATE_TEST_SUITE_P(RendersAFieldByTheColumnThatReceivesItsTag, RecordReaderTable,
                         testing::ValuesIn(rendersAFieldByTheColumnThatReceivesItsTag()), caseName);

// The caption's column comes from the definition and is there even when no record follows. With
// the default marker, three zeros start no row.
std::vector<ReadCase> aLogOfFillersOrHeaderAloneHasNoRows() {
    const DefinitionSettings settings{.captions = {"A (s01)"}};
    const Texts columns{"#", "A (s01)"};
    return {
        {.name = "header alone",
         .log = afterHeader(),
         .settings = settings,
         .columns = columns,
         .calls = kNoCalls},
        {.name = "fillers",
         .log = afterHeader().raw({0, 0, 0}),
         .settings = settings,
         .columns = columns,
         .calls = kNoCalls},
    };
}
INSTANTIATE_TEST_SUITE_P(ALogOfFillersOrHeaderAloneHasNoRows, RecordReaderTable,
                         testing::ValuesIn(aLogOfFillersOrHeaderAloneHasNoRows()), caseName);

std::vector<ReadCase> aMarkerOutsideTheByteRangeStartsNoRecord() {
    std::vector<ReadCase> cases;
    // Both values would match a real byte if they were narrowed to eight bits: 256 would become 0
    // and turn the fillers into rows, and -1 would become FF. The comparison therefore has to keep
    // the full integer.
    for (const int marker : {256, -1}) {
        const std::string name = "marker " + std::to_string(marker);
        cases.push_back({.name = name + " over fillers",
                         .log = afterHeader().raw({0, 0}),
                         .settings = {.marker = marker},
                         .columns = {"#"},
                         .calls = kNoCalls});
        // With no row ever started, the first field has nowhere to go.
        cases.push_back({.name = name + " before a field",
                         .log = afterHeader().raw({0xFF, 0x00}).field(0x01, {5}),
                         .settings = {.marker = marker},
                         .outcome = LoadOutcome::Corrupted,
                         .columns = {"#", "(n01)"},
                         .calls = messageAndEnd(".DEF or .LOG corrupted")});
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(AMarkerOutsideTheByteRangeStartsNoRecord, RecordReaderTable,
                         testing::ValuesIn(aMarkerOutsideTheByteRangeStartsNoRecord()), caseName);

// A log may end right after a marker or after a whole field without failing. The marker alone
// creates the row, so a record without fields still shows its number and empty cells.
std::vector<ReadCase> showsWhereTheLogEnds() {
    const DefinitionSettings settings{.captions = {"A (n01)"}};
    const Texts columns{"#", "A (n01)"};
    return {
        {.name = "with a marker",
         .log = afterHeader().raw({0xFF}).field(0x01, {5}).raw({0xFF}),
         .settings = settings,
         .columns = columns,
         .rows = {{"1", "5"}, {"2", ""}},
         .calls = kNoCalls},
        {.name = "with a complete field",
         .log = afterHeader().raw({0xFF}).field(0x01, {5}).raw({0xFF}).field(0x01, {6}),
         .settings = settings,
         .columns = columns,
         .rows = {{"1", "5"}, {"2", "6"}},
         .calls = kNoCalls},
        {.name = "with two records without fields",
         .log = afterHeader().raw({0xFF, 0xFF}),
         .settings = settings,
         .columns = columns,
         .rows = {{"1", ""}, {"2", ""}},
         .calls = kNoCalls},
    };
}
INSTANTIATE_TEST_SUITE_P(ShowsWhereTheLogEnds, RecordReaderTable,
                         testing::ValuesIn(showsWhereTheLogEnds()), caseName);

// A cut field is dropped quietly: the outcome stays at its default, Filled, and the row opened
// before it remains.
std::vector<ReadCase> dropsAFieldCutShortByTheEndOfTheLog() {
    // Leaves row 2 open and empty, so whatever a case appends belongs to that row.
    const auto start = [] { return afterHeader().raw({0xFF}).field(0x01, {5}).raw({0xFF}); };
    // Widths are stated to show that the lost field widens nothing: 80 is the ten-character
    // caption at 8 per character, and 50 is the width of the "#" column. The unchanged column list
    // shows that the cut tag 7F gets no column either.
    const auto cutShort = [](std::string name, LogBytes log, Rows rows) {
        return ReadCase{.name = std::move(name),
                        .log = std::move(log),
                        .settings = {.captions = {"Name (n01)"}},
                        .columns = {"#", "Name (n01)"},
                        .rows = std::move(rows),
                        .widths = std::vector<int>{50, 80},
                        .calls = kNoCalls};
    };
    // The second case announces three bytes and supplies two; the third announces one and supplies
    // none. In the last, 01 02 AA would have replaced the 6 already in the cell, but being
    // incomplete it leaves the 6 in place.
    return {
        cutShort("unnamed tag without length", start().raw({0x7F}), {{"1", "5"}, {"2", ""}}),
        cutShort("unnamed tag missing data", start().raw({0x7F, 0x03, 0xAA, 0xBB}),
                 {{"1", "5"}, {"2", ""}}),
        cutShort("unnamed tag with no data", start().raw({0x7F, 0x01}), {{"1", "5"}, {"2", ""}}),
        cutShort("named tag missing data", start().raw({0x01, 0x04, 0xAA}),
                 {{"1", "5"}, {"2", ""}}),
        cutShort("earlier field of the record kept",
                 start().field(0x01, {6}).raw({0x01, 0x02, 0xAA}), {{"1", "5"}, {"2", "6"}}),
    };
}
INSTANTIATE_TEST_SUITE_P(DropsAFieldCutShortByTheEndOfTheLog, RecordReaderTable,
                         testing::ValuesIn(dropsAFieldCutShortByTheEndOfTheLog()), caseName);

std::vector<ReadCase> aFieldBeforeTheFirstRecordFailsTheLoad() {
    // No rows are given, so none may exist: the load stops at the field and does not go on to the
    // marker behind it. The definition's column stays in the table after the failure.
    const auto corrupted = [](std::string name, LogBytes log, Texts columns) {
        return ReadCase{.name = std::move(name),
                        .log = std::move(log),
                        .settings = {.captions = {"Name (s01)"}},
                        .outcome = LoadOutcome::Corrupted,
                        .columns = std::move(columns),
                        .calls = messageAndEnd(".DEF or .LOG corrupted")};
    };
    return {
        corrupted("named tag first", afterHeader().field(0x01, {5}).raw({0xFF}),
                  {"#", "Name (s01)"}),
        corrupted("after fillers", afterHeader().raw({0, 0}).field(0x01, {5}).raw({0xFF}),
                  {"#", "Name (s01)"}),
        // The field's column is found before the field is stored, so it stays.
        corrupted("unnamed tag first", afterHeader().field(0x7F, {5}).raw({0xFF}),
                  {"#", "Name (s01)", "(n7F)"}),
    };
}
INSTANTIATE_TEST_SUITE_P(AFieldBeforeTheFirstRecordFailsTheLoad, RecordReaderTable,
                         testing::ValuesIn(aFieldBeforeTheFirstRecordFailsTheLoad()), caseName);

std::vector<ReadCase> rejectsAWrongVersion() {
    // The log is given whole rather than through afterHeader(), because the version bytes are what
    // varies. Most of the logs hold a marker, yet no rows are expected: a mismatch ends the load
    // before any item is read.
    const auto wrong = [](std::string name, const Bytes& log, int version1, int version2) {
        return ReadCase{
            .name = std::move(name),
            .log = LogBytes().raw(log),
            .settings = {.version1 = version1, .version2 = version2, .captions = {"Name (s01)"}},
            .outcome = LoadOutcome::WrongVersion,
            .columns = {"#", "Name (s01)"},
            .calls = messageAndEnd("Wrong log version.")};
    };
    // Narrowing to a byte would let three of these pass: 256 would become 0 and match a zero byte
    // in either position, and -1 would match FF. A log too short to hold both version bytes counts
    // as a wrong version and not as corruption, even when its one byte is the right one.
    return {
        wrong("both bytes differ", {2, 1, 0xFF, 0x01, 0x01, 0x05}, 1, 0),
        wrong("first byte differs", {2, 0, 0xFF, 0x01, 0x01, 0x05}, 1, 0),
        wrong("second byte differs", {1, 1, 0xFF, 0x01, 0x01, 0x05}, 1, 0),
        wrong("version byte 256 never matches", {0, 0, 0xFF}, 256, 0),
        wrong("second version byte 256", {1, 0, 0xFF}, 1, 256),
        wrong("-1 is not byte FF", {0xFF, 0xFF, 0xFF}, -1, -1),
        wrong("empty log", {}, 1, 0),
        wrong("log of one byte", {1}, 1, 0),
    };
}
INSTANTIATE_TEST_SUITE_P(RejectsAWrongVersion, RecordReaderTable,
                         testing::ValuesIn(rejectsAWrongVersion()), caseName);

std::vector<ReadCase> aLogEndingInsideItsHeaderHasColumnsAndNoRows() {
    // Both logs carry the right two version bytes but end before byte 16. That is a successful
    // load without rows, and the FF at offset 2 is still header and starts no record.
    const DefinitionSettings settings{.headerLength = 16, .captions = {"A"}};
    return {
        {.name = "version bytes alone",
         .log = LogBytes().raw({1, 0}),
         .settings = settings,
         .columns = {"#", "A"},
         .calls = kNoCalls},
        {.name = "a record inside the header",
         .log = LogBytes().raw({1, 0, 0xFF, 0x01, 0x01}),
         .settings = settings,
         .columns = {"#", "A"},
         .calls = kNoCalls},
    };
}
INSTANTIATE_TEST_SUITE_P(ALogEndingInsideItsHeaderHasColumnsAndNoRows, RecordReaderTable,
                         testing::ValuesIn(aLogEndingInsideItsHeaderHasColumnsAndNoRows()),
                         caseName);

std::vector<ReadCase> passesOverTheWholeHeaderHoweverLong() {
    std::vector<ReadCase> cases;
    for (const int headerLength : {3, 16, 256, 257, 300, 5000}) {
        // Header bytes that would read as markers and fields if they were taken as items.
        auto log = LogBytes().raw({1, 0});
        // Starts at 2 to keep the version bytes 1 and 0 intact; from there even offsets hold FF
        // and odd ones 01.
        for (int i = 2; i < headerLength; ++i)
            log.raw({i % 2 == 0 ? 0xFF : 0x01});
        // One record directly after the header exposes an error of a single byte. With a header of
        // 3 bytes, starting one byte early would read the header's FF as a marker and give two
        // rows; starting one byte late would miss the real marker and fail on a field without a
        // row.
        log.raw({0xFF}).field(0x02, {9});
        cases.push_back({.name = std::to_string(headerLength) + " bytes",
                         .log = log,
                         .settings = {.headerLength = headerLength},
                         .columns = {"#", "(n02)"},
                         .rows = {{"1", "9"}},
                         .calls = kNoCalls});
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(PassesOverTheWholeHeaderHoweverLong, RecordReaderTable,
                         testing::ValuesIn(passesOverTheWholeHeaderHoweverLong()), caseName);

/// The same cases with their items far from both ends of the log, where the reader takes them
/// in place from its buffer rather than a byte at a time: fillers, which change nothing, after
/// the header and, where `after` (not for a log that ends in a cut-short field, whose data the
/// fillers would become), after the body. A log shorter than its header or with marker 0 (whose
/// fillers would be records) has no such twin.
std::vector<ReadCase> readInPlace(std::vector<ReadCase> cases, bool after) {
    constexpr std::size_t kFillers = 600;
    std::vector<ReadCase> twins;
    // The twins keep the expectations of their originals unchanged, since the fillers may affect
    // neither rows nor columns.
    for (auto& c : cases) {
        const Bytes& bytes = c.log.bytes();
        const auto header = static_cast<std::size_t>(c.settings.headerLength);
        // The size test also keeps the iterator arithmetic below within the vector. A log exactly
        // as long as its header passes, while the empty and one-byte logs of the version cases are
        // left out.
        if (c.settings.marker == 0 || bytes.size() < header) continue;
        // The header goes first and unpadded, because the version bytes must stay at offsets 0 and
        // 1.
        Bytes padded(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header));
        padded.insert(padded.end(), kFillers, 0);
        padded.insert(padded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(header),
                      bytes.end());
        if (after) padded.insert(padded.end(), kFillers, 0);
        c.name += " read in place";
        // This replaces the log that `bytes` refers to, so it has to come after the last use of
        // `bytes`.
        c.log = LogBytes().raw(padded);
        twins.push_back(std::move(c));
    }
    return twins;
}
// All groups share this one prefix, so case names must be unique across the groups and not just
// within each. The logs that end inside their header are not listed, as readInPlace would skip
// every one of them.
INSTANTIATE_TEST_SUITE_P(ReadInPlace, RecordReaderTable, testing::ValuesIn([] {
                             std::vector<ReadCase> all;
                             // Elements of a braced list are const, so each group is copied into
                             // `group` before it can be moved on.
                             for (auto group :
                                  {rendersAFieldByTheColumnThatReceivesItsTag(),
                                   aLogOfFillersOrHeaderAloneHasNoRows(),
                                   aMarkerOutsideTheByteRangeStartsNoRecord(),
                                   showsWhereTheLogEnds(), aFieldBeforeTheFirstRecordFailsTheLoad(),
                                   rejectsAWrongVersion(), passesOverTheWholeHeaderHoweverLong()}) {
                                 for (auto& c : readInPlace(std::move(group), true))
                                     all.push_back(std::move(c));
                             }
                             // Fillers after these logs would complete the cut fields: 7F 03 AA BB
                             // followed by 00 would be a whole field of three bytes.
                             for (auto& c :
                                  readInPlace(dropsAFieldCutShortByTheEndOfTheLog(), false))
                                 all.push_back(std::move(c));
                             return all;
                         }()),
                         caseName);

TEST_F(RecordReader, AFieldBeforeTheFirstRecordIsPlacedAtItsTagWhereverItLies) {
    // Near the start, in the middle of the first buffer, and past the first refill.
    for (const std::size_t fillers : {std::size_t{0}, std::size_t{1000}, std::size_t{300000}}) {
        SCOPED_TRACE(fillers);
        // Without this, the table and host would still hold what the previous round left.
        reset();
        auto log = afterHeader().raw(Bytes(fillers, 0)).field(0x01, {5}).raw({0xFF});
        // Keeps the field well away from the end of the log, even in the round without leading
        // fillers.
        log.raw(Bytes(1000, 0));
        const auto result = load(log);
        EXPECT_EQ(result.outcome, LoadOutcome::Corrupted);
        EXPECT_EQ(result.diagnostic.kind, FailureKind::MalformedLog);
        // The position is that of the field's tag, counted from the start of the log with the two
        // header bytes included: 2, 1002 and 300002.
        EXPECT_EQ(result.diagnostic.byte, 2 + fillers);
        EXPECT_EQ(result.diagnostic.reason, "field before the first record");
    }
}

// The marker is tested before the filler rule, so a zero that would otherwise be skipped starts a
// row. Here 00 opens row 1, 01 01 07 is its field, and the last 00 opens row 2. Zeros inside a
// field, as length or data, are not items and start nothing.
TEST_F(RecordReader, MarkerZeroMakesEveryZeroByteARecord) {
    const auto log = afterHeader().raw({0x00, 0x01, 0x01, 0x07, 0x00});
    EXPECT_EQ(load(log, {.marker = 0}).outcome, LoadOutcome::Filled);
    EXPECT_EQ(columnCaptions(table), (Texts{"#", "(n01)"}));
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "7"}, {"2", ""}}));
}

// C8 is 200 as an unsigned byte but -56 as a signed one, which would never equal the marker.
TEST_F(RecordReader, ComparesTheMarkerWithTheByteAsAnUnsignedValue) {
    const auto log = afterHeader().raw({0xC8}).field(0x01, {5}).raw({0xC8});
    EXPECT_EQ(load(log, {.marker = 200}).outcome, LoadOutcome::Filled);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "5"}, {"2", ""}}));
}

// Covers each place where an item may begin: after the header, after a marker, after a field and
// at the end. A zero that follows a tag is a length instead.
TEST_F(RecordReader, SkipsFillerBytes) {
    const auto log = afterHeader().raw({0, 0, 0xFF, 0, 0}).field(0x01, {5}).raw({0, 0xFF, 0});
    EXPECT_EQ(load(log).outcome, LoadOutcome::Filled);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "5"}, {"2", ""}}));
}

// The empty field writes 7F 00. The test loads a log with it and one without it, and requires the
// same columns, widths and rows, so tag 7F must not gain a column.
TEST_F(RecordReader, AZeroLengthFieldChangesNothing) {
    const auto withEmpty =
        afterHeader().raw({0xFF}).field(0x01, {5}).field(0x7F, {}).field(0x02, {6}).raw({0xFF});
    EXPECT_EQ(load(withEmpty).outcome, LoadOutcome::Filled);
    // Copies are taken here because reset() is about to discard the table they come from.
    const auto columns = columnCaptions(table);
    const auto widths = columnWidths(table);
    const auto rows = rowTexts(table);
    EXPECT_EQ(columns, (Texts{"#", "(n01)", "(n02)"}));
    EXPECT_EQ(rows, (Rows{{"1", "5", "6"}, {"2", "", ""}}));

    reset();
    EXPECT_EQ(load(afterHeader().raw({0xFF}).field(0x01, {5}).field(0x02, {6}).raw({0xFF})).outcome,
              LoadOutcome::Filled);
    EXPECT_EQ(columnCaptions(table), columns);
    EXPECT_EQ(columnWidths(table), widths);
    EXPECT_EQ(rowTexts(table), rows);
}

// An empty field does not count as the latest value of its tag, so the 5 stays rather than giving
// way to an empty cell.
TEST_F(RecordReader, AZeroLengthFieldDoesNotClearItsCell) {
    const auto log = afterHeader().raw({0xFF}).field(0x01, {5}).field(0x01, {});
    EXPECT_EQ(load(log).outcome, LoadOutcome::Filled);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "5"}}));
}

// The first FF and the 80 are version bytes 255 and 128; only the third byte is a marker. Read as
// signed chars, the two would be -1 and -128 and be rejected.
TEST_F(RecordReader, AcceptsVersionBytesAtTheTopOfTheByteRange) {
    const auto log = LogBytes().raw({0xFF, 0x80, 0xFF}).field(0x01, {5});
    EXPECT_EQ(load(log, {.version1 = 255, .version2 = 128}).outcome, LoadOutcome::Filled);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "5"}}));
}

TEST_F(RecordReader, ShortDateFieldsShowNoBytesOfEarlierReads) {
    // A header and fields full of digits before short date fields: none of those bytes may show
    // up in the positions a short field does not cover.
    auto log = LogBytes().raw({1, 0});
    // Fourteen digits after the two version bytes fill the header up to its 16 bytes.
    for (int i = 0; i < 14; ++i)
        log.raw({'9'});
    // Short and full fields alternate on purpose: row 3 follows a complete time stamp and row 5 a
    // complete date, so bytes left over from those would show.
    log.raw({0xFF})
        .field(0x02, {5})
        .text(0x03, "10/17")
        .raw({0xFF})
        .field(0x02, {0xD4, 0x07, 0x0A, 0x00, 0x11, 0x00, 0x09, 0x00, 0x05, 0x00, 0x2A, 0x00})
        .raw({0xFF})
        .field(0x02, {0xD4, 0x07, 0x0A, 0x00})
        .raw({0xFF})
        .text(0x03, "12/31/99")
        .raw({0xFF})
        .text(0x03, "10/1");
    EXPECT_EQ(load(log, {.headerLength = 16, .captions = {"Stamp (t02)", "Day (x03)"}}).outcome,
              LoadOutcome::Filled);
    // The binary stamp is a run of 16-bit numbers, low byte first: D4 07 is 2004, 0A 00 month 10,
    // 11 00 day 17. Parts the field lacks count as zero, so the single byte 5 gives year 5 and row
    // 3 has day 0 and no time. The text date instead stops at the first missing position: "10/17"
    // ends before the year's last digits, and "10/1" after the day's first digit.
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "0.0.5, 0:00:00", "17.10.20"},
                                     {"2", "17.10.2004, 9:05:42", ""},
                                     {"3", "0.10.2004, 0:00:00", ""},
                                     {"4", "", "31.12.1999"},
                                     {"5", "", "1"}}));
}

// The new column goes behind those of the definition, and rows read before it appeared show an
// empty cell there, as row 1 does.
TEST_F(RecordReader, AddsAnAutomaticColumnAtTheFirstOccurrenceOfItsTag) {
    const auto log =
        afterHeader().raw({0xFF}).field(0x01, {5}).raw({0xFF}).field(0x7F, {9}).raw({0xFF}).field(
            0x01, {6});
    EXPECT_EQ(load(log, {.captions = {"A (n01)"}}).outcome, LoadOutcome::Filled);
    EXPECT_EQ(columnCaptions(table), (Texts{"#", "A (n01)", "(n7F)"}));
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "5", ""}, {"2", "", "9"}, {"3", "6", ""}}));
}

TEST_F(RecordReader, ALaterFieldWithTheSameTagWins) {
    const auto log = afterHeader().raw({0xFF}).text(0x01, "first").text(0x01, "2nd");
    EXPECT_EQ(load(log, {.captions = {"Name (s01)"}}).outcome, LoadOutcome::Filled);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "2nd"}}));
    // The column was widened for both texts and never narrows.
    EXPECT_EQ(table.columnWidth(1), 80);
}

// Once a field arrives, its column takes 8 per character of the longer of caption and text, with
// 50 as the minimum. A column that receives no field keeps 50 however long its caption is.
TEST_F(RecordReader, WidensColumnsForTheirCaptionsAndTexts) {
    const auto log = afterHeader()
                         .raw({0xFF})
                         .field(0x1A, {0xFF, 0xFF, 0xFF, 0xFF})
                         .text(0x01, std::string(30, 't'))
                         .text(0x04, "abc")
                         .field(0x03, {1, 2, 3})
                         .field(0x05, {200});
    // Tags in captions are hexadecimal, so n1A receives tag 0x1A. The last caption has no opening
    // parenthesis, yet it still receives tag 04 and shows the bytes in hexadecimal.
    const DefinitionSettings settings{.captions = {"Counter (n1A)", "Name (s01)",
                                                   "Unused column with a long caption (s02)",
                                                   "Tenchar04)"}};
    EXPECT_EQ(load(log, settings).outcome, LoadOutcome::Filled);
    EXPECT_EQ(columnCaptions(table),
              (Texts{"#", "Counter (n1A)", "Name (s01)", "Unused column with a long caption (s02)",
                     "Tenchar04)", "(n03)", "(n05)"}));
    // Counter: a 13-character caption; Name: a 30-character text; Unused: no field ever came;
    // Tenchar04): a 10-character caption; (n03): a 9-character text; (n05): 5 and 3 characters.
    EXPECT_EQ(columnWidths(table), (std::vector<int>{50, 104, 240, 50, 80, 72, 50}));
    // Four FF bytes show as -1, so a four-byte number is signed, whereas the single byte C8 shows
    // as 200 and is unsigned.
    EXPECT_EQ(rowTexts(table),
              (Rows{{"1", "-1", std::string(30, 't'), "", "61 62 63 ", "01 02 03 ", "200"}}));
}

TEST_F(RecordReader, ReadsALargeLogIntact) {
    // Enough records of varying length that fields straddle every internal buffer boundary.
    std::mt19937 random(7);
    // A length has to fit in one byte, and 0 is left out because an empty field would not store a
    // text.
    std::uniform_int_distribution<int> length(1, 255);
    std::uniform_int_distribution<int> letter('A', 'Z');
    auto log = afterHeader();
    Rows expected;
    for (int record = 1; record <= 20000; ++record) {
        std::string text(static_cast<std::size_t>(length(random)), ' ');
        for (auto& c : text)
            c = static_cast<char>(letter(random));
        log.raw({0xFF}).text(0x01, text);
        // The cast keeps the low eight bits, matching the remainder expected below: record 300
        // stores and shows 44. The zero in front puts a filler between two fields of one record.
        if (record % 3 == 0) log.raw({0}).field(0x02, {static_cast<std::uint8_t>(record)});
        expected.push_back(
            {std::to_string(record), text, record % 3 == 0 ? std::to_string(record % 256) : ""});
    }
    // Guards the premise of the test: with shorter texts the log could become too small to cross
    // the reader's buffers.
    ASSERT_GT(log.bytes().size(), std::size_t{2} << 20);
    // The second pass runs in memory the first one freed, so stale bytes there are not zero by
    // luck.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        reset();
        EXPECT_EQ(load(log, {.captions = {"Text (s01)", "Byte (n02)"}}).outcome,
                  LoadOutcome::Filled);
        // Fatal on mismatch, because the loop below indexes `expected` by the table's rows.
        ASSERT_EQ(table.rowCount(), 20000);
        const auto rows = rowTexts(table);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // Stops at the first wrong row, since one misread boundary could otherwise report
            // thousands of failures.
            if (rows[row] != expected[row]) {
                EXPECT_EQ(rows[row], expected[row]) << "first wrong row: " << row;
                break;
            }
        }
        EXPECT_EQ(table.cellText(19999, 1), expected.back()[1]);
        // Relies on at least one text having the full 255 characters, which 20000 draws make
        // practically certain.
        EXPECT_EQ(table.columnWidth(1), 255 * 8);
    }
}

TEST(ReadRecords, ReportsTheVersionCheckWithoutTouchingTheTable) {
    TempDir dir;
    // versionByte2 keeps its default, which has to be 0 for the second log to be accepted.
    LogDefinition definition;
    definition.headerLength = 2;
    definition.versionByte1 = 1;
    definition.recordMarker = 0xFF;
    {
        // The first version byte matches and the second does not, so both must be compared. The
        // record behind them must leave no trace: the table keeps its single initial column and no
        // rows.
        BinaryFile log(dir.write("wrong.log", Bytes{1, 1, 0xFF, 0x01, 0x01, 0x05}));
        LogTable table;
        EXPECT_EQ(readRecords(log, definition, table), ReadResult::WrongVersion);
        EXPECT_EQ(table.rowCount(), 0);
        EXPECT_EQ(table.columnCount(), 1);
    }
    BinaryFile log(dir.write("right.log", Bytes{1, 0, 0xFF, 0x01, 0x01, 0x05}));
    LogTable table;
    // Differs from the rejected log in the second version byte alone, which shows that this byte
    // caused the rejection.
    EXPECT_EQ(readRecords(log, definition, table), ReadResult::Read);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "5"}}));
}

} // namespace
} // namespace quillet::test
