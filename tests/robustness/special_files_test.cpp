// POSIX's own ways for a name not to be a readable file (directories, FIFOs, devices, links),
// which not_a_regular_file_test.cpp loads; files the user may not read; and log names that are
// only ever opened for reading.

#include "child_process.h"
#include "load_fixture.h"
#include "special_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::test {
namespace {

namespace fs = std::filesystem;

std::string existingDevice(const char* path) {
    return fs::exists(path) ? path : "";
}

const SpecialFile kSpecialFiles[] = {
    {"Directory",
     [](const TempDir& dir, KeptOpen&) {
         fs::create_directory(dir.path() / "folder");
         return dir.file("folder");
     }},
    {"FifoWithoutWriter",
     [](const TempDir& dir, KeptOpen&) {
         const std::string path = dir.file("fifo");
         return ::mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
     }},
    {"FifoWithSilentWriter",
     [](const TempDir& dir, KeptOpen& kept) {
         const std::string path = dir.file("fifo");
         if (::mkfifo(path.c_str(), 0600) != 0) return std::string();
         // Open for reading and writing so a writer exists that never writes: a blocking read
         // would wait for ever.
         const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
         if (fd < 0) return std::string();
         kept.closeAtEnd([fd] { ::close(fd); });
         return path;
     }},
    {"DevNull", [](const TempDir&, KeptOpen&) { return existingDevice("/dev/null"); }},
    {"DevZero", [](const TempDir&, KeptOpen&) { return existingDevice("/dev/zero"); }},
    {"LinkToDevZero",
     [](const TempDir& dir, KeptOpen&) {
         if (!fs::exists("/dev/zero")) return std::string();
         fs::create_symlink("/dev/zero", dir.path() / "zero");
         return dir.file("zero");
     }},
    {"DanglingLink",
     [](const TempDir& dir, KeptOpen&) {
         fs::create_symlink(dir.path() / "absent", dir.path() / "dangling");
         return dir.file("dangling");
     }},
};

} // namespace

std::span<const SpecialFile> specialFiles() {
    return kSpecialFiles;
}

bool everySpecialFileExpected() {
    return false;
}

namespace {

/// Exit status of a child for which the temporary directory itself is out of reach.
constexpr int kDirectoryOutOfReach = 78;

/// Loads `definitionPath` as the user "nobody" in a child process; the child's exit status is 0
/// when the outcome is `expected` with nothing said to the user and no row read.
int loadUnprivileged(const std::string& definitionPath, LoadOutcome expected,
                     const std::string& unreadable) {
    return runInChild([&] {
        if (!becomeUnprivileged()) return kCannotDropPrivileges;
        // Only meaningful if this user can reach the directory but not the file.
        if (::access(fs::path(unreadable).parent_path().c_str(), X_OK) != 0)
            return kDirectoryOutOfReach;
        if (::access(unreadable.c_str(), R_OK) == 0) return 2;
        LogTable table;
        RecordingHost host;
        const auto result = runLoad(definitionPath, table, host);
        return result.outcome == expected && host.calls.empty() && table.rowCount() == 0 ? 0 : 1;
    });
}

TEST(UnreadableFile, EndsTheLoadAsAFileThatCannotBeOpened) {
    TempDir dir;
    // The directory must be passable for the unprivileged user; only the file's own mode counts.
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string log =
        dir.write("events.log", LogBytes().raw({1, 0, 0xFF}).text(1, "x").bytes());
    const std::string definition =
        dir.write("events.def", definitionText(log, 2, 1, 0, 0xFF, {"Name (s01)"}));
    ::chmod(log.c_str(), 0644);
    ::chmod(definition.c_str(), 0644);

    struct Case {
        const char* name;
        std::string unreadable;
        LoadOutcome expected;
    };
    for (const auto& c : {Case{"definition", definition, LoadOutcome::NoDefinition},
                          Case{"log", log, LoadOutcome::NoLog}}) {
        SCOPED_TRACE(c.name);
        ::chmod(c.unreadable.c_str(), 0);
        const int status = loadUnprivileged(definition, c.expected, c.unreadable);
        ::chmod(c.unreadable.c_str(), 0644);
        if (status == kCannotDropPrivileges) GTEST_SKIP() << "cannot become an unprivileged user";
        if (status == kDirectoryOutOfReach)
            GTEST_SKIP() << "the temporary directory is out of an unprivileged user's reach";
        EXPECT_EQ(status, 0);
    }
}

TEST(LogName, IsOnlyEverOpenedForReading) {
    TempDir dir;
    const ScopedCurrentDirectory inside(dir.path());
    // Names a shell would act on, and a name that does not exist yet: none may be run or created.
    for (const std::string name :
         {"absent.log", "$(touch made-by-shell)", "x; touch made-by-shell", "`touch made-by-shell`",
          "| touch made-by-shell", "> made-by-shell"}) {
        SCOPED_TRACE(name);
        LogTable table;
        RecordingHost host;
        const auto definition = dir.write("events.def", definitionText(name, 2, 1, 0, 0xFF, {}));
        EXPECT_EQ(runLoad(definition, table, host).outcome, LoadOutcome::NoLog);
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            entries.push_back(entry.path().filename().string());
        EXPECT_EQ(entries, std::vector<std::string>{"events.def"});
    }
}

TEST(LogName, AReadOnlyLogIsLoadedAndLeftAsItWas) {
    TempDir dir;
    const auto bytes = LogBytes().raw({1, 0, 0xFF}).text(1, "kept").bytes();
    const std::string log = dir.write("events.log", bytes);
    ::chmod(log.c_str(), 0444);
    struct stat before {};
    ::stat(log.c_str(), &before);

    LogTable table;
    RecordingHost host;
    const auto definition = dir.write("events.def", definitionText(log, 2, 1, 0, 0xFF, {"(s01)"}));
    EXPECT_EQ(runLoad(definition, table, host).outcome, LoadOutcome::Filled);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "kept"}}));

    struct stat after {};
    ::stat(log.c_str(), &after);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

} // namespace
} // namespace quillet::test
