// The application object: message boxes, the exception report, the message loop and its end.
#include "tests/win32/window_fixture.h"

#include "platform/win32/application_window.h"
#include "platform/win32/text.h"

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

namespace quillet::test {
namespace {

using ApplicationTest = WindowTest;

constexpr char kTitle[] = "Tessaro's QM4100 Log Viewer";

// The watcher is made before each call because MessageBox does not return until its box is closed.
// What was on screen is therefore collected on the side and compared once finish() hands it over.
TEST_F(ApplicationTest, MessageBoxShowsTextCaptionAndFlagsUnchangedOwnedByTheHiddenWindow) {
    struct Case {
        const char* text;
        const char* caption;
        unsigned flags;
        const wchar_t* shownText;
        bool stopIcon;
    };
    // Text and caption go in as UTF-8 and must come out as UTF-16: the bytes C3 A9 end the third
    // text as U+00E9, and E2 82 AC begin its caption as the euro sign. Only that case passes
    // MB_ICONSTOP, so only there is the stop icon expected.
    const Case cases[] = {
        {".DEF or .LOG corrupted", "Error", MB_OK, L".DEF or .LOG corrupted", false},
        {"Wrong log version.", "Error", MB_OK, L"Wrong log version.", false},
        {"caf\xC3\xA9", "\xE2\x82\xAC box", MB_OK | MB_ICONSTOP, L"caf\u00E9", true},
    };
    for (const Case& c : cases) {
        BoxWatcher watcher;
        EXPECT_EQ(application.MessageBox(c.text, c.caption, c.flags), IDOK);
        const BoxSeen seen = watcher.finish();
        // An assertion rather than an expectation: without a box the remaining fields describe
        // nothing, so the test ends here.
        ASSERT_TRUE(seen.found) << c.text;
        EXPECT_EQ(seen.text, c.shownText);
        EXPECT_EQ(seen.caption, backend::utf8ToWide(c.caption));
        EXPECT_EQ(seen.stopIcon, c.stopIcon) << c.text;
        EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"}) << c.text;
        EXPECT_EQ(seen.owner, application.Native()->handle()) << c.text;
    }
}

// The fourth argument must change only two things: the details turn up among the hidden texts, and
// a "Show details" button comes before OK. Flags, caption and owner behave as for a plain box, and
// OK still gives IDOK.
TEST_F(ApplicationTest, ABoxWithDetailsKeepsItsTextAndHoldsTheDetailsBehindAButton) {
    const struct {
        unsigned flags;
        bool stopIcon;
    } cases[] = {{MB_OK, false}, {MB_OK | MB_ICONSTOP, true}};
    for (const auto& c : cases) {
        BoxWatcher watcher;
        EXPECT_EQ(application.MessageBox(".DEF or .LOG corrupted", "Error", c.flags,
                                         "quillet.def:2: header length is not a number: '1b'"),
                  IDOK);
        const BoxSeen seen = watcher.finish();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.caption, L"Error");
        EXPECT_EQ(seen.text, L".DEF or .LOG corrupted") << "the message shows as it is";
        EXPECT_EQ(seen.hiddenTexts,
                  std::vector<std::wstring>{L"quillet.def:2: header length is not a number: '1b'"})
            << "the details wait for their button";
        EXPECT_EQ(seen.stopIcon, c.stopIcon);
        EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"Show details", L"OK"}));
        EXPECT_EQ(seen.owner, application.Native()->handle());
    }
}

// A full stop is added unless the message is empty or already ends in one. So "disk full" gains
// one, "done." stays as it is, and other closing punctuation does not count. The characters on
// both sides of '.' in sort order catch a test for "less than" or "greater than" where "not equal"
// is needed.
TEST_F(ApplicationTest, ExceptionReportEndsTheMessageWithAFullStopUnderTheTitle) {
    application.SetTitle(kTitle);
    struct Case {
        const char* message;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"disk full", L"disk full."},
        {"", L""},
        {"done.", L"done."},
        {"what?", L"what?."},      // '?' sorts above '.'
        {"(closed)", L"(closed)"}, // ')' sorts below it
        {"na\xC3\xAFve", L"na\u00EFve."},
    };
    for (const Case& c : cases) {
        BoxWatcher watcher;
        EXPECT_TRUE(application.ShowException(std::runtime_error(c.message)));
        const BoxSeen seen = watcher.finish();
        ASSERT_TRUE(seen.found) << c.message;
        EXPECT_EQ(seen.text, c.shown);
        EXPECT_EQ(seen.caption, L"Tessaro's QM4100 Log Viewer");
        EXPECT_TRUE(seen.stopIcon);
        EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
    }
}

// MessageBox holds up this thread while the box is open, so a second thread has to look at the
// form in the meantime. The form's window must be active beforehand, or the last check could not
// tell that activation came back to it.
TEST_F(ApplicationTest, ShownFormsTakeNoInputWhileABoxIsOpenAndAreActiveAgainAfter) {
    TForm form("TMainForm");
    form.Show();
    const HWND window = form.Window().handle();
    ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == window; }));

    std::atomic<bool> enabledDuringBox{true};
    std::thread probe([&] {
        // The box is up once the hidden owner is disabled by it.
        const HWND owner = application.Native()->handle();
        const auto end = std::chrono::steady_clock::now() + 10s;
        // If no box disables the owner within ten seconds, the wait ends and the form is sampled
        // anyway. It is then still enabled, which fails the test instead of hanging it.
        while (IsWindowEnabled(owner) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        enabledDuringBox = IsWindowEnabled(window) != FALSE;
    });
    BoxWatcher watcher;
    application.MessageBox("Wrong log version.", "Error", MB_OK);
    // Joined before the flag is read, so the probe's sample is final. The probe also refers to
    // locals of this test and must not outlive them.
    probe.join();
    EXPECT_TRUE(watcher.finish().found);
    EXPECT_FALSE(enabledDuringBox);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(GetActiveWindow(), window);
}

/// A main form whose construction asks the application to end, as a failed load does.
class EndingForm : public TForm {
public:
    EndingForm() : TForm("TMainForm") {
        Application->Terminate();
        // Reached only if Terminate comes back to its caller, so the flag shows that construction
        // ran on to its end.
        returned = true;
    }
    // Static, so it outlives each form and has to be cleared before a test creates one.
    static inline bool returned = false;
};

/// Ends a message loop that is still running after the timeout, and tells whether it had to.
class LoopWatchdog {
public:
    // Must be constructed on the thread that will run the loop: the id taken here is where the
    // WM_QUIT goes.
    LoopWatchdog()
        : thread_(GetCurrentThreadId()), watcher_([this] {
              const auto end = std::chrono::steady_clock::now() + 10s;
              while (!done_ && std::chrono::steady_clock::now() < end)
                  std::this_thread::sleep_for(10ms);
              // The wait ends either because stop() was called or because time ran out; only the
              // second may post a quit.
              if (!done_) {
                  fired_ = true;
                  PostThreadMessageW(thread_, WM_QUIT, 0, 0);
              }
          }) {}
    ~LoopWatchdog() { stop(); }
    // Joining first makes fired_ final before it is returned. A second call, such as the
    // destructor's after a test's own, finds nothing to join and gives the same answer.
    bool stop() {
        done_ = true;
        if (watcher_.joinable()) watcher_.join();
        return fired_;
    }

private:
    DWORD thread_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    // Declared last because members are initialised in order of declaration: the thread starts at
    // once and reads the flags and the id above.
    std::thread watcher_;
};

// The request to end is made before any loop exists, so it has to wait for Run, and Run must still
// show the form before acting on it.
TEST_F(ApplicationTest, TerminateReturnsAtOnceAndRunEndsAfterShowingTheMainForm) {
    EndingForm* form = nullptr;
    EndingForm::returned = false;
    application.CreateForm(form);
    EXPECT_TRUE(EndingForm::returned);
    ASSERT_EQ(application.MainForm(), form);
    EXPECT_FALSE(IsWindowVisible(form->Window().handle())) << "shown before Run";

    LoopWatchdog watchdog;
    application.Run();
    EXPECT_FALSE(watchdog.stop()) << "Run did not end on the posted quit";
    EXPECT_TRUE(IsWindowVisible(form->Window().handle())) << "Run did not show the main form";
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsRun) {
    struct PlainForm : TForm {
        PlainForm() : TForm("TMainForm") {}
    };
    PlainForm* form = nullptr;
    application.CreateForm(form);
    // Posted, not sent: the message stays in the queue until Run's loop takes it, so the close
    // happens inside Run.
    PostMessageW(form->Window().handle(), WM_CLOSE, 0, 0);

    LoopWatchdog watchdog;
    application.Run();
    EXPECT_FALSE(watchdog.stop()) << "closing the main form did not end Run";
    EXPECT_FALSE(IsWindowVisible(form->Window().handle()));
}

TEST(FileNames, OnlyANameTheAnsiCodePageHoldsExactlyIsTakenForTheFileFunctions) {
    // Each character given and what the code page makes of it, asked of the system itself.
    const auto inCodePage = [](wchar_t character) -> std::optional<std::string> {
        char bytes[8] = {};
        BOOL lossy = FALSE;
        // Without WC_NO_BEST_FIT_CHARS the system may put a similar letter in place of a missing
        // one, such as L for U+0141, without setting `lossy`.
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &character, 1, bytes, 8,
                                             nullptr, &lossy);
        if (size <= 0 || lossy) return std::nullopt;
        return std::string(bytes, static_cast<std::size_t>(size));
    };
    EXPECT_EQ(backend::wideToAnsiExactly(L"C:\\logs\\pump.def"), "C:\\logs\\pump.def");
    // The outcome depends on the machine's code page. Under 1252, U+00E9 is the byte E9, so that
    // name converts, while U+65E5 has no byte and gives nullopt.
    for (const wchar_t character : {L'\u00E9', L'\u0141', L'\u65E5', L'\u20AC'}) {
        const std::wstring name = std::wstring(L"x") + character + L".def";
        const std::optional<std::string> expected = inCodePage(character);
        EXPECT_EQ(backend::wideToAnsiExactly(name),
                  expected ? std::optional<std::string>("x" + *expected + ".def") : std::nullopt)
            << static_cast<int>(character);
    }
    // An empty name gives no value, not an empty string.
    EXPECT_EQ(backend::wideToAnsiExactly(L""), std::nullopt);
}

TEST_F(ApplicationTest, ExeNameIsThePathOfTheRunningProgram) {
    const std::string path = application.ExeName();
    // Also guards the substr below, whose start would wrap round for a path shorter than four
    // characters.
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(path.substr(path.size() - 4), ".exe");
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
}

// What the manifest asks for: the version 6 list view and per-monitor dpi awareness.
TEST_F(ApplicationTest, ManifestGivesTheVersion6ListViewAndPerMonitorDpiAwareness) {
    TForm form("TMainForm");
    // The version 6 controls are a side-by-side assembly of their own: the list's window
    // procedure comes from there, not from the system directory's version 5.
    const auto procedure =
        reinterpret_cast<LPCWSTR>(GetClassLongPtrW(form.Window().list().handle(), GCLP_WNDPROC));
    HMODULE controls = nullptr;
    // With FROM_ADDRESS the name parameter is taken as an address inside the module, hence the
    // cast of the procedure. UNCHANGED_REFCOUNT means there is no reference to free afterwards.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   procedure, &controls));
    std::wstring path(MAX_PATH, L'\0');
    // The call returns the length without the terminator, so resizing cuts off the unused rest of
    // the buffer.
    path.resize(GetModuleFileNameW(controls, path.data(), MAX_PATH));
    // The search below is case-sensitive, and the path's case is not fixed.
    CharLowerW(path.data());
    EXPECT_NE(path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << backend::wideToUtf8(path);

    const HMODULE user = GetModuleHandleW(L"user32.dll");
    using GetContext = HANDLE(WINAPI*)();
    using GetAwareness = int(WINAPI*)(HANDLE);
    const auto getContext = reinterpret_cast<GetContext>(
        reinterpret_cast<void (*)()>(GetProcAddress(user, "GetThreadDpiAwarenessContext")));
    const auto getAwareness = reinterpret_cast<GetAwareness>(
        reinterpret_cast<void (*)()>(GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext")));
    // Both are called through these pointers below, so a failed lookup has to end the test here.
    ASSERT_NE(getContext, nullptr);
    ASSERT_NE(getAwareness, nullptr);
    constexpr int kPerMonitorAware = 2; // DPI_AWARENESS_PER_MONITOR_AWARE
    // The context is an opaque handle, so it is turned into an awareness value before it is
    // compared.
    EXPECT_EQ(getAwareness(getContext()), kPerMonitorAware);
}

} // namespace
} // namespace quillet::test
