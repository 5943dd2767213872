// Windows' own ways for a name not to be a readable file (directories, devices, pipes, files
// another program keeps to itself), which not_a_regular_file_test.cpp loads, and byte ranges
// another program has locked. And the other side: a log that
// its device still writes, or that something may delete, is read all the same, and a name's
// bytes are taken in the ANSI code page.

#include "io/binary_file.h"
#include "load_fixture.h"
#include "special_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <windows.h>

namespace quillet::test {
namespace {

namespace fs = std::filesystem;

/// Opens `path` as the load does, less the checks that refuse what is not a disk file.
bool opensAtAll(const std::string& path) {
    const HANDLE handle = ::CreateFileA(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(handle);
    return true;
}

/// Keeps `handle` open until `kept` ends; returns it, or nullptr for INVALID_HANDLE_VALUE.
HANDLE keep(KeptOpen& kept, HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    kept.closeAtEnd([handle] { ::CloseHandle(handle); });
    return handle;
}

std::string device(const char* name) {
    return opensAtAll(name) ? name : "";
}

// Each makes sure the path does lead somewhere, so the load's refusal is not just a missing file.
const SpecialFile kSpecialFiles[] = {
    {"Directory",
     [](const TempDir& dir, KeptOpen&) {
         fs::create_directory(dir.path() / "folder");
         return opensAtAll(dir.file("folder")) ? dir.file("folder") : std::string();
     }},
    {"Nul", [](const TempDir&, KeptOpen&) { return device("NUL"); }},
    {"NulWithExtension", [](const TempDir&, KeptOpen&) { return device("nul.log"); }},
    // Only in a program with a console; Console.IsRefusedInAProgramWithAConsole makes sure
    // these cases run in one.
    {"Con", [](const TempDir&, KeptOpen&) { return device("CON"); }},
    {"NamedPipe",
     [](const TempDir&, KeptOpen& kept) {
         std::random_device seed;
         const std::string name = "\\\\.\\pipe\\quillet-test-" + std::to_string(seed());
         // Two instances: one to make sure a client gets through, one for the load.
         for (int instance = 0; instance < 2; ++instance) {
             if (!keep(kept, ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX,
                                                PIPE_TYPE_BYTE | PIPE_WAIT,
                                                PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr)))
                 return std::string();
         }
         return opensAtAll(name) ? name : std::string();
     }},
    {"FileOpenedWithoutSharing",
     [](const TempDir& dir, KeptOpen& kept) {
         const std::string path =
             dir.write("kept.log", afterHeader().raw({0xFF}).text(1, "x").bytes());
         if (!keep(kept, ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)))
             return std::string();
         return path;
     }},
    {"FileSharedOnlyForWriting",
     [](const TempDir& dir, KeptOpen& kept) {
         const std::string path =
             dir.write("kept.log", afterHeader().raw({0xFF}).text(1, "x").bytes());
         if (!keep(kept, ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)))
             return std::string();
         return path;
     }},
};

/// Set for a copy of this program started with a console of its own, where CON must be there.
constexpr const char* kConsoleChild = "QUILLET_TEST_CONSOLE_CHILD";

} // namespace

std::span<const SpecialFile> specialFiles() {
    return kSpecialFiles;
}

bool everySpecialFileExpected() {
    return std::getenv(kConsoleChild) != nullptr;
}

namespace {

TEST(Console, IsRefusedInAProgramWithAConsole) {
    if (opensAtAll("CON")) GTEST_SKIP() << "this program has a console: the Con cases ran here";
    // A test runner may start this program without a console (wine does, without a terminal).
    // A copy of it with a console of its own runs the Con cases; its report comes back in a file.
    TempDir dir;
    const std::string report = dir.file("report.txt");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    KeptOpen kept;
    const HANDLE out = keep(kept, ::CreateFileA(report.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                &inherit, CREATE_ALWAYS, 0, nullptr));
    ASSERT_NE(out, nullptr);
    char self[MAX_PATH + 1];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    std::string command = std::string("\"") + self + "\" --gtest_filter=SpecialFiles/*/Con";

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(::SetEnvironmentVariableA(kConsoleChild, "1"));
    const BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                                          CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &child);
    ::SetEnvironmentVariableA(kConsoleChild, nullptr);
    ASSERT_TRUE(started) << "error " << ::GetLastError();
    keep(kept, child.hThread);
    keep(kept, child.hProcess);
    ASSERT_EQ(::WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 1;
    ::GetExitCodeProcess(child.hProcess, &status);
    std::ifstream in(report, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0u) << text;
    EXPECT_NE(text.find("[  PASSED  ] 2 tests."), std::string::npos) << text;
    EXPECT_EQ(text.find("SKIPPED"), std::string::npos) << text;
}

TEST(SharedLog, IsReadWhileAnotherProgramHoldsItForWritingOrDeletion) {
    struct Case {
        const char* name;
        DWORD access;
        DWORD share;
    };
    const Case cases[] = {
        {"being written", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"open for deletion", DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
        {"written, deletable", GENERIC_WRITE | DELETE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string log =
            dir.write("events.log", afterHeader().raw({0xFF}).text(1, "first").bytes());
        KeptOpen kept;
        const HANDLE writer =
            keep(kept, ::CreateFileA(log.c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(writer, nullptr) << "error " << ::GetLastError();
        if (c.access & GENERIC_WRITE) {
            // The device appends a record while the log is open.
            const Bytes more = LogBytes().raw({0xFF}).text(1, "second").bytes();
            DWORD written = 0;
            ASSERT_NE(::SetFilePointer(writer, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
            ASSERT_TRUE(::WriteFile(writer, more.data(), static_cast<DWORD>(more.size()), &written,
                                    nullptr));
        }
        LogTable table;
        RecordingHost host;
        const auto definition =
            dir.write("events.def", definitionText(log, 2, 1, 0, 0xFF, {"Name (s01)"}));
        EXPECT_EQ(runLoad(definition, table, host).outcome, LoadOutcome::Filled);
        const Rows expected =
            c.access & GENERIC_WRITE ? Rows{{"1", "first"}, {"2", "second"}} : Rows{{"1", "first"}};
        EXPECT_EQ(rowTexts(table), expected);
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST(LockedLog, AReadIntoARangeAnotherProgramLockedFails) {
    TempDir dir;
    Bytes bytes(8192);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    const std::string path = dir.write("events.log", bytes);
    KeptOpen kept;
    const HANDLE other = keep(kept, ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(other, nullptr);
    // Bytes 16 to 31 locked by the other handle.
    OVERLAPPED range{};
    range.Offset = 16;
    ASSERT_TRUE(
        ::LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 16, 0, &range));

    {
        // Wine keeps byte-range locks among lock calls alone; its reads ignore them.
        const HANDLE reader =
            keep(kept, ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(reader, nullptr);
        std::uint8_t all[64];
        DWORD count = 0;
        if (::ReadFile(reader, all, sizeof all, &count, nullptr))
            GTEST_SKIP() << "this system does not stop reads at a locked byte range";
    }

    auto file = systemFiles().openForReading(path);
    ASSERT_NE(file, nullptr);
    std::uint8_t buffer[64];
    const ReadCount before = file->read(buffer, 16);
    EXPECT_EQ(before.bytes, 16u);
    EXPECT_FALSE(before.failed);
    EXPECT_EQ(Bytes(buffer, buffer + 16), Bytes(bytes.begin(), bytes.begin() + 16));
    const ReadCount into = file->read(buffer, sizeof buffer);
    EXPECT_TRUE(into.failed);
    EXPECT_EQ(into.bytes, 0u);

    // The buffered reader reads the whole file at once, into the lock: it ends with a failure,
    // not with an end of file.
    BinaryFile log(path);
    ASSERT_TRUE(log.isOpen());
    EXPECT_THROW((void)log.readByte(), LogReadError);

    ASSERT_TRUE(::UnlockFileEx(other, 0, 16, 0, &range));
    BinaryFile unlocked(path);
    std::uint8_t first[32];
    EXPECT_EQ(unlocked.read(first, sizeof first), sizeof first);
}

TEST(AnsiName, TheDefinitionsBytesNameTheLogInTheAnsiCodePage) {
    // The test's environment pins the code page (LANG, LC_ALL): 1252, where E9 is e acute.
    ASSERT_EQ(::GetACP(), 1252u) << "the ANSI code page was not pinned for this test";
    TempDir dir;
    // Made through the wide API, so its name does not depend on the code page at all.
    const fs::path wide = dir.path() / fs::path(L"caf\u00e9 \u00bd.log");
    {
        KeptOpen kept;
        const HANDLE out = keep(kept, ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr,
                                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(out, nullptr) << "error " << ::GetLastError();
        const Bytes bytes = afterHeader().raw({0xFF}).text(1, "found").bytes();
        DWORD written = 0;
        ASSERT_TRUE(
            ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        ASSERT_EQ(written, bytes.size());
    }
    const std::string ansiName = dir.path().string() + "\\caf\xE9 \xBD.log";
    LogTable table;
    RecordingHost host;
    const auto definition =
        dir.write("events.def", definitionText(ansiName, 2, 1, 0, 0xFF, {"Name (s01)"}));
    EXPECT_EQ(runLoad(definition, table, host).outcome, LoadOutcome::Filled);
    EXPECT_EQ(rowTexts(table), (Rows{{"1", "found"}}));
}

} // namespace
} // namespace quillet::test
