/*
 * Holds the bare walk to the same counts as the real load. Each hand-made log is written to a
 * scratch directory, loaded into a table, and then walked. The outcome, records and fields written
 * by hand in the case are the common yardstick, so a mistake shared by load and walk still shows.
 * Logs that the load refuses must give a walk of zeros. A separate test covers a log that cannot
 * be opened.
 */
#include "bench/structure_walk.h"
#include "bench/walk_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <system_error>

namespace quillet::bench::test {
namespace {

/// A log, and how many records and fields with data both the load and the walk find in it.
/// Every field lands in a cell of its own, so the load's fields are its filled cells.
struct WalkCase {
    // Becomes part of the test's name through caseName, so it must stay unique after spaces and
    // punctuation turn into underscores.
    std::string name;
    LogBytes log;
    Settings settings{};
    LoadOutcome outcome = LoadOutcome::Filled;
    std::uint64_t records = 0;
    std::uint64_t fields = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

std::string caseName(const testing::TestParamInfo<WalkCase>& info) {
    std::string name = info.param.name;
    // Test names may hold only letters, digits and underscores. The cast matters because isalnum
    // is undefined for a negative char.
    for (char& c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    return name;
}

/// Header bytes that would read as markers and fields if they were taken as items.
LogBytes headerOf(int length) {
    // The version bytes come first and match the default settings; the pattern starts at index 2,
    // with 0xFF at even places and 0x01 at odd ones.
    auto log = LogBytes().raw({1, 0});
    for (int i = 2; i < length; ++i)
        log.raw({i % 2 == 0 ? 0xFF : 0x01});
    return log;
}

// Counts left out of a case are zero. In "a field missing data", tag 0x02 promises three bytes but
// two follow, so only the earlier field counts. With marker zero, a 0 byte is a record and not
// filler, which needs the marker test to come first. With marker 200 (0xC8), the closing 0xFF is a
// tag without a length, not a record.
const WalkCase kCases[] = {
    {.name = "markers fillers and fields",
     .log = afterHeader()
                .raw({0, 0, 0xFF, 0})
                .field(0x01, {5})
                .raw({0})
                .field(0x02, {6, 7})
                .raw({0, 0xFF})
                .field(0x01, {8})
                .raw({0, 0}),
     .records = 2,
     .fields = 3},
    {.name = "zero-length fields",
     .log = afterHeader().raw({0xFF}).field(0x01, {}).field(0x02, {5}).raw({0xFF}).field(0x03, {}),
     .records = 2,
     .fields = 1},
    {.name = "a field of 255 bytes ends the log",
     .log = afterHeader().raw({0xFF}).field(0x01, Bytes(255, 0x41)),
     .records = 1,
     .fields = 1},
    {.name = "a tag without its length",
     .log = afterHeader().raw({0xFF}).field(0x01, {5}).raw({0x7F}),
     .records = 1,
     .fields = 1},
    {.name = "a field missing data",
     .log = afterHeader().raw({0xFF}).field(0x01, {5}).raw({0x02, 0x03, 0xAA, 0xBB}),
     .records = 1,
     .fields = 1},
    {.name = "a field with a length and no data",
     .log = afterHeader().raw({0xFF}).field(0x01, {5}).raw({0x02, 0x01}),
     .records = 1,
     .fields = 1},
    // The bytes of a field cut short are its data, even those equal to the marker.
    {.name = "a field missing data that holds markers",
     .log = afterHeader().raw({0xFF, 0x01, 0x05, 0xFF, 0xFF}),
     .records = 1,
     .fields = 0},
    {.name = "marker zero",
     .log = afterHeader().raw({0}).field(0x01, {7}).raw({0}),
     .settings = {.marker = 0},
     .records = 2,
     .fields = 1},
    {.name = "a marker above 127",
     .log = afterHeader().raw({0xC8}).field(0x01, {5}).raw({0xC8, 0xFF}),
     .settings = {.marker = 200},
     .records = 2,
     .fields = 1},
    {.name = "a long header passed over",
     .log = headerOf(300).raw({0xFF}).field(0x02, {9}),
     .settings = {.headerLength = 300},
     .records = 1,
     .fields = 1},
    {.name = "a header of 257 bytes",
     .log = headerOf(257).raw({0xFF}).field(0x02, {9}).field(0x03, {1, 2}),
     .settings = {.headerLength = 257},
     .records = 1,
     .fields = 2},
    {.name = "the log ends inside its header",
     .log = LogBytes().raw({1, 0, 0xFF, 0x01, 0x01}),
     .settings = {.headerLength = 16}},
    {.name = "the log is its header alone", .log = afterHeader()},
    {.name = "first version byte wrong",
     .log = LogBytes().raw({2, 0, 0xFF, 0x01, 0x01, 0x05}),
     .outcome = LoadOutcome::WrongVersion},
    {.name = "second version byte wrong",
     .log = LogBytes().raw({1, 1, 0xFF, 0x01, 0x01, 0x05}),
     .outcome = LoadOutcome::WrongVersion},
    {.name = "version byte 256 never matches",
     .log = LogBytes().raw({0, 0, 0xFF, 0x01, 0x01, 0x05}),
     .settings = {.version1 = 256},
     .outcome = LoadOutcome::WrongVersion},
    {.name = "a log of one byte", .log = LogBytes().raw({1}), .outcome = LoadOutcome::WrongVersion},
    {.name = "an empty log", .log = LogBytes(), .outcome = LoadOutcome::WrongVersion},
};

// Hides the result struct of the same name in this namespace, which is why the walk's result is
// held by auto below.
class StructureWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(StructureWalk, CountsWhatTheLoadReads) {
    const WalkCase& c = GetParam();
    // The settings reach the load through the definition file written here, and the walk through a
    // definition built in memory.
    const ScratchLog log(c.log, c.settings);
    LogTable table;
    // Stops the case at a wrong outcome, since the counts would then mean nothing.
    ASSERT_EQ(log.load(table), c.outcome);
    EXPECT_EQ(static_cast<std::uint64_t>(table.rowCount()), c.records);
    // Empty cells are passed over, just as the walk leaves out fields of length zero.
    EXPECT_EQ(filledCells(table), c.fields);

    const auto walk = walkStructure(log.logPath(), c.settings.definition(log.logPath()));
    EXPECT_EQ(walk.records, c.records);
    EXPECT_EQ(walk.fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(HandMadeLogs, StructureWalk, testing::ValuesIn(kCases), caseName);

TEST(StructureWalkFailure, NamesALogThatCannotBeOpened) {
    const ScratchLog log(afterHeader(), {});
    // The scratch directory is new and holds no file of this name, while the default header length
    // of 2 passes the walk's own check, so the failure comes from opening.
    const std::string path = log.logPath() + ".missing";
    try {
        (void)walkStructure(path, Settings().definition(path));
        FAIL() << "a missing log was walked";
    } catch (const std::system_error& error) {
        // The message joins the walk's own text and path with the system's error text, so the path
        // is searched for within it.
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace quillet::bench::test
