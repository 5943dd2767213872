// Quillet.exe as a user runs it: started in a directory holding its definition, watched and
// driven from this separate program through the system, its list read through the control's
// own messages.
#include "load/load_sequence.h"
#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"
#include "table/log_table.h"
#include "tests/test_support.h"
#include "tests/win32/window_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kCaption[] = L"Tessaro's QM4100 Log Viewer";

/// Polls `done` until it holds or `timeout` passes; returns `done()` at the end.
template <typename Condition>
bool waitFor(Condition done, std::chrono::milliseconds timeout = 20s) {
    // A steady clock keeps the timeout right if the system time is changed meanwhile. The
    // condition is tested before the first sleep, so one that already holds costs no wait, and
    // once more after the deadline, so a change during the last sleep still counts.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

/// The text of a window of another program (WM_GETTEXT, which the system carries across).
std::wstring textOf(HWND window) {
    // The timeout of five seconds keeps a viewer that hangs from hanging the test as well. The
    // answer is the number of characters copied, without the closing null; a text longer than 1023
    // characters is cut. No answer gives a marker, so it is not taken for an empty text.
    std::vector<wchar_t> buffer(1024, L'\0');
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                             reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG, 5000,
                             &length))
        return L"<no answer>";
    return std::wstring(buffer.data(), length);
}

std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Carries the search through the one LPARAM that EnumWindows hands on: the process and class to
// look for go in, and the window comes out. found stays null when nothing matches.
struct WindowSearch {
    DWORD process;
    const wchar_t* windowClass;
    HWND found;
};

BOOL CALLBACK findProgramWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A window that is created but not yet shown is passed over, and a later poll can find it. The
    // class is compared as text, since classOf returns a string.
    if (owner == search.process && IsWindowVisible(window) &&
        classOf(window) == search.windowClass) {
        search.found = window;
        // FALSE stops the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

/// What a message box shows besides its caption: its texts, and whether it has an icon.
struct BoxContent {
    std::vector<std::wstring> texts;
    bool icon = false;
    std::vector<std::wstring> hidden; ///< held but not shown yet: a task dialog's details
};

// Returns TRUE on every path, so the enumeration goes through all the children of the box. Those
// that are not static controls, such as the buttons, add nothing.
BOOL CALLBACK readBoxControl(HWND child, LPARAM into) {
    auto& content = *reinterpret_cast<BoxContent*>(into);
    if (classOf(child) != L"Static") return TRUE;
    if (!IsWindowVisible(child)) {
        if (std::wstring text = textOf(child); !text.empty()) content.hidden.push_back(text);
        return TRUE;
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    // The type of a static control is a number in the low bits and not a flag, so it is masked out
    // before comparing. An icon control counts just when it really holds an icon, and its text is
    // not collected.
    if ((style & SS_TYPEMASK) == SS_ICON)
        content.icon = content.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    else if (const std::wstring text = textOf(child); !text.empty())
        content.texts.push_back(text);
    return TRUE;
}

/// Quillet.exe started in `directory`; ended when the object ends, if it has not ended itself.
class RunningViewer {
public:
    /// `argument`, when given, follows the program's name on its command line.
    explicit RunningViewer(const std::filesystem::path& directory,
                           const std::wstring& argument = {}) {
        const std::wstring program =
            std::filesystem::path(besideThisProgram(QUILLET_VIEWER_PATH)).wstring();
        // The quotes keep a path with spaces together as one argument. CreateProcessW may write
        // into the command line, so it is passed as the string's own buffer and not as a constant.
        std::wstring command = L"\"" + program + L"\"";
        if (!argument.empty()) command += L" \"" + argument + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Under wine a start has failed once, in CI, right after the previous test's viewer was
        // ended, while the same program started in the tests before and after: a few tries
        // tell such a moment from a program that cannot start.
        DWORD error = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The viewer gets directory as its current directory, where it looks for its
            // definition. On success process_ holds two handles, which the destructor closes.
            if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               directory.wstring().c_str(), &startup, &process_))
                return;
            // Read at once, before another call can replace it. The message thrown after five
            // tries carries the error of the last one.
            error = GetLastError();
            std::this_thread::sleep_for(200ms);
        }
        throw std::runtime_error("cannot start " + backend::wideToUtf8(program) + ": error " +
                                 std::to_string(error));
    }
    RunningViewer(const RunningViewer&) = delete;
    RunningViewer& operator=(const RunningViewer&) = delete;
    ~RunningViewer() {
        // A wait of zero just asks whether the process still runs. TerminateProcess returns before
        // the process is gone, so a second wait follows. That way the viewer has let go of its
        // directory before the test's TempDir, declared earlier and so destroyed later, is
        // removed.
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 10000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    [[nodiscard]] HANDLE process() const { return process_.hProcess; }

    /// A visible top-level window of the program of the given class, or null after a timeout.
    [[nodiscard]] HWND window(const wchar_t* windowClass) const {
        // The process id limits the search to this viewer, so a window of the same class in
        // another process is not taken. The enumeration is repeated until the window shows or
        // waitFor gives up after 20 seconds.
        WindowSearch search{process_.dwProcessId, windowClass, nullptr};
        waitFor([&] {
            EnumWindows(findProgramWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        });
        return search.found;
    }

    /// The program's exit status, or nothing if it still runs after the timeout.
    [[nodiscard]] std::optional<DWORD> exitStatus(std::chrono::milliseconds timeout = 20s) const {
        // The result of the wait tells whether the process has ended. The exit code alone could
        // not, since a running process also reports a number there.
        if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) !=
            WAIT_OBJECT_0)
            return std::nullopt;
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        return status;
    }

private:
    PROCESS_INFORMATION process_{};
};

/// The list view of the viewer's window, read through its own messages. A text comes back in
/// memory of the viewer's own, where the control writes it.
class RemoteList {
public:
    // Looks for the list among the direct children of the form. The object borrows the viewer's
    // process handle, so it must be declared after the viewer and destroyed before it.
    RemoteList(const RunningViewer& viewer, HWND form)
        : process_(viewer.process()), list_(FindWindowExW(form, nullptr, WC_LISTVIEWW, nullptr)) {
        // The system carries the buffer of WM_GETTEXT between processes, but not the pointers in a
        // list view's messages. These must be addresses in the viewer, so one block is reserved
        // there and used again for each text.
        memory_ = VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE);
        if (list_ == nullptr || memory_ == nullptr) throw std::runtime_error("no list to read");
    }
    RemoteList(const RemoteList&) = delete;
    RemoteList& operator=(const RemoteList&) = delete;
    ~RemoteList() { VirtualFreeEx(process_, memory_, 0, MEM_RELEASE); }

    [[nodiscard]] HWND handle() const { return list_; }
    // This and the other calls that exchange plain numbers need no memory in the viewer.
    [[nodiscard]] int rows() const {
        return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    }
    [[nodiscard]] int columns() const {
        const auto header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
        return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    }
    [[nodiscard]] int width(int column) const {
        return static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, column, 0));
    }
    [[nodiscard]] int row(UINT which) const {
        // Starting from -1 searches from the top, so the result is the first row in the given
        // state, or -1 if there is none.
        return static_cast<int>(
            SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(which, 0)));
    }

    // Both text readers go in the same three steps: put writes the request into the viewer, the
    // message makes the control fill in the text, and text copies it back. The next request
    // overwrites the block, so each result is returned as a copy.
    [[nodiscard]] std::wstring caption(int column) {
        LVCOLUMNW heading{};
        heading.mask = LVCF_TEXT;
        heading.pszText = textAddress();
        heading.cchTextMax = kTextUnits;
        put(heading);
        if (!SendMessageW(list_, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(memory_)))
            return L"<no column>";
        return text();
    }

    [[nodiscard]] std::wstring text(int row, int column) {
        LVITEMW item{};
        // The message takes the row in wParam and the column from this field.
        item.iSubItem = column;
        item.pszText = textAddress();
        item.cchTextMax = kTextUnits;
        put(item);
        SendMessageW(list_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(memory_));
        return text();
    }

private:
    static constexpr int kTextUnits = 1024;
    static constexpr std::size_t kTextOffset = 256; // past the largest structure written
    // The structure lies at the start and the text from byte 256 on. With two bytes to a character
    // that makes 256 + 2048 = 2304 bytes.
    static constexpr std::size_t kSize = kTextOffset + kTextUnits * sizeof(wchar_t);

    [[nodiscard]] wchar_t* textAddress() const {
        return reinterpret_cast<wchar_t*>(static_cast<char*>(memory_) + kTextOffset);
    }
    template <typename Structure> void put(const Structure& value) {
        // A structure larger than the offset would run into the text area, so it is refused when
        // compiling.
        static_assert(sizeof(Structure) <= kTextOffset);
        const wchar_t nothing = L'\0';
        // Empties the text area first, so that a message which writes nothing reads back as an
        // empty string and not as the text of the call before.
        WriteProcessMemory(process_, textAddress(), &nothing, sizeof nothing, nullptr);
        WriteProcessMemory(process_, memory_, &value, sizeof value, nullptr);
    }
    [[nodiscard]] std::wstring text() const {
        std::vector<wchar_t> buffer(kTextUnits, L'\0');
        ReadProcessMemory(process_, textAddress(), buffer.data(), buffer.size() * sizeof(wchar_t),
                          nullptr);
        // Makes sure the buffer ends in a null, since the string returned is built from a plain
        // pointer and runs to the first null.
        buffer.back() = L'\0';
        return buffer.data();
    }

    HANDLE process_;
    HWND list_;
    void* memory_ = nullptr;
};

/// A directory holding Quillet.def and its log, and the table the load makes of them here.
class ViewerTest : public testing::Test {
protected:
    // Runs the program's own load in this process on the same two files, so a test can compare the
    // viewer's list, read from outside, with the table in expected.
    void writeFiles(const LogBytes& log, const std::vector<std::string>& captions) {
        dir.write("device.log", log.bytes());
        dir.write("Quillet.def", definitionText("device.log", 2, 1, 0, 0xFF, captions));
        // The definition names its log without a folder, so the load has to run with dir as the
        // current directory. That lasts until this function returns.
        const ScopedCurrentDirectory here(dir.path());
        RecordingHost host;
        runLoad("Quillet.def", expected, host);
        ASSERT_TRUE(host.calls.empty()) << "the load itself failed";
    }

    TempDir dir;
    LogTable expected;
};

TEST_F(ViewerTest, ShowsTheLoadedTableInItsTitledWindow) {
    // Three records, as each 0xFF starts one and the last stays empty. The bytes 10 27 00 00 are
    // read lowest first: 0x2710 is 10000. The byte E9 is the accented e of the Windows Western
    // code page. Field 0x08 has no caption in the definition.
    writeFiles(LogBytes()
                   .raw({1, 0, 0xFF})
                   .text(0x01, "MAIN SUPPLY")
                   .field(0x05, {0x10, 0x27, 0, 0})
                   .raw({0xFF})
                   .text(0x01, "caf\xE9")
                   .field(0x08, {7})
                   .raw({0xFF}),
               {"Sensor (s01)", "Reading (n05)", "Status (n06)"});
    RunningViewer viewer(dir.path());
    const HWND form = viewer.window(L"QuilletForm");
    ASSERT_NE(form, nullptr) << "no window appeared";
    EXPECT_EQ(textOf(form), kCaption);

    RemoteList list(viewer, form);
    // The loops below run to the list's own counts, so these are asserted first; a list that came
    // up short would otherwise pass.
    ASSERT_EQ(list.columns(), expected.columnCount());
    for (int column = 0; column < list.columns(); ++column) {
        EXPECT_EQ(list.caption(column), ansiText(expected.columnCaption(column)));
        EXPECT_EQ(list.width(column), expected.columnWidth(column)) << column;
    }
    ASSERT_EQ(list.rows(), expected.rowCount());
    for (int row = 0; row < list.rows(); ++row) {
        EXPECT_EQ(list.text(row, 0), ansiText(expected.rowCaption(row)));
        // Starts at 1 because column 0 shows the row's caption, which the table keeps apart from
        // its cells and which is compared above.
        for (int column = 1; column < list.columns(); ++column)
            EXPECT_EQ(list.text(row, column), ansiText(expected.cellText(row, column)))
                << row << ", " << column;
    }
    // The hand-made case's own texts, so the comparison above cannot pass on two empty tables.
    EXPECT_EQ(list.caption(4), L"(n08)");
    EXPECT_EQ(list.text(1, 1), L"caf\u00E9");
    EXPECT_EQ(list.text(0, 2), L"10000");
}

TEST_F(ViewerTest, ADefinitionNamedOnTheCommandLineIsReadInItsOwnFolder) {
    writeFiles(LogBytes().raw({1, 0, 0xFF}).text(0x01, "named").raw({0xFF}), {"Sensor (s01)"});
    // Under another name the file can be found only through the command line, and not by the
    // default name.
    std::filesystem::rename(dir.file("Quillet.def"), dir.file("named.def"));
    TempDir elsewhere; // started here, where no definition is
    RunningViewer viewer(elsewhere.path(), (dir.path() / "named.def").wstring());
    const HWND form = viewer.window(L"QuilletForm");
    ASSERT_NE(form, nullptr);
    RemoteList list(viewer, form);
    // The second 0xFF starts a record without fields, which still counts as a row.
    EXPECT_TRUE(waitFor([&] { return list.rows() == 2; })) << list.rows();
    EXPECT_EQ(list.text(0, 1), L"named");
}

TEST_F(ViewerTest, ErrorBoxesShowTheirTextAndTheProgramEndsWith0AfterOk) {
    struct Case {
        const char* what;
        std::string definition;
        const wchar_t* message;
        const wchar_t* details; ///< why and where, behind the box's button
    };
    // Each case fails at a different stage: the definition's second line is no number, the log's
    // first two bytes 01 00 differ from 09 09, or the versions agree and byte 2, where a record
    // should start with 0xFF, holds a field.
    const Case cases[] = {
        {"a malformed definition", "device.log\nnot a number\n", L".DEF or .LOG corrupted",
         L"Quillet.def:2: header length is not a number: 'not a number'"},
        {"a log of another version", definitionText("device.log", 2, 9, 9, 0xFF, {}),
         L"Wrong log version.",
         L"device.log: byte 0: version bytes 01 00, the definition wants 09 09"},
        {"a field before the first record", definitionText("device.log", 2, 1, 0, 0xFF, {}),
         L".DEF or .LOG corrupted", L"device.log: byte 2: field before the first record"},
    };
    // One log serves all the cases, which differ in their definition alone.
    dir.write("device.log", LogBytes().raw({1, 0}).field(0x01, {1}).bytes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("Quillet.def", c.definition);
        // Declared inside the loop, so each viewer has ended before the next definition is
        // written.
        RunningViewer viewer(dir.path());
        // The system's own class for dialogs, which message boxes and task dialogs share.
        const HWND box = viewer.window(L"#32770");
        ASSERT_NE(box, nullptr) << "no message box";
        EXPECT_EQ(textOf(box), L"Error");
        BoxContent content;
        EnumChildWindows(box, readBoxControl, reinterpret_cast<LPARAM>(&content));
        // Whole vectors are compared, so an extra text in the box fails as well as a wrong one.
        // The details must be in the hidden list, which shows that they wait behind the button.
        EXPECT_EQ(content.texts, std::vector<std::wstring>{c.message});
        EXPECT_EQ(content.hidden, std::vector<std::wstring>{c.details});
        EXPECT_FALSE(content.icon);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(backend::win::kOkButton, BN_CLICKED), 0);
        // A program that still runs after the timeout gives an empty optional, which is not equal
        // to 0.
        EXPECT_EQ(viewer.exitStatus(), std::optional<DWORD>(0));
    }
}

TEST_F(ViewerTest, AMissingDefinitionNamedOnTheCommandLineIsSaidToBeMissing) {
    const std::filesystem::path missing = dir.path() / "missing.def";
    RunningViewer viewer(dir.path(), missing.wstring());
    const HWND box = viewer.window(L"#32770");
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(textOf(box), L"Error");
    BoxContent content;
    EnumChildWindows(box, readBoxControl, reinterpret_cast<LPARAM>(&content));
    EXPECT_EQ(content.texts,
              std::vector<std::wstring>{L"Cannot open \"" + missing.wstring() + L"\"."});
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(backend::win::kOkButton, BN_CLICKED), 0);
    // After OK this program goes on and shows its window, where those in the test before ended.
    const HWND form = viewer.window(L"QuilletForm");
    ASSERT_NE(form, nullptr) << "the window shows, with the \"#\" column alone";
    RemoteList list(viewer, form);
    EXPECT_EQ(list.columns(), 1);
}

TEST_F(ViewerTest, EndReachesTheLastRowOfALargeLog) {
    constexpr int kRows = 1'000'000;
    LogBytes log;
    log.raw({1, 0});
    for (int row = 0; row < kRows; ++row)
        log.raw({0xFF}).field(0x1A, {static_cast<std::uint8_t>(row), 0, 0, 0});
    writeFiles(log, {"Counter 1A)"});
    RunningViewer viewer(dir.path());
    const HWND form = viewer.window(L"QuilletForm");
    ASSERT_NE(form, nullptr);
    RemoteList list(viewer, form);
    ASSERT_EQ(list.rows(), kRows);

    PostMessageW(list.handle(), WM_KEYDOWN, VK_END, 0);
    EXPECT_TRUE(waitFor([&] { return list.row(LVNI_FOCUSED) == kRows - 1; }))
        << list.row(LVNI_FOCUSED);
    // The search gives the first selected row from the top, so this also shows that no earlier row
    // stayed selected.
    EXPECT_EQ(list.row(LVNI_SELECTED), kRows - 1);
    const int top = static_cast<int>(SendMessageW(list.handle(), LVM_GETTOPINDEX, 0, 0));
    const int page = static_cast<int>(SendMessageW(list.handle(), LVM_GETCOUNTPERPAGE, 0, 0));
    // top + page is the first row below the view, so it must reach 1,000,000 for row 999,999 to be
    // in it.
    EXPECT_GT(top + page, kRows - 1) << "the last row is not in view";
    // Row captions count from 1 while indexes count from 0.
    EXPECT_EQ(list.text(kRows - 1, 0), L"1000000");
    EXPECT_EQ(list.text(kRows - 1, 1), ansiText(expected.cellText(kRows - 1, 1)));
}

TEST_F(ViewerTest, F2EditsTheFirstColumnAndCtrlCCopiesTheRow) {
    // The second record has a tab inside its text and four FF bytes as its reading, which is -1 as
    // a signed number. Both matter for the copied line at the end.
    writeFiles(LogBytes()
                   .raw({1, 0, 0xFF})
                   .text(0x01, "first")
                   .raw({0xFF})
                   .text(0x01, "tab\there")
                   .field(0x05, {0xFF, 0xFF, 0xFF, 0xFF}),
               {"Sensor (s01)", "Reading (n05)"});
    RunningViewer viewer(dir.path());
    const HWND form = viewer.window(L"QuilletForm");
    ASSERT_NE(form, nullptr);
    RemoteList list(viewer, form);

    PostMessageW(list.handle(), WM_KEYDOWN, VK_HOME, 0);
    // The key is only posted, so the test waits for its effect before F2, which edits the row that
    // has the focus.
    ASSERT_TRUE(waitFor([&] { return list.row(LVNI_SELECTED) == 0; }));
    PostMessageW(list.handle(), WM_KEYDOWN, VK_F2, 0);
    HWND edit = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The list has an edit control just while a label is being edited and answers null before
        // that, so it is asked repeatedly.
        edit = reinterpret_cast<HWND>(SendMessageW(list.handle(), LVM_GETEDITCONTROL, 0, 0));
        return edit != nullptr;
    })) << "F2 started no edit";
    EXPECT_EQ(textOf(edit), L"1");
    // A pointer of this process will do here, because the system carries the string of WM_SETTEXT
    // across, as it does not for the list's messages.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Edited"));
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(waitFor([&] { return list.text(0, 0) == L"Edited"; })) << "the edit was not kept";
    EXPECT_EQ(list.text(0, 1), L"first");

    // Ctrl+C as the keyboard sends it, to the viewer as the window in front.
    PostMessageW(list.handle(), WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(waitFor([&] { return list.row(LVNI_SELECTED) == 1; }));
    SetForegroundWindow(form);
    // Keys go to the thread of the window in front, and there to its focus.
    const DWORD thread = GetWindowThreadProcessId(form, nullptr);
    ASSERT_TRUE(waitFor([&] {
        GUITHREADINFO info{};
        // The size must be set or the call fails. GetFocus would not do, as it knows only the
        // focus of the calling thread's own queue.
        info.cbSize = sizeof info;
        return GetForegroundWindow() == form && GetGUIThreadInfo(thread, &info) &&
               info.hwndFocus == list.handle();
    })) << "the list did not get the keyboard";
    INPUT keys[4] = {};
    for (INPUT& key : keys)
        key.type = INPUT_KEYBOARD;
    // The keys go down as Ctrl, C and come up as C, Ctrl, so Ctrl is held for the whole of the C.
    // One SendInput call keeps other input from coming between them.
    keys[0].ki.wVk = keys[3].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = keys[2].ki.wVk = 'C';
    keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    // Watched without opening the clipboard, which would keep the viewer from writing to it.
    const DWORD before = GetClipboardSequenceNumber();
    SendInput(4, keys, sizeof(INPUT));
    EXPECT_TRUE(waitFor([&] { return GetClipboardSequenceNumber() != before; }))
        << "nothing was copied";
    // The copied row is its caption and cells with tabs between them. The tab inside the text has
    // become a space, since it would otherwise look like one more column.
    EXPECT_EQ(clipboardText(), L"2\ttab here\t-1\r\n");
}

} // namespace
} // namespace quillet::test
