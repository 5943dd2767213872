#include "failing_files.h"
#include "io/binary_file.h"
#include "io/text_mode_file.h"
#include "load_fixture.h"
#include "logdef/definition_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillet::test {
namespace {

/// Bytes that differ from their neighbours, so a byte read twice or lost shows.
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

/// Everything `file` gives, read in steps that do not divide its buffer.
Bytes readAll(BinaryFile& file) {
    Bytes all;
    std::uint8_t step[1000];
    for (;;) {
        const std::size_t count = file.read(step, sizeof step);
        all.insert(all.end(), step, step + count);
        if (count < sizeof step) return all;
    }
}

TEST(FileLayer, ABinaryFileGivesTheBytesBeforeAReadFailureThenThrowsWhereItFailed) {
    TempDir dir;
    // Larger than the read buffer, so failures land in the first, a later and the last refill.
    const Bytes bytes = pattern(600000);
    const std::string path = dir.write("events.log", bytes);
    for (const std::uint64_t goodBytes : {0u, 1u, 4095u, 4096u, 262144u, 262145u, 599999u}) {
        SCOPED_TRACE(goodBytes);
        FailingFiles files;
        files.failReadsAfter(path, goodBytes);
        BinaryFile file(path, files);
        ASSERT_TRUE(file.isOpen());
        Bytes read;
        try {
            for (int byte = file.readByte(); byte >= 0; byte = file.readByte())
                read.push_back(static_cast<std::uint8_t>(byte));
            ADD_FAILURE() << "the failure was taken for the end of the log";
        } catch (const LogReadError& error) {
            EXPECT_EQ(error.position(), goodBytes);
        }
        EXPECT_EQ(read, Bytes(bytes.begin(), bytes.begin() + goodBytes));
        EXPECT_EQ(file.position(), goodBytes);
    }
    BinaryFile whole(path);
    EXPECT_EQ(readAll(whole), bytes);
    EXPECT_EQ(whole.position(), bytes.size());
}

TEST(FileLayer, ADefinitionCutShortByAReadFailureIsMalformed) {
    TempDir dir;
    const std::string path = dir.write("test.def", "events.log\n16\n1\n0\n255\nA\n");
    FailingFiles files;
    files.failReadsAfter(path, 13); // in the middle of line 2, "16"
    TextModeFile file(path, files);
    ASSERT_TRUE(file.isOpen());
    try {
        (void)readDefinition(file);
        ADD_FAILURE() << "a definition cut short was accepted";
    } catch (const DefinitionError& error) {
        EXPECT_EQ(error.status(), DefinitionStatus::NoLineFeed);
        EXPECT_EQ(error.line(), 2);
    }
    EXPECT_TRUE(file.readFailed());
    EXPECT_TRUE(file.atEnd());
}

TEST(FileLayer, TheLoadOpensBothFilesFromTheLayerItIsGiven) {
    TempDir dir;
    const std::string log = dir.write("events.log", afterHeader().raw({0xFF}).bytes());
    const std::string definition =
        dir.write("test.def", definitionText(log, 2, 1, 0, 0xFF, {"Name (s01)"}));
    struct Case {
        const char* name;
        std::string refused;
        LoadOutcome outcome;
        Texts captions;
    };
    const Case cases[] = {
        {"definition", definition, LoadOutcome::NoDefinition, {"#"}},
        {"log", log, LoadOutcome::NoLog, {"#", "Name (s01)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingFiles files;
        files.refuseOpen(c.refused);
        LogTable table;
        RecordingHost host;
        EXPECT_EQ(runLoad(definition, table, host, files).outcome, c.outcome);
        EXPECT_EQ(columnCaptions(table), c.captions);
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST(FileLayer, AReadErrorInTheLogFailsTheLoadWithTheRowsSoFar) {
    TempDir dir;
    LogBytes bytes = afterHeader();
    for (int row = 1; row <= 3; ++row)
        bytes.raw({0xFF}).text(0x01, "row " + std::to_string(row));
    const std::string log = dir.write("events.log", bytes.bytes());
    const std::string definition =
        dir.write("test.def", definitionText(log, 2, 1, 0, 0xFF, {"Name (s01)"}));
    // Each row takes 8 bytes after the 2 of the header: the failure lands in the third row's
    // field, or in its marker's place.
    for (const std::uint64_t goodBytes : {2u, 18u, 20u, 25u}) {
        SCOPED_TRACE(goodBytes);
        FailingFiles files;
        files.failReadsAfter(log, goodBytes);
        LogTable table;
        RecordingHost host;
        EXPECT_EQ(runLoad(definition, table, host, files).outcome, LoadOutcome::Corrupted);
        EXPECT_EQ(host.calls, messageAndEnd(kCorruptedMessage));
        EXPECT_EQ(table.rowCount(), static_cast<int>((goodBytes - 2 + 7) / 8));
    }
}

TEST(SystemFiles, GiveTheSizeOfAFileBeyondFourGibibytes) {
    TempDir dir;
    const std::string path = dir.write("big.log", Bytes{1, 0, 0xFF});
    // Sparse on the file systems tests run on: nothing is written but the size.
    constexpr std::uint64_t kSize = (std::uint64_t{5} << 30) + 3;
    std::filesystem::resize_file(path, kSize);
    auto file = systemFiles().openForReading(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), kSize);
    std::uint8_t start[3] = {};
    const ReadCount count = file->read(start, sizeof start);
    EXPECT_EQ(count.bytes, 3u);
    EXPECT_FALSE(count.failed);
    EXPECT_EQ(Bytes(start, start + 3), (Bytes{1, 0, 0xFF}));
}

} // namespace
} // namespace quillet::test
