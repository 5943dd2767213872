/*
 * Checks how log and definition files are read when the disk fails, refuses, shortens or grows
 * them, and how real files are read beyond 4 GiB. Most loading tests write files into a temporary
 * directory, tell a FailingFiles layer how a path is to behave, and only then open the path
 * through that layer, directly or by runLoad. They compare the bytes, rows, captions, host calls
 * and diagnostic against numbers worked out from the file's layout. The SystemFiles tests use the
 * real layer instead, growing files by resizing so that large offsets need no large writes.
 */
#include "failing_files.h"
#include "io/binary_file.h"
#include "io/file_offset.h"
#include "io/text_mode_file.h"
#include "load_fixture.h"
#include "logdef/definition_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace quillet::test {
namespace {

/// Bytes that differ from their neighbours, so a byte read twice or lost shows.
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    // The factor 7 alone would repeat after 256 bytes, so two blocks of 4096 would look the same.
    // The added i / 251 shifts them by 16 or 17, which lets a block read twice or skipped show up
    // too.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

Bytes prefix3(const Bytes& bytes) {
    // Needs at least three bytes in `bytes`; the iterator would run past the end otherwise.
    return Bytes(bytes.begin(), bytes.begin() + 3);
}

/// Everything `file` gives, read in steps that do not divide its buffer.
Bytes readAll(BinaryFile& file) {
    Bytes all;
    std::uint8_t step[1000];
    for (;;) {
        const std::size_t count = file.read(step, sizeof step);
        all.insert(all.end(), step, step + count);
        // A count below the full step is taken as the end of the file. When the size is a multiple
        // of 1000, as 600000 is, the last round gets 0 bytes and appends nothing.
        if (count < sizeof step) return all;
    }
}

// A failure must not swallow the bytes that arrived before it: the reader hands these out first
// and throws only when asked for the byte that could not be read. With 4096 good bytes, 4096 calls
// succeed and the next one throws with position 4096.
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
            // A negative value means the end of the file, so leaving this loop without an
            // exception means the failure went unnoticed.
            for (int byte = file.readByte(); byte >= 0; byte = file.readByte())
                read.push_back(static_cast<std::uint8_t>(byte));
            ADD_FAILURE() << "the failure was taken for the end of the log";
        } catch (const LogReadError& error) {
            EXPECT_EQ(error.position(), goodBytes);
        }
        EXPECT_EQ(read, Bytes(bytes.begin(), bytes.begin() + goodBytes));
        // The position counts bytes handed out, so it stays at the point of failure after the
        // throw.
        EXPECT_EQ(file.position(), goodBytes);
    }
    // The same file through the default layer, to show that the pattern itself reads back whole.
    BinaryFile whole(path);
    EXPECT_EQ(readAll(whole), bytes);
    EXPECT_EQ(whole.position(), bytes.size());
}

/// A definition whose read fails after `goodBytes` of its bytes, and the line being read then.
struct DefinitionReadFailure {
    const char* name;
    std::uint64_t goodBytes;
    // Counted from 1, and it is the line that could not be completed, not the last one read whole.
    int line;
};

// Lines 1 to 7 start at bytes 0, 11, 14, 16, 18, 22 and 30; the file holds 38.
constexpr std::string_view kSevenLines = "events.log\n16\n1\n0\n255\nA (s01)\nB (s02)\n";
const DefinitionReadFailure kDefinitionReadFailures[] = {
    {"before the first byte", 0, 1},    {"inside the header length", 13, 2},
    {"after the settings", 22, 6},      {"inside the first caption", 26, 6},
    {"after the first caption", 30, 7}, {"after the last line", 38, 8},
};

TEST(FileLayer, AReadFailureInTheDefinitionIsAReadErrorOnTheLineBeingRead) {
    TempDir dir;
    const std::string path = dir.write("test.def", kSevenLines);
    for (const auto& c : kDefinitionReadFailures) {
        SCOPED_TRACE(c.name);
        FailingFiles files;
        files.failReadsAfter(path, c.goodBytes);
        TextModeFile file(path, files);
        ASSERT_TRUE(file.isOpen());
        try {
            (void)readDefinition(file);
            ADD_FAILURE() << "a definition cut short by a read failure was accepted";
        } catch (const DefinitionError& error) {
            EXPECT_EQ(error.status(), DefinitionStatus::ReadError);
            EXPECT_EQ(error.line(), c.line);
            EXPECT_STREQ(error.what(), "read error");
        }
        // A failed read also counts as the end, so atEnd() by itself cannot tell a cut definition
        // from a complete one; readFailed() makes the difference.
        EXPECT_TRUE(file.readFailed());
        EXPECT_TRUE(file.atEnd());
    }
}

// Even with many captions already read, the table must keep only its "#" column, so columns may be
// added only once the definition has been read to its end. The host gets the corrupted message and
// the end call, while the file and line go into the diagnostic.
TEST(FileLayer, AReadFailureInTheDefinitionFailsTheLoadBeforeAnyColumn) {
    TempDir dir;
    const std::string log = dir.write("events.log", afterHeader().raw({0xFF}).bytes());
    // One line ends exactly where the definition's reads fill their buffer, so a failure there
    // falls between two lines, as it does on a disk that fails at a block's end.
    std::string definition = definitionText(log, 2, 1, 0, 0xFF, {});
    const std::size_t settings = definition.size();
    constexpr std::size_t kBufferSize = 4096;
    while (definition.size() < kBufferSize) {
        const std::size_t room = kBufferSize - definition.size();
        const std::string caption = "Caption " + std::to_string(definition.size()) + " (n01)";
        // A caption goes in only if its line break and 10 more bytes fit after it, so there is
        // room left for a last line. With 20 bytes left, a caption of 18 characters would need 29,
        // so 19 times 'x' and a line break fill the buffer exactly.
        definition += room >= caption.size() + 1 + 10 ? caption : std::string(room - 1, 'x');
        definition += '\n';
    }
    ASSERT_EQ(definition.size(), kBufferSize);
    // Counted before the two last lines are added, so the line that begins at byte 4096 has the
    // number linesBefore + 1.
    const int linesBefore =
        static_cast<int>(std::count(definition.begin(), definition.end(), '\n'));
    definition += "Last (s02)\nAfter it (n03)\n";
    const std::string path = dir.write("test.def", definition);
    for (const std::uint64_t goodBytes :
         {std::uint64_t{kBufferSize}, std::uint64_t{kBufferSize + 4}, std::uint64_t{settings}}) {
        SCOPED_TRACE(goodBytes);
        // Failing at 4096 stops before the first byte of "Last (s02)", failing 4 bytes later stops
        // after "Last"; both are on the same line.
        const int line = goodBytes == settings ? 6 : linesBefore + 1;
        FailingFiles files;
        files.failReadsAfter(path, goodBytes);
        LogTable table;
        RecordingHost host;
        const auto result = runLoad(path, table, host, files);
        EXPECT_EQ(result.outcome, LoadOutcome::Corrupted);
        EXPECT_EQ(host.calls, messageAndEnd(kCorruptedMessage));
        EXPECT_EQ(result.diagnostic.text(), path + ":" + std::to_string(line) + ": read error");
        EXPECT_EQ(columnCaptions(table), Texts{"#"});
    }
}

// The refused file shows how far a load gets: without the definition there is just the "#" column,
// without the log the definition's captions are already in the table. Neither case sends the host
// a call, unlike a read that fails midway.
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

/// A log of three rows of 8 bytes each after a header of 2, "row 1" to "row 3", and its
/// definition, for the file layer to fail under.
struct ThreeRows {
    ThreeRows() {
        LogBytes bytes = afterHeader();
        for (int row = 1; row <= 3; ++row)
            bytes.raw({0xFF}).text(0x01, "row " + std::to_string(row));
        // 2 + 3 * 8 = 26 bytes, taken from the bytes written so that it follows a change to the
        // rows.
        size = bytes.bytes().size();
        log = dir.write("events.log", bytes.bytes());
        definition = dir.write("test.def", definitionText(log, 2, 1, 0, 0xFF, {"Name (s01)"}));
    }
    TempDir dir;
    std::string log;
    std::string definition;
    std::uint64_t size = 0;
};

TEST(FileLayer, AReadErrorInTheLogFailsTheLoadWithTheRowsSoFar) {
    const ThreeRows fixture;
    const std::string& log = fixture.log;
    const std::string& definition = fixture.definition;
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
        // Rounds up, because a row counts from the moment its marker is read. 18 good bytes give
        // (16 + 7) / 8 = 2 rows, as the third marker is the byte that fails; 20 give (18 + 7) / 8
        // = 3, the third row being incomplete.
        EXPECT_EQ(table.rowCount(), static_cast<int>((goodBytes - 2 + 7) / 8));
    }
}

// Here reads do not fail, they just run out early. The load can tell this from a normal end only
// by the size the log had when opened, which is why the diagnostic names both that size and the
// byte where the log ended.
TEST(FileLayer, ALogCutShortUnderTheLoadFailsItWhereItEndedWithTheRowsSoFar) {
    const ThreeRows fixture;
    const std::string& log = fixture.log;
    const std::string& definition = fixture.definition;
    const std::uint64_t size = fixture.size;
    // In the header, at a record's marker, inside a field and one byte short of the end.
    for (const std::uint64_t keptBytes :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{18}, std::uint64_t{22}, size - 1}) {
        SCOPED_TRACE(keptBytes);
        FailingFiles files;
        files.cutShortAfter(log, keptBytes);
        LogTable table;
        RecordingHost host;
        const auto result = runLoad(definition, table, host, files);
        EXPECT_EQ(result.outcome, LoadOutcome::Corrupted);
        EXPECT_EQ(host.calls, messageAndEnd(kCorruptedMessage));
        EXPECT_EQ(result.diagnostic.kind, FailureKind::UnreadableLog);
        EXPECT_EQ(result.diagnostic.text(), log + ": byte " + std::to_string(keptBytes) +
                                                ": the log ended before its size when opened (" +
                                                std::to_string(size) + " bytes)");
        // Below 2 the unsigned subtraction would wrap around to a huge number, so a log cut inside
        // its header is handled apart and has no rows.
        EXPECT_EQ(table.rowCount(), keptBytes < 2 ? 0 : static_cast<int>((keptBytes - 2 + 7) / 8));
    }
}

// The size at opening is a lower bound, not a limit: a log may hold more by the time it is read,
// and those rows belong to the load. The sizes stand for an empty log, a bare header, and a header
// with one row.
TEST(FileLayer, ALogThatGrewUnderTheLoadIsReadToItsEnd) {
    const ThreeRows fixture;
    const std::string& log = fixture.log;
    const std::string& definition = fixture.definition;
    for (const std::uint64_t sizeAtOpen : {0u, 2u, 10u}) {
        SCOPED_TRACE(sizeAtOpen);
        FailingFiles files;
        files.growAfterOpening(log, sizeAtOpen);
        LogTable table;
        RecordingHost host;
        EXPECT_EQ(runLoad(definition, table, host, files).outcome, LoadOutcome::Filled);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(rowTexts(table), (Rows{{"1", "row 1"}, {"2", "row 2"}, {"3", "row 3"}}));
    }
}

TEST(SystemFiles, GiveTheSizeOfAFileBeyondFourGibibytes) {
    TempDir dir;
    const std::string path = dir.write("big.log", Bytes{1, 0, 0xFF});
    // Sparse on the file systems tests run on: nothing is written but the size.
    constexpr std::uint64_t kSize = (std::uint64_t{5} << 30) + 3;
    // Growing a file leaves its first three bytes as they are. Cut to 32 bits, the size would come
    // out as 1 GiB and 3 bytes, so a lost high half shows.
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

TEST(SystemFiles, ReadAtOffsetsBeyondFourGibibytesWhereverTheNextReadStands) {
    TempDir dir;
    const std::string path = dir.write("big.log", Bytes{1, 0, 0xFF});
    constexpr std::uint64_t kFar = (std::uint64_t{4} << 30) + 7; // its high half is 1
    std::filesystem::resize_file(path, kFar);
    {
        // Appending puts "far" at kFar, the end of the resized file. The block closes the stream,
        // so the bytes are written out before the file is opened for reading.
        std::ofstream tail(path, std::ios::binary | std::ios::app);
        tail << "far";
    }
    auto file = systemFiles().openForReading(path);
    ASSERT_NE(file, nullptr);
    std::uint8_t bytes[8] = {};
    // Were the high half of the offset dropped, this would read at byte 7, in the zeros, and fill
    // all 8 bytes instead of giving 3.
    ReadCount count = file->readAt(kFar, bytes, sizeof bytes);
    EXPECT_FALSE(count.failed);
    ASSERT_EQ(count.bytes, 3u) << "fewer at the end of the file";
    EXPECT_EQ(std::string(bytes, bytes + 3), "far");
    count = file->readAt(kFar + 3, bytes, sizeof bytes);
    EXPECT_EQ(count.bytes, 0u);
    EXPECT_FALSE(count.failed) << "at the end is no failure";
    // A read at an offset leaves the next read where it was.
    count = file->read(bytes, 3);
    EXPECT_EQ(count.bytes, 3u);
    EXPECT_EQ(Bytes(bytes, bytes + 3), (Bytes{1, 0, 0xFF}));
}

// An offset is high * 2^32 + low. 10 GiB and 5 bytes is twice 4 GiB, so high is 2, and the
// remaining 2 GiB and 5 bytes make low 0x80000005.
TEST(SystemFiles, SplitAnOffsetAndASizeAsAThirtyTwoBitCallTakesThem) {
    // What the Windows API is given, worked out here for the 32-bit program, which cannot run
    // on this machine: the offset's high half must survive, a read is asked in pieces.
    struct Case {
        std::uint64_t offset;
        OffsetHalves halves;
    };
    const Case cases[] = {
        {0, {0, 0}},
        {0xFFFFFFFFu, {0xFFFFFFFFu, 0}},
        {std::uint64_t{1} << 32, {0, 1}},
        {(std::uint64_t{10} << 30) + 5, {0x80000005u, 2}},
        {0x123456789ABCDEF0u, {0x9ABCDEF0u, 0x12345678u}},
    };
    for (const Case& c : cases) {
        const OffsetHalves halves = offsetHalves(c.offset);
        EXPECT_EQ(halves.low, c.halves.low) << c.offset;
        EXPECT_EQ(halves.high, c.halves.high) << c.offset;
    }
    EXPECT_EQ(systemReadSize(100), 100u);
    // A larger request is cut down to the limit, not refused, so a caller must go on asking until
    // it has the rest.
    EXPECT_EQ(systemReadSize(std::uint64_t{5} << 30), kLargestSystemRead);
    EXPECT_EQ(systemReadSize(kLargestSystemRead), kLargestSystemRead);
}

TEST(SystemFiles, TellAFilesSizeAndIdentityByNameAndAnotherFileUnderItsName) {
    TempDir dir;
    const std::string path = dir.write("events.log", pattern(5000));
    const std::optional<FileStatus> status = systemFiles().status(path);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 5000u);
    ASSERT_TRUE(status->identity);
    {
        const BinaryFile opened(path);
        EXPECT_EQ(opened.identity(), status->identity) << "by name as when opened";
        EXPECT_EQ(opened.written(), status->written);
    }
    ASSERT_TRUE(status->written);
    // Sets the time forward explicitly, since a real write right after the first could fall within
    // the same tick of the file system's clock.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                               std::chrono::seconds(1));
    EXPECT_NE(systemFiles().status(path)->written, status->written) << "a write shows";

    // Made beside it and moved over it: the name now leads to another file.
    dir.write("other.log", pattern(10));
    // Both files exist until this point, so they cannot share an identity; deleting the old one
    // first could let the system give its identity to the new one.
    std::filesystem::rename(dir.file("other.log"), path);
    const std::optional<FileStatus> replaced = systemFiles().status(path);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size, 10u);
    EXPECT_NE(replaced->identity, status->identity);

    // A folder has a name and a time as well, but it gives no status, just like a name that leads
    // nowhere.
    std::filesystem::create_directory(dir.path() / "folder.log");
    for (const std::string& name : {dir.file("missing.log"), dir.file("folder.log")}) {
        EXPECT_FALSE(systemFiles().status(name)) << name;
    }
}

TEST(BinaryFile, StartsAtAnyOffsetAndReadsAFewBytesWithoutFillingItsBuffer) {
    TempDir dir;
    const Bytes bytes = pattern(600000); // more than one buffer
    const std::string path = dir.write("events.log", bytes);
    for (const std::uint64_t offset : {0ull, 1ull, 4095ull, 262144ull, 599999ull, 600000ull}) {
        SCOPED_TRACE(offset);
        BinaryFile file(path);
        std::uint8_t front[3] = {};
        ASSERT_EQ(file.readUnbuffered(front, 3), 3u);
        EXPECT_EQ(Bytes(front, front + 3), prefix3(bytes));
        EXPECT_TRUE(file.buffered().empty()) << "nothing read ahead";
        // The offset counts from the start of the file, not from the three bytes already read, so
        // 0 and 1 go backwards. 600000, the exact end, is accepted and leaves nothing to read.
        ASSERT_TRUE(file.startAt(offset));
        EXPECT_EQ(file.position(), offset);
        EXPECT_EQ(readAll(file),
                  Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end()));
    }
    BinaryFile file(path);
    EXPECT_FALSE(file.startAt(600001)) << "past the end there is nothing to start at";
    // A file that cannot seek reads its way there.
    FailingFiles noSeek;
    // The failure is set at the file's full size, so the bytes needed to reach 300000 can still be
    // read.
    noSeek.failReadsAfter(path, bytes.size());
    BinaryFile reading(path, noSeek);
    ASSERT_TRUE(reading.startAt(300000));
    EXPECT_EQ(reading.readByte(), bytes[300000]);
    // The target lies beyond the 600000 bytes there are, and the answer is false, not an
    // exception, also when the way there has to be read.
    EXPECT_FALSE(reading.startAt(700000));
}

} // namespace
} // namespace quillet::test
