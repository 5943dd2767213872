// Memory that runs out anywhere in the load ends it as a failure like any other, and the failure
// path itself, down to the host's message, still has the room it needs: nothing escapes the
// load, and the table keeps the rows read so far.

#include "failing_allocations.h"
#include "load/log_follower.h"
#include "load_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace quillet::test {
namespace {

/// Rows of every kind of field, a column no caption names, and names long enough that every
/// string of the load is one the memory can run out for.
LogBytes everyKindOfRow() {
    LogBytes log = afterHeader();
    for (int row = 0; row < 40; ++row) {
        log.raw({0xFF})
            .text(0x01, "a text longer than any string kept in place " + std::to_string(row))
            .field(0x02, {static_cast<std::uint8_t>(row)})
            .field(0x03, {1, 2, 3, static_cast<std::uint8_t>(row)})
            .field(0x04, Bytes(9, static_cast<std::uint8_t>(row)))
            .field(0x05, {7});
    }
    return log;
}

class AllocationFailure : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(AllocationFailure, AtAnyAllocationOfTheLoadEndsItAsAFailureThatKeepsTheRowsSoFar) {
    const std::string log =
        dir.write("a log name longer than sixteen bytes.log", everyKindOfRow().bytes());
    const std::string definition =
        dir.write("a definition name longer than sixteen bytes.def",
                  definitionText(log, 2, 1, 0, 0xFF,
                                 {"A text column with a long caption (s01)", "Byte (n02)",
                                  "A number with a long caption (n03)",
                                  "Hex bytes with a long caption (n04)"}));

    LogTable whole;
    RecordingHost wholeHost;
    Allocations::start();
    const LoadResult wholeResult = runLoad(definition, whole, wholeHost);
    const std::uint64_t allocations = Allocations::stop();
    ASSERT_EQ(wholeResult.outcome, LoadOutcome::Filled);
    ASSERT_GT(allocations, 10U);
    const auto wholeRows = rowTexts(whole);

    for (std::uint64_t at = 1; at <= allocations; ++at) {
        SCOPED_TRACE("the memory ran out at allocation " + std::to_string(at) + " of " +
                     std::to_string(allocations));
        LogTable table;
        RecordingHost host;
        std::optional<LoadResult> result;
        std::string escaped;
        Allocations::start(at);
        try {
            result = runLoad(definition, table, host);
        } catch (const std::exception& error) {
            escaped = error.what();
        }
        const bool ranOut = Allocations::ranOut();
        Allocations::stop();
        ASSERT_TRUE(ranOut);
        if (!escaped.empty()) {
            // Only the room set aside for the failure path may be missing, which is asked for
            // before anything else.
            EXPECT_EQ(at, 1U) << "escaped the load: " << escaped;
            EXPECT_TRUE(host.calls.empty());
            EXPECT_EQ(columnCaptions(table), Texts{"#"});
            continue;
        }
        EXPECT_EQ(result->outcome, LoadOutcome::Corrupted);
        EXPECT_EQ(host.calls, messageAndEnd(".DEF or .LOG corrupted"));
        EXPECT_EQ(result->diagnostic.kind, FailureKind::OutOfMemory);
        EXPECT_EQ(result->diagnostic.reason, "the memory ran out");
        // Where: a byte of the log once it is open, the definition before.
        if (result->diagnostic.byte)
            EXPECT_EQ(result->diagnostic.file, log);
        else
            EXPECT_EQ(result->diagnostic.file, definition);
        // The table stays one the window can show: every row but the one under way is whole.
        const auto rows = rowTexts(table);
        ASSERT_LE(rows.size(), wholeRows.size());
        for (std::size_t row = 0; row + 1 < rows.size(); ++row)
            EXPECT_EQ(rows[row], wholeRows[row]) << "row " << row;
    }
}

TEST_F(AllocationFailure, AtAnyAllocationOfAFollowersLookEndsFollowingWithTheReason) {
    // The load reads the first rows; the follower reads the rest, which gains a column.
    const Bytes whole = everyKindOfRow().bytes();
    const Bytes start = afterHeader().raw({0xFF}).text(0x01, "first").bytes();
    const std::string log = dir.file("a log name longer than sixteen bytes.log");
    const std::string definition =
        dir.write("follow.def", definitionText(log, 2, 1, 0, 0xFF, {"A text column (s01)"}));
    const auto follow = [&](LogTable& table) {
        dir.write("a log name longer than sixteen bytes.log", start);
        RecordingHost host;
        const LoadResult loaded = runLoad(definition, table, host);
        EXPECT_EQ(loaded.outcome, LoadOutcome::Filled);
        LogFollower follower(log, loaded.resume.value_or(ResumePoint{}));
        std::ofstream(log, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(whole.data() + 2),
                   static_cast<std::streamsize>(whole.size() - 2));
        return follower;
    };

    LogTable grown;
    LogFollower wholeLook = follow(grown);
    Allocations::start();
    ASSERT_EQ(wholeLook.check(grown).change, LogChange::Grew);
    const std::uint64_t allocations = Allocations::stop();
    ASSERT_GT(allocations, 5U);

    for (std::uint64_t at = 1; at <= allocations; ++at) {
        SCOPED_TRACE("the memory ran out at allocation " + std::to_string(at) + " of " +
                     std::to_string(allocations));
        LogTable table;
        LogFollower follower = follow(table);
        std::optional<FollowUpdate> update;
        std::string escaped;
        Allocations::start(at);
        try {
            update = follower.check(table);
        } catch (const std::exception& error) {
            escaped = error.what();
        }
        const bool ranOut = Allocations::ranOut();
        Allocations::stop();
        ASSERT_TRUE(ranOut);
        ASSERT_TRUE(escaped.empty()) << "escaped the look: " << escaped;
        EXPECT_EQ(update->change, LogChange::Corrupted);
        EXPECT_EQ(update->diagnostic.kind, FailureKind::OutOfMemory);
        EXPECT_EQ(update->diagnostic.reason, "the memory ran out");
        EXPECT_EQ(update->diagnostic.file, log);
        // Said again at the next look, which reads nothing.
        EXPECT_EQ(follower.check(table).diagnostic, update->diagnostic);
    }
}

} // namespace
} // namespace quillet::test
