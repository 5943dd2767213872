// Find, go to and filter in the main window on Windows: the keys, the system's Find dialog, our
// dialogs, the selection, the boxes and the caption, read back through the window system.
#include "tests/win32/window_fixture.h"

#include "app/live_log.h"
#include "app/main_form.h"
#include "app/viewer_commands.h"
#include "platform/dialogs.h"
#include "platform/list_view.h"
#include "platform/win32/find_window.h"
#include "platform/win32/text.h"
#include "tests/test_support.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

const std::wstring kTitle = L"Tessaro's QM4100 Log Viewer";

/// A visible window of a thread captioned `caption`, as EnumThreadWindows looks for it.
struct Search {
    const std::wstring* caption;
    HWND found = nullptr;
};

BOOL CALLBACK findCaptioned(HWND window, LPARAM into) {
    auto& search = *reinterpret_cast<Search*>(into);
    if (IsWindowVisible(window) && windowText(window) == *search.caption) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

/// A message box of a thread, as EnumThreadWindows looks for it: a visible dialog under the
/// application's title.
BOOL CALLBACK findBox(HWND window, LPARAM into) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && std::wstring_view(name) == L"#32770" &&
        windowText(window) == kTitle) {
        *reinterpret_cast<HWND*>(into) = window;
        return FALSE;
    }
    return TRUE;
}

/// From another thread: waits for a dialog of this thread captioned `caption`, then lets
/// `answer` fill it (through messages, which the dialog's own loop handles) and presses OK.
class DialogAnswer {
public:
    DialogAnswer(std::wstring caption, std::function<void(HWND)> answer) {
        worker_ = std::thread([this, caption = std::move(caption), answer = std::move(answer),
                               thread = GetCurrentThreadId()] {
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (!stop_ && std::chrono::steady_clock::now() < end) {
                Search search{&caption};
                EnumThreadWindows(thread, findCaptioned, reinterpret_cast<LPARAM>(&search));
                if (search.found != nullptr) {
                    answer(search.found);
                    answered_ = true;
                    return;
                }
                std::this_thread::sleep_for(10ms);
            }
        });
    }
    ~DialogAnswer() {
        stop_ = true;
        if (worker_.joinable()) worker_.join();
    }
    /// Waits until the dialog was answered or the watch gave up.
    [[nodiscard]] bool answered() {
        if (worker_.joinable()) worker_.join();
        return answered_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    std::thread worker_;
};

void pressOk(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(backend::win::kOkButton, BN_CLICKED), 0);
}

class FindTest : public WindowTest {
protected:
    FindTest() {
        LogBytes log;
        log.raw({'Q', 'L'});
        for (const char* sensor : {"VALVE-A", "VALVE-B", "pump", "valve-b", "VALVE-B"}) {
            log.raw({0xFF});
            log.text(0x01, sensor);
        }
        log.raw({0xFF});
        dir.write("device.log", log.bytes());
        dir.write("find.def", definitionText("device.log", 2, 'Q', 'L', 0xFF, {"Sensor (s01)"}));
        CommandLineDefinition = "find.def";
        loadProgressDelay = std::chrono::hours(1);
    }
    ~FindTest() override { CommandLineDefinition.reset(); }

    /// The main form, shown, with the list holding the keyboard.
    TMainForm& showForm() {
        form = std::make_unique<TMainForm>();
        form->Show();
        list = form->Window().list().handle();
        SetForegroundWindow(form->Window().handle());
        SetFocus(list);
        EXPECT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
        return *form;
    }

    TempDir dir;
    ScopedCurrentDirectory current{dir.path()};
    std::unique_ptr<TMainForm> form;
    HWND list = nullptr;
};

TEST_F(FindTest, TheSystemsFindDialogAndF3FindRoundTheEndOnce) {
    TMainForm& main = showForm();
    pressKey(VK_F3); // nothing looked for yet: the Find dialog opens
    ASSERT_TRUE(pumpUntil([&] { return main.Commands().findWindow() != nullptr; }));
    backend::FindDialog& find = main.Commands().findWindow()->Window();
    ASSERT_NE(find.handle(), nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(find.handle(), chx1))) << "no whole-word choice";
    SetDlgItemTextW(find.handle(), edt1, L"valve-b");
    SendMessageW(find.handle(), WM_COMMAND, MAKEWPARAM(backend::win::kOkButton, BN_CLICKED), 0);
    ASSERT_TRUE(pumpUntil([&] { return selectedRow(list) == 1; })) << selectedRow(list);
    EXPECT_EQ(main.Window().list().markedCell(), (std::pair<int, int>{1, 1}));

    // Back in the main window, as a click on it takes the user there.
    SetForegroundWindow(main.Window().handle());
    SetFocus(list);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
    for (const int expected : {3, 4, 1}) {
        pressKey(VK_F3);
        EXPECT_TRUE(pumpUntil([&] { return selectedRow(list) == expected; }))
            << "expected row " << expected << ", got " << selectedRow(list);
    }
    EXPECT_EQ(windowText(find.note()), L"Continued from the top");
    pressKey(VK_F3, {VK_SHIFT});
    EXPECT_TRUE(pumpUntil([&] { return selectedRow(list) == 4; }));
    EXPECT_EQ(windowText(find.note()), L"Continued from the bottom");

    // Closed, F3 still finds; nothing matching says so and leaves the selection.
    SendMessageW(find.handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(pumpUntil([&] { return find.handle() == nullptr; }));
    SetForegroundWindow(main.Window().handle());
    SetFocus(list);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
    {
        // Looked for before: F3 goes on with that text.
        BoxWatcher watcher;
        main.Commands().findNext(FindRequest{"zz", false, true});
        EXPECT_TRUE(watcher.finish().found);
    }
    BoxWatcher watcher;
    pressKey(VK_F3);
    const BoxSeen box = watcher.finish();
    EXPECT_TRUE(box.found);
    EXPECT_EQ(box.text, L"Cannot find \"zz\".");
    EXPECT_EQ(box.caption, kTitle);
    EXPECT_EQ(selectedRow(list), 4);
}

TEST_F(FindTest, TheMatchShowsInTheSelectionsColoursBesideTheHighlightedFirstCell) {
    TMainForm& main = showForm();
    main.Commands().findNext(FindRequest{"pump", false, true});
    ASSERT_EQ(selectedRow(list), 2);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages();
    // Beside the texts, at the top of each cell.
    const auto background = [&](int row, int column) {
        RECT cell{};
        ListView_GetSubItemRect(list, row, column, LVIR_BOUNDS, &cell);
        const HDC dc = GetDC(list);
        const COLORREF colour = GetPixel(dc, cell.right - 3, cell.top + 2);
        ReleaseDC(list, dc);
        return colour;
    };
    EXPECT_EQ(background(2, 1), GetSysColor(COLOR_HIGHLIGHT)) << "the match";
    EXPECT_EQ(background(1, 1), GetSysColor(COLOR_WINDOW)) << "a cell of another row";
    pressKey(VK_DOWN);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages();
    EXPECT_EQ(background(2, 1), GetSysColor(COLOR_WINDOW)) << "gone once the selection moved";
}

TEST_F(FindTest, GoToAndTheFilterTakeTheirDialogsAnswers) {
    TMainForm& main = showForm();
    {
        // A number past the last row: the box says why, and the dialog stays with the number
        // selected for another.
        std::wstring told;
        std::atomic<bool> stayed{false};
        DialogAnswer answer(L"Go To Row", [&, thread = GetCurrentThreadId()](HWND dialog) {
            const HWND field = GetDlgItem(dialog, 100);
            SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"9"));
            SendMessageW(field, EM_SETSEL, 1, 1);
            pressOk(dialog);
            const auto end = std::chrono::steady_clock::now() + 5s;
            HWND box = nullptr;
            while (box == nullptr && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(10ms);
                EnumThreadWindows(thread, findBox, reinterpret_cast<LPARAM>(&box));
            }
            if (box == nullptr) return;
            wchar_t text[128] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 128);
            told = text;
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            while (!stayed && std::chrono::steady_clock::now() < end) {
                DWORD from = 0;
                DWORD to = 0;
                SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                             reinterpret_cast<LPARAM>(&to));
                stayed = IsWindowVisible(dialog) && from == 0 && to == 1;
                std::this_thread::sleep_for(10ms);
            }
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        pressKey('G', {VK_CONTROL});
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(told, L"Row numbers run from 1 to 6.");
        EXPECT_TRUE(stayed);
        EXPECT_EQ(selectedRow(list), -1);
    }
    {
        DialogAnswer answer(L"Go To Row", [](HWND dialog) {
            SendDlgItemMessageW(dialog, 100, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"3"));
            pressOk(dialog);
        });
        pressKey('G', {VK_CONTROL});
        EXPECT_TRUE(pumpUntil([&] { return selectedRow(list) == 2; })) << selectedRow(list);
        EXPECT_TRUE(answer.answered());
    }
    {
        DialogAnswer answer(L"Filter", [](HWND dialog) {
            SendDlgItemMessageW(dialog, 100, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"valve-b"));
            pressOk(dialog);
        });
        pressKey('L', {VK_CONTROL});
        EXPECT_TRUE(pumpUntil([&] { return itemCount(list) == 3; })) << itemCount(list);
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(itemText(list, 0, 0), L"2");
    EXPECT_EQ(itemText(list, 2, 0), L"5");
    EXPECT_EQ(windowText(main.Window().handle()), kTitle + L" [valve-b: 3 of 6 rows]");
    pressKey('L', {VK_CONTROL, VK_SHIFT});
    EXPECT_TRUE(pumpUntil([&] { return itemCount(list) == 6; }));
    EXPECT_EQ(windowText(main.Window().handle()), kTitle);
}

/// Whether the progress window shows, asked while the work looks after the windows: a message
/// to a window of its own, posted before the work starts, arrives then. The window's caption
/// begins with `progressCaption`.
bool progressSeen = false;
std::wstring progressCaption = L"Finding";

BOOL CALLBACK findProgress(HWND window, LPARAM into) {
    if (IsWindowVisible(window) && windowText(window).rfind(progressCaption, 0) == 0) {
        *reinterpret_cast<bool*>(into) = true;
        return FALSE;
    }
    return TRUE;
}

/// The main window's procedure, and how many drops reached it through it.
WNDPROC mainProcedure = nullptr;
int dropsReceived = 0;

LRESULT CALLBACK countDrops(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DROPFILES) ++dropsReceived;
    return CallWindowProcW(mainProcedure, window, message, wParam, lParam);
}

/// Where the same window sends a drop of `dropPath` when it is sent WM_APP + 1: straight to
/// the window's procedure, past the queue the input hold watches.
HWND dropOn = nullptr;
std::wstring dropPath;

LRESULT CALLBACK lookForProgress(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP)
        EnumThreadWindows(GetCurrentThreadId(), findProgress,
                          reinterpret_cast<LPARAM>(&progressSeen));
    if (message == WM_APP + 1)
        SendMessageW(dropOn, WM_DROPFILES, reinterpret_cast<WPARAM>(droppedFile(dropPath)), 0);
    return DefWindowProcW(window, message, wParam, lParam);
}

class LongFindTest : public WindowTest {
protected:
    LongFindTest() {
        LogBytes log;
        log.raw({'Q', 'L'});
        for (int row = 1; row <= kRows; ++row) {
            log.raw({0xFF});
            log.text(0x01, row < kRows ? "hay" : "needle");
        }
        dir.write("device.log", log.bytes());
        dir.write("find.def", definitionText("device.log", 2, 'Q', 'L', 0xFF, {"Sensor (s01)"}));
        CommandLineDefinition = "find.def";
        loadProgressDelay = std::chrono::hours(1);
        commandProgressDelay = 0ms;
    }
    ~LongFindTest() override {
        CommandLineDefinition.reset();
        commandProgressDelay = 500ms;
    }

    /// Shows `main` with its list focused, and makes a message-only window that looks for the
    /// progress window (lookForProgress) whenever it is sent WM_APP; the caller destroys it.
    [[nodiscard]] static HWND showWithProgressWatch(TMainForm& main) {
        main.Show();
        const HWND list = main.Window().list().handle();
        SetForegroundWindow(main.Window().handle());
        SetFocus(list);
        EXPECT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
        WNDCLASSW kind{};
        kind.lpfnWndProc = lookForProgress;
        kind.hInstance = GetModuleHandleW(nullptr);
        kind.lpszClassName = L"QuilletTestProgressWatch";
        RegisterClassW(&kind); // fails harmlessly once registered
        return CreateWindowExW(0, kind.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               kind.hInstance, nullptr);
    }

    static constexpr int kRows = 40'000;
    TempDir dir;
    ScopedCurrentDirectory current{dir.path()};
};

TEST_F(LongFindTest, ADefinitionDroppedWhileItRunsOpensNothingAndEndsNothing) {
    TempDir other;
    other.write("dropped.def", definitionText("dropped.log", 2, 'Q', 'L', 0xFF, {"Name (s01)"}));
    other.write("dropped.log", Bytes{'Q', 'L', 0xFF});
    TMainForm main;
    const HWND watch = showWithProgressWatch(main);
    ASSERT_NE(watch, nullptr);
    const HWND list = main.Window().list().handle();
    const std::filesystem::path before = std::filesystem::current_path();
    dropsReceived = 0;
    mainProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        main.Window().handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countDrops)));

    // Taken from the queue while the rows are looked at: a drop as the shell posts it, which
    // the input hold refuses, then one sent to the window's own handler, which the program
    // refuses.
    const HGLOBAL posted = droppedFile((other.path() / "dropped.def").wstring());
    ASSERT_NE(posted, nullptr);
    PostMessageW(main.Window().handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(posted), 0);
    dropOn = main.Window().handle();
    dropPath = (other.path() / "dropped.def").wstring();
    PostMessageW(watch, WM_APP + 1, 0, 0);
    progressSeen = false;
    progressCaption = L"Finding";
    PostMessageW(watch, WM_APP, 0, 0);
    EXPECT_NO_THROW(main.Commands().findNext(FindRequest{"needle", false, true}));
    EXPECT_TRUE(progressSeen) << "the drops came while the find ran";
    EXPECT_EQ(dropsReceived, 1) << "the posted drop never reached the window";
    EXPECT_EQ(selectedRow(list), kRows - 1) << "the find went on to its row";
    pumpMessages(); // nor is a drop taken once the work is over
    EXPECT_EQ(itemCount(list), kRows) << "no other definition opened";
    EXPECT_EQ(main.Model().text(0, 1), "hay");
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(GlobalFlags(posted), static_cast<UINT>(GMEM_INVALID_HANDLE))
        << "the refused drop's memory was given back";
    SetWindowLongPtrW(main.Window().handle(), GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(mainProcedure));
    DestroyWindow(watch);
}

} // namespace
} // namespace quillet::test
