// A log that another program appends to or cuts short while the load reads it: a log that grew
// is read to the end the load finds, without waiting for more; one cut short fails the load
// where it ended. Either way the table keeps every whole record read. And a log that changes
// after its load, while its table reads rows from it: no row ever shows another's fields.

#include "load_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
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

/// The system's files, whose reads at offsets (what a table reads its rows with once it is
/// loaded) fail once `failing` is set.
class DiskThatFails final : public FileLayer {
public:
    std::unique_ptr<InputFile> openForReading(const std::string& path) override {
        auto file = systemFiles().openForReading(path);
        if (file == nullptr) return nullptr;
        return std::make_unique<Failing>(std::move(file), failing);
    }
    bool failing = false;

private:
    class Failing final : public InputFile {
    public:
        Failing(std::unique_ptr<InputFile> file, const bool& failing)
            : file_(std::move(file)), failing_(failing) {}
        ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
            return file_->read(buffer, capacity);
        }
        ReadCount readAt(std::uint64_t offset, std::uint8_t* buffer,
                         std::size_t capacity) override {
            if (failing_) return {0, true};
            return file_->readAt(offset, buffer, capacity);
        }
        std::optional<std::uint64_t> size() override { return file_->size(); }
        bool seek(std::uint64_t offset) override { return file_->seek(offset); }

    private:
        std::unique_ptr<InputFile> file_;
        const bool& failing_;
    };
};

TEST(ChangingLog, ATableNeverShowsARowThatItsLogNoLongerHoldsWhereItWas) {
    // Enough records for several of the blocks rows are read in, so that rows are read both
    // before and after the change reaches them.
    constexpr std::uint32_t kRecords = 40000;
    struct Change {
        const char* name;
        std::function<void(const std::string& log, DiskThatFails& disk)> make;
        bool rowsLost; ///< some rows can no longer be read
    };
    const Change changes[] = {
        {"appended to",
         [](const std::string& log, DiskThatFails&) {
             std::ofstream(log, std::ios::binary | std::ios::app) << "\xFF\x01\x04" "ABCD";
         },
         false},
        {"cut short between records",
         [](const std::string& log, DiskThatFails&) {
             std::filesystem::resize_file(log, 2 + kRecords / 2 * kRecordSize);
         },
         true},
        {"cut short inside a record",
         [](const std::string& log, DiskThatFails&) {
             std::filesystem::resize_file(log, 2 + kRecords / 3 * kRecordSize + 3);
         },
         true},
        {"written anew a byte later",
         [](const std::string& log, DiskThatFails&) {
             // In place, as a device that starts its log again does: the records' bytes no
             // longer lie where the table found them.
             Bytes bytes = logOf(kRecords);
             bytes.insert(bytes.begin() + 2, 0);
             std::fstream file(log, std::ios::binary | std::ios::in | std::ios::out);
             file.write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
         },
         true},
        {"deleted", [](const std::string& log, DiskThatFails&) { std::filesystem::remove(log); },
         false},
        {"replaced under its name",
         [](const std::string& log, DiskThatFails&) {
             std::filesystem::rename(log, log + ".old");
             std::ofstream(log, std::ios::binary) << "\x01\x00\xFF\x01\x04ZZZZ";
         },
         false},
        {"unreadable", [](const std::string&, DiskThatFails& disk) { disk.failing = true; }, true},
    };
    struct Reading {
        const char* name;
        std::function<std::vector<std::string>(const LogTable&)> cells; ///< column 1, by row
    };
    const auto fromFields = [](const LogTable& table,
                               const std::vector<std::span<const std::uint8_t>>& fields) {
        return fields[1].empty() ? std::string() : formatField(table.columnRendering(1), fields[1]);
    };
    const Reading readings[] = {
        {"cell by cell, as a paint reads",
         [](const LogTable& table) {
             std::vector<std::string> cells;
             for (int row = 0; row < table.rowCount(); ++row)
                 cells.push_back(table.cellText(row, 1));
             return cells;
         }},
        {"row by row from the end, as a find upwards reads",
         [&](const LogTable& table) {
             std::vector<std::string> cells(static_cast<std::size_t>(table.rowCount()));
             std::vector<std::span<const std::uint8_t>> fields;
             for (int row = table.rowCount(); row-- > 0;) {
                 table.rowFields(row, fields);
                 cells[static_cast<std::size_t>(row)] = fromFields(table, fields);
             }
             return cells;
         }},
        {"in one pass, as an export or a filter reads",
         [&](const LogTable& table) {
             std::vector<std::string> cells;
             std::vector<std::span<const std::uint8_t>> fields(
                 static_cast<std::size_t>(table.columnCount()));
             table.forEachRow(fields, [&](int, std::span<std::span<const std::uint8_t>> byColumn) {
                 cells.push_back(byColumn[1].empty()
                                     ? std::string()
                                     : formatField(table.columnRendering(1), byColumn[1]));
                 byColumn[1] = {};
             });
             return cells;
         }},
    };
    for (const Change& change : changes) {
        for (const Reading& reading : readings) {
            SCOPED_TRACE(std::string(change.name) + ", read " + reading.name);
            TempDir dir;
            const std::string log = dir.write("changing.log", logOf(kRecords));
            const std::string definition =
                dir.write("changing.def", definitionText(log, 2, 1, 0, 0xFF, {"Index (n01)"}));
            DiskThatFails disk;
            LogTable table;
            RecordingHost host;
            ASSERT_EQ(runLoad(definition, table, host, disk).outcome, LoadOutcome::Filled);
            // A few rows read before the change, whose blocks may still be held.
            EXPECT_EQ(table.cellText(0, 1), "0");
            change.make(log, disk);
            const std::vector<std::string> cells = reading.cells(table);
            int shown = 0;
            for (std::size_t row = 0; row < cells.size(); ++row) {
                if (cells[row].empty()) continue;
                ASSERT_EQ(cells[row], std::to_string(row)) << "row " << row;
                ++shown;
            }
            EXPECT_EQ(table.readFailure().has_value(), change.rowsLost);
            if (change.rowsLost) {
                EXPECT_LT(shown, static_cast<int>(kRecords));
            } else {
                EXPECT_EQ(shown, static_cast<int>(kRecords));
            }
        }
    }
}

} // namespace
} // namespace quillet::test
