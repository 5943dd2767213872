// The progress window of a long load: what it shows, the three ways to cancel, and the load
// that a cancel cuts short.
#include "tests/win32/window_fixture.h"

#include "app/main_form.h"
#include "platform/progress_window.h"
#include "platform/win32/progress_window.h"
#include "platform/win32/text.h"
#include "tests/test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace quillet::test {
namespace {

using ProgressWindowTest = WindowTest;

// The dash lies outside ASCII, so comparing with the wide caption also checks how the narrow text
// is converted.
constexpr char kCaption[] = "Loading \u2013 device.log";

TEST_F(ProgressWindowTest, ShowsItsCaptionTextAndShareOwnedByNoWindow) {
    TProgressWindow progress(kCaption);
    const backend::ProgressWindow& window = progress.Window();
    EXPECT_TRUE(IsWindowVisible(window.handle()));
    EXPECT_EQ(windowText(window.handle()), L"Loading \u2013 device.log");
    EXPECT_EQ(GetWindow(window.handle(), GW_OWNER), nullptr);
    EXPECT_EQ(GetFocus(), window.cancelButton());
    EXPECT_EQ(windowText(window.cancelButton()), L"Cancel");

    // The position is compared just where moving is false: a marquee bar has no position to read,
    // and the 0 in its case goes unused.
    struct Case {
        double share;
        LRESULT position;
        bool moving;
    };
    // The bar runs from 0 to 1000, so a share of 0.25 stands at 250. A negative share means the
    // total is unknown and sets the bar moving; a share above 1 stops at the end. The order counts
    // too: 1.0 after -1.0 shows that the bar comes back from moving to a fixed position.
    const Case cases[] = {{0.0, 0, false},
                          {0.25, 250, false},
                          {-1.0, 0, true},
                          {1.0, 1000, false},
                          {1.5, 1000, false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(progress.Update(c.share, "1200 rows so far"));
        EXPECT_EQ(windowText(window.label()), L"1200 rows so far");
        const bool moving = (GetWindowLongPtrW(window.bar(), GWL_STYLE) & PBS_MARQUEE) != 0;
        EXPECT_EQ(moving, c.moving) << c.share;
        if (!c.moving) {
            EXPECT_EQ(SendMessageW(window.bar(), PBM_GETPOS, 0, 0), c.position);
        }
    }
}

/// The width of `text` in `font`, as the screen draws it.
int textWidth(HFONT font, const std::wstring& text) {
    // Measures in pixels on the screen's own device context. The previous font is selected back
    // before the release, so the context no longer holds the caller's font, which the caller still
    // owns and may delete.
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

TEST_F(ProgressWindowTest, IsADialogWithTheIconAndWideEnoughForItsCaptionAndNumbers) {
    // The largest value of a 32-bit signed int, grouped, so a row count held in an int needs no
    // more digits than this.
    const std::wstring widest = L"2,147,483,647 rows so far";
    NONCLIENTMETRICSW metrics{};
    // The system call checks this size and fails if it is not set first.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
    ASSERT_NE(captionFont, nullptr);
    // The client width reached with each caption, in order, for the comparison after the loop.
    std::vector<LONG> widths;
    for (const std::wstring& caption :
         {std::wstring(L"Loading \u2013 a.log"), std::wstring(L"Loading \u2013 device.log"),
          std::wstring(L"Loading \u2013 pump station 4, second shift, 2026-12-15 (copy).log")}) {
        SCOPED_TRACE(backend::wideToUtf8(caption));
        TProgressWindow progress(backend::wideToUtf8(caption), backend::wideToUtf8(widest));
        ASSERT_TRUE(progress.Update(0.5, backend::wideToUtf8(widest)));
        const backend::ProgressWindow& window = progress.Window();
        const HWND handle = window.handle();
        EXPECT_EQ(windowText(handle), caption);

        // A dialog's frame with the system menu and close box, not sizable, no minimize or
        // maximize box; its own task-bar entry.
        const auto style = GetWindowLongPtrW(handle, GWL_STYLE);
        const auto extended = GetWindowLongPtrW(handle, GWL_EXSTYLE);
        // WS_CAPTION is made of two bits, one of which a plain border also sets, so the whole mask
        // is compared and not just tested for non-zero.
        EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
        EXPECT_NE(style & WS_SYSMENU, 0);
        EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
        EXPECT_NE(extended & WS_EX_DLGMODALFRAME, 0);
        EXPECT_NE(extended & WS_EX_APPWINDOW, 0);
        EXPECT_EQ(extended & WS_EX_TOOLWINDOW, 0);
        EXPECT_EQ(GetWindow(handle, GW_OWNER), nullptr);

        // The application's icon at the system's sizes, not the system's default.
        for (const auto& [which, metric] :
             {std::pair{ICON_SMALL, SM_CXSMICON}, std::pair{ICON_BIG, SM_CXICON}}) {
            const auto icon = reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, which, 0));
            ASSERT_NE(icon, nullptr) << which;
            ICONINFO info{};
            // GetIconInfo makes new bitmaps which the caller must delete, as is done below. The
            // icon stays the window's and is not destroyed. An icon without a colour bitmap is
            // measured by its mask, which has the same width.
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP picture{};
            GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof picture,
                       &picture);
            EXPECT_EQ(picture.bmWidth, GetSystemMetrics(metric)) << which;
            if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
            if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
        }

        // The caption whole beside the icon and the close box, the widest number whole in the
        // label's own font.
        RECT client;
        GetClientRect(handle, &client);
        // A client rectangle starts at 0, so its right edge is its width.
        EXPECT_GE(client.right, textWidth(captionFont, caption) + GetSystemMetrics(SM_CXSMICON) +
                                    GetSystemMetrics(SM_CXSIZE));
        RECT label;
        GetClientRect(window.label(), &label);
        const auto labelFont =
            reinterpret_cast<HFONT>(SendMessageW(window.label(), WM_GETFONT, 0, 0));
        ASSERT_NE(labelFont, nullptr);
        EXPECT_GE(label.right, textWidth(labelFont, widest));
        // The button stays inside on the right.
        RECT button;
        GetWindowRect(window.cancelButton(), &button);
        // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points brings
        // it into the window's client area, where it can be compared with client.right.
        MapWindowPoints(nullptr, handle, reinterpret_cast<POINT*>(&button), 2);
        EXPECT_LE(button.right, client.right);
        EXPECT_GT(button.left, client.right / 2);
        widths.push_back(client.right);
    }
    DeleteObject(captionFont);
    // Compares just the shortest caption with the longest, since short ones can share the width
    // that the number text already needs.
    EXPECT_GT(widths.back(), widths.front()) << "the long caption did not widen the window";
}

TEST_F(ProgressWindowTest, CancelEscAndTheCloseBoxEachCancel) {
    // Each way posts its message and returns, so nothing is cancelled until the next Update
    // handles the queue and reports it by returning false.
    struct Way {
        const char* name;
        std::function<void(const backend::ProgressWindow&)> cancel;
    };
    const Way ways[] = {
        {"Cancel",
         [](const backend::ProgressWindow& window) {
             PostMessageW(window.cancelButton(), BM_CLICK, 0, 0);
         }},
        {"Esc",
         [](const backend::ProgressWindow& window) {
             // A button does nothing with Esc by itself, so this case passes when the window's own
             // message handling turns the key into a cancel.
             PostMessageW(window.cancelButton(), WM_KEYDOWN, VK_ESCAPE, 0);
         }},
        {"the close box",
         [](const backend::ProgressWindow& window) {
             PostMessageW(window.handle(), WM_CLOSE, 0, 0);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TProgressWindow progress(kCaption);
        ASSERT_TRUE(progress.Update(0.1, "1 rows so far"));
        way.cancel(progress.Window());
        EXPECT_FALSE(progress.Update(0.2, "2 rows so far"));
        // A cancel is only reported through Update. The window stays up until the TProgressWindow
        // goes out of scope, so the owner decides when it closes.
        EXPECT_TRUE(IsWindowVisible(progress.Window().handle())) << "closed before its owner";
    }
}

// Cancels a load once its progress window has shown some rows: watches the texts the window
// is given, which the load sets at each update, and presses Cancel as a user would.
class CancelOnRows {
public:
    // A hook procedure gets no pointer of the caller's, so the object is reached through active_,
    // which allows one such object at a time. It is set before the hook goes in, because messages
    // can reach watch from then on. The hook covers this thread alone, the one that runs the load.
    CancelOnRows() {
        active_ = this;
        hook_ =
            SetWindowsHookExW(WH_CALLWNDPROC, &CancelOnRows::watch, nullptr, GetCurrentThreadId());
    }
    CancelOnRows(const CancelOnRows&) = delete;
    CancelOnRows& operator=(const CancelOnRows&) = delete;
    ~CancelOnRows() {
        // The hook comes out first, so that watch is no longer called once active_ is cleared.
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }

    // Both stay empty until the cancel is pressed. A text that is not empty also marks the work as
    // done, so later updates are left alone.
    std::wstring caption;
    std::wstring text;

private:
    // Runs before the window procedure gets a sent message. For WM_SETTEXT, lParam points to the
    // new text, which is valid during the call and is therefore copied into text.
    static LRESULT CALLBACK watch(int code, WPARAM wParam, LPARAM lParam) {
        const auto& call = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && call.message == WM_SETTEXT && active_ != nullptr &&
            active_->text.empty()) {
            // The text is set on the label, whose parent is the progress window. Where there is no
            // parent, GetClassNameW fails and the zero-filled name matches nothing.
            const HWND progress = GetParent(call.hwnd);
            wchar_t name[32] = {};
            GetClassNameW(progress, name, 32);
            const std::wstring_view shown = reinterpret_cast<const wchar_t*>(call.lParam);
            // Once the rows so far run into the thousands, which the locale groups.
            if (std::wstring_view(name) == L"QuilletProgress" && shown.find(L' ') > 3 &&
                shown.find(L' ') != std::wstring_view::npos) {
                active_->caption = windowText(progress);
                active_->text = shown;
                const HWND cancel = GetDlgItem(progress, IDCANCEL);
                // Posted, because this runs inside the update that sets the text. The click waits
                // in the queue until the load next handles messages.
                PostMessageW(cancel, BM_CLICK, 0, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline CancelOnRows* active_ = nullptr;
    HHOOK hook_;
};

TEST_F(ProgressWindowTest, CancelEndsTheLoadWithTheRowsReadSoFarAndNoMessage) {
    // Several read buffers, and a load longer than a few of the window's update intervals.
    constexpr int kRows = 1'000'000;
    TempDir dir;
    LogBytes log;
    log.raw({1, 0});
    for (int row = 0; row < kRows; ++row)
        log.raw({0xFF}).text(0x01, "sensor reading");
    dir.write("device.log", log.bytes());
    dir.write("test.def", definitionText("device.log", 2, 1, 0, 0xFF, {"Sensor (s01)"}));
    const ScopedCurrentDirectory here(dir.path());
    CommandLineDefinition = "test.def";
    // With no delay the progress window can appear from the start of the load. This has to be set
    // before CreateForm, which runs the load.
    loadProgressDelay = std::chrono::milliseconds(0);

    // Both watchers must be in place before the form is created, since the load is over when
    // CreateForm returns.
    BoxWatcher noBox;
    CancelOnRows cancel;
    application.CreateForm(MainForm);
    CommandLineDefinition.reset();
    loadProgressDelay = std::chrono::milliseconds(500);

    EXPECT_EQ(cancel.caption, L"Loading \u2013 device.log");
    EXPECT_NE(cancel.text.find(L" rows so far"), std::wstring::npos);
    // The number as the user's locale writes it: its digits grouped.
    const std::wstring number = cancel.text.substr(0, cancel.text.find(L' '));
    std::wstring digits;
    for (const wchar_t c : number)
        if (c >= L'0' && c <= L'9') digits += c;
    ASSERT_FALSE(digits.empty()) << backend::wideToUtf8(cancel.text);
    EXPECT_GE(std::stoll(digits), 1000);
    EXPECT_NE(digits, number) << "no group separator";
    // Formatting the digits again must give the text that was shown, which ties the window to the
    // application's own number format.
    EXPECT_EQ(backend::wideToUtf8(number), application.NumberText(std::stoll(digits)));
    EXPECT_EQ(FindWindowW(L"QuilletProgress", nullptr), nullptr)
        << "the progress window outlived the load";
    ASSERT_NE(MainForm, nullptr);
    const int rows = MainForm->List->Items().Count();
    // A cancelled load keeps what it had read, so the count lies strictly between nothing and the
    // whole log, and the control must show that same count.
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, kRows) << "the load went on after the cancel";
    EXPECT_EQ(itemCount(MainForm->Window().list().handle()), rows);
    EXPECT_FALSE(noBox.stop().found) << "a cancelled load is no failure";
}

} // namespace
} // namespace quillet::test
