// A log that another program appends to or cuts short while the load reads it: the load ends at
// the end it finds, keeps every whole record it read, and never waits for more.

#include "load_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace quillet::test {
namespace {

namespace fs = std::filesystem;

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

/// Waits until this process has `path` open and has read from it; false if that did not
/// happen before `timeout`.
bool waitUntilReading(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const fs::path target = fs::canonical(path);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
            if (fs::read_symlink(fd.path(), error) != target) continue;
            std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
            std::string key;
            long long position = 0;
            if (info >> key >> position && key == "pos:" && position > 0) return true;
        }
    }
    return false;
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

TEST(ChangingLog, CutShortWhileReadEndsAtTheNewEnd) {
    // Several megabytes, so the cut lands while the load is still reading.
    constexpr std::uint32_t kRecords = 1500000;
    constexpr std::uint32_t kKeptRecords = kRecords / 2;
    TempDir dir;
    const std::string log = dir.write("shrinking.log", logOf(kRecords));
    const std::string definition =
        dir.write("shrinking.def", definitionText(log, 2, 1, 0, 0xFF, {"Index (n01)"}));

    std::thread cutter([&] {
        waitUntilReading(log, std::chrono::seconds(10));
        // Cut in the middle of a record, so the load also meets a field cut short.
        ASSERT_EQ(::truncate(log.c_str(), 2 + kKeptRecords * kRecordSize + 5), 0);
    });
    LogTable table;
    RecordingHost host;
    const auto result = runLoad(definition, table, host);
    cutter.join();

    EXPECT_EQ(result.outcome, LoadOutcome::Filled);
    EXPECT_TRUE(host.calls.empty());
    // The load may have buffered part of the log beyond the cut, or even finished before it;
    // either way it holds at least the records that remain and no more than there were.
    EXPECT_GE(table.rowCount(), static_cast<int>(kKeptRecords));
    EXPECT_LE(table.rowCount(), static_cast<int>(kRecords));
    expectWholeRecords(table);
}

} // namespace
} // namespace quillet::test
