// A log that another program appends to or cuts short while the load reads it: a log that grew
// is read to the end the load finds, without waiting for more; one cut short fails the load
// where it ended. Either way the table keeps every whole record read.

#include "load_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace quillet::test {
namespace {

constexpr int kIndexTag = 0x01;
constexpr std::size_t kRecordSize = 7; // marker, tag, length, four bytes of the record's index

Bytes record(std::uint32_t index) {
    return {0xFF,
            kIndexTag,
            4,
            static_cast<std::uint8_t>(index),
            static_cast<std::uint8_t>(index >> 8),
            static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 24)};
}

Bytes logOf(std::uint32_t records) {
    LogBytes log;
    log.raw({1, 0});
    for (std::uint32_t index = 0; index < records; ++index)
        log.raw(record(index));
    return log.bytes();
}

/// Every row shows its own record's index; only the last may be empty, its field having been
/// cut off by the end the load saw.
void expectWholeRecords(const LogTable& table) {
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::string cell = table.cellText(row, 1);
        if (row + 1 == table.rowCount() && cell.empty()) continue;
        ASSERT_EQ(cell, std::to_string(row)) << "row " << row;
    }
}

TEST(ChangingLog, GrowingWhileReadEndsAtTheEndTheLoadReaches) {
    // Large enough that the load is still reading while the writer goes on appending.
    constexpr std::uint32_t kInitialRecords = 300000;
    constexpr std::uint32_t kAppendedBeforeLoad = 100;
    // The writer stops by itself, so a reader that never caught up could not run for ever.
    constexpr std::uint32_t kMaxRecords = 3000000;
    TempDir dir;
    const std::string log = dir.write("growing.log", logOf(kInitialRecords));
    const std::string definition =
        dir.write("growing.def", definitionText(log, 2, 1, 0, 0xFF, {"Index (n01)"}));

    std::atomic<bool> loadEnded{false};
    std::atomic<std::uint32_t> written{kInitialRecords};
    std::thread writer([&] {
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        while (!loadEnded && written < kMaxRecords) {
            const Bytes bytes = record(written);
            ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ++written;
        }
        ::close(fd);
    });
    while (written < kInitialRecords + kAppendedBeforeLoad && written < kMaxRecords)
        std::this_thread::yield();

    LogTable table;
    RecordingHost host;
    const auto result = runLoad(definition, table, host);
    loadEnded = true;
    writer.join();

    EXPECT_EQ(result.outcome, LoadOutcome::Filled);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_GE(table.rowCount(), static_cast<int>(kInitialRecords + kAppendedBeforeLoad));
    EXPECT_LE(table.rowCount(), static_cast<int>(written.load()));
    expectWholeRecords(table);
}

/// Cuts the log short, as another program would, once the load has read a first piece of it.
class CuttingHost : public RecordingHost {
public:
    CuttingHost(std::string log, off_t keptBytes) : log_(std::move(log)), keptBytes_(keptBytes) {}
    bool continueLoad(const LoadProgress& progress) override {
        if (progress.bytesRead > 0 && !cut) cut = ::truncate(log_.c_str(), keptBytes_) == 0;
        return true;
    }
    bool cut = false;

private:
    std::string log_;
    off_t keptBytes_;
};

TEST(ChangingLog, CutShortWhileReadFailsTheLoadWhereTheLogEnded) {
    // Several megabytes, so the cut lands while the load is still reading.
    constexpr std::uint32_t kRecords = 1500000;
    constexpr std::uint32_t kKeptRecords = kRecords / 2;
    // In the middle of a record, so the load also meets a field cut short.
    constexpr std::uint64_t kKeptBytes = 2 + kKeptRecords * kRecordSize + 5;
    TempDir dir;
    const std::string log = dir.write("shrinking.log", logOf(kRecords));
    const std::string definition =
        dir.write("shrinking.def", definitionText(log, 2, 1, 0, 0xFF, {"Index (n01)"}));

    LogTable table;
    CuttingHost host(log, static_cast<off_t>(kKeptBytes));
    const auto result = runLoad(definition, table, host);

    ASSERT_TRUE(host.cut);
    EXPECT_EQ(result.outcome, LoadOutcome::Corrupted);
    EXPECT_EQ(host.calls, messageAndEnd(kCorruptedMessage));
    EXPECT_EQ(result.diagnostic.text(), log + ": byte " + std::to_string(kKeptBytes) +
                                            ": the log ended before its size when opened (" +
                                            std::to_string(2 + kRecords * kRecordSize) + " bytes)");
    // Every record that remains, and the row of the one cut in two.
    EXPECT_EQ(table.rowCount(), static_cast<int>(kKeptRecords + 1));
    expectWholeRecords(table);
}

} // namespace
} // namespace quillet::test
