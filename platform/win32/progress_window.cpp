// TProgressWindow on the Windows API.
#include "platform/win32/progress_window.h"

#include "platform/progress_window.h"
#include "platform/win32/dpi.h"
#include "platform/win32/form_window.h"
#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillet {

namespace backend {

namespace {

constexpr wchar_t kClassName[] = L"QuilletProgress";
constexpr int kBarSteps = 1000;
// A dialog's frame, as the system draws one: a caption with the system menu and the close box,
// no minimize or maximize, no sizing border. Owned by no window, it has a task-bar entry anyway;
// WS_EX_APPWINDOW says it is meant to.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;
// The icon group of res/quillet.rc.in.
constexpr wchar_t kIconResource[] = L"IDI_ICON1";

// The layout at 96 dpi: a client area at least 320 wide and 96 high with a 12-pixel margin, the
// text above the bar and the button under it on the right.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 96;
constexpr int kMargin = 12;
constexpr int kLabelTop = kMargin;
constexpr int kLabelBottom = kMargin + 16;
constexpr int kBarTop = 34;
constexpr int kBarBottom = 52;
constexpr int kButtonWidth = 88;
constexpr int kButtonTop = 60;
constexpr int kButtonBottom = 86;

HWND createChild(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                 int id) {
    const HWND child = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                       0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
    if (child == nullptr) throwLastError("CreateWindowEx (progress window)");
    return child;
}

/// A system metric (given at the system's dpi) at `dpi`.
int metric(int index, int dpi) {
    return MulDiv(GetSystemMetrics(index), dpi, windowDpi(nullptr));
}

/// The width of `text` in `font`, as `window` draws it.
int textWidth(HWND window, HFONT font, const std::wstring& text) {
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

/// The icon resource at the system's size for `which` (SM_CXSMICON or SM_CXICON) at `dpi`: the
/// system takes the nearest of its pictures. Null without the resource (a program built without
/// res/): the system's default shows.
HICON loadIcon(int which, int dpi) {
    const int size = metric(which, dpi);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), kIconResource, IMAGE_ICON, size,
                                         size, LR_DEFAULTCOLOR));
}

} // namespace

ProgressWindow::ProgressWindow(std::string_view caption, std::string_view widestText)
    : widestText_(utf8ToWide(widestText)) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerWindowClass(kClassName, ownedWindowProcedure<ProgressWindow>);
    window_ = CreateWindowExW(kExtendedStyle, kClassName, utf8ToWide(caption).c_str(), kStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth, kClientHeight, nullptr,
                              nullptr, instance, this);
    rethrowWindowError();
    if (window_ == nullptr) throwLastError("CreateWindowEx (progress window)");
    try {
        label_ = createChild(window_, L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS, -1);
        bar_ = createChild(window_, PROGRESS_CLASSW, L"", 0, -1);
        SendMessageW(bar_, PBM_SETRANGE32, 0, kBarSteps);
        button_ =
            createChild(window_, L"BUTTON", L"Cancel", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL);
        applyDpi(windowDpi(window_));

        RECT outer;
        GetWindowRect(window_, &outer);
        const POINT corner = desktopCentre(
            virtualDesktop(), SIZE{outer.right - outer.left, outer.bottom - outer.top});
        SetWindowPos(window_, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        SetFocus(button_);
        rethrowWindowError();
    } catch (...) {
        DestroyWindow(window_);
        releaseResources();
        throw;
    }
}

ProgressWindow::~ProgressWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
    releaseResources();
}

void ProgressWindow::releaseResources() {
    if (font_ != nullptr) DeleteObject(font_);
    icons_.release();
    font_ = nullptr;
}

void ProgressWindow::applyDpi(int dpi) {
    dpi_ = dpi;
    // The system's fonts for messages and for captions, made for this window's dpi.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face{};
    LOGFONTW captionFace{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        face = metrics.lfMessageFont;
        face.lfHeight = MulDiv(face.lfHeight, dpi, windowDpi(nullptr));
        captionFace = metrics.lfCaptionFont;
        captionFace.lfHeight = MulDiv(captionFace.lfHeight, dpi, windowDpi(nullptr));
    } else {
        face.lfHeight = -MulDiv(8, dpi, 72);
        captionFace = face;
        captionFace.lfWeight = FW_BOLD;
    }
    const HFONT font = CreateFontIndirectW(&face);
    if (font == nullptr) throw std::runtime_error("no font for the progress window");
    for (const HWND control : {label_, button_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;

    icons_.set(window_, loadIcon(SM_CXSMICON, dpi), loadIcon(SM_CXICON, dpi));

    RECT client;
    GetClientRect(window_, &client);
    RECT outer;
    GetWindowRect(window_, &outer);
    // The frame is what the window has beyond its client area.
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int margin = scaled(kMargin, dpi);
    // The caption's text beside the icon and the close box, with a margin at either end.
    const HFONT captionFont = CreateFontIndirectW(&captionFace);
    if (captionFont == nullptr) throw std::runtime_error("no caption font for the progress window");
    wchar_t title[512] = {};
    GetWindowTextW(window_, title, 512);
    int captionWidth = textWidth(window_, captionFont, title) + metric(SM_CXSMICON, dpi) +
                       metric(SM_CXSIZE, dpi) + 2 * margin;
    DeleteObject(captionFont);
    // No wider than the monitor, where a long file name gives way (the caption is cut, not the
    // numbers).
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
        captionWidth =
            std::min(captionWidth,
                     static_cast<int>(monitor.rcWork.right - monitor.rcWork.left) - frameWidth);
    const int clientWidth =
        std::max({scaled(kClientWidth, dpi), textWidth(window_, font_, widestText_) + 2 * margin,
                  captionWidth});
    const int height = scaled(kClientHeight, dpi) + (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window_, nullptr, 0, 0, clientWidth + frameWidth, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    const auto place = [&](HWND control, int left, int top, int right, int bottom) {
        MoveWindow(control, left, scaled(top, dpi), right - left, scaled(bottom - top, dpi), TRUE);
    };
    place(label_, margin, kLabelTop, clientWidth - margin, kLabelBottom);
    place(bar_, margin, kBarTop, clientWidth - margin, kBarBottom);
    place(button_, clientWidth - margin - scaled(kButtonWidth, dpi), kButtonTop,
          clientWidth - margin, kButtonBottom);
}

void ProgressWindow::show(double share, std::string_view text) {
    SetWindowTextW(label_, utf8ToWide(text).c_str());
    const bool moving = share < 0;
    if (moving != moving_) {
        // A bar that moves by itself while the whole is unknown.
        const auto style = GetWindowLongPtrW(bar_, GWL_STYLE);
        SetWindowLongPtrW(bar_, GWL_STYLE, moving ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
        SendMessageW(bar_, PBM_SETMARQUEE, moving ? TRUE : FALSE, 0);
        moving_ = moving;
    }
    if (!moving)
        SendMessageW(bar_, PBM_SETPOS,
                     static_cast<WPARAM>(std::lround(std::min(share, 1.0) * kBarSteps)), 0);
}

void ProgressWindow::handleMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The message loop's, which runs after the load: it waits in the queue for it.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // Esc and Tab as in a dialog box: Esc cancels.
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    rethrowWindowError();
}

LRESULT ProgressWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) cancelled_ = true;
        return 0;
    case WM_CLOSE:
        // Closed when the work ends, by its owner; the close box only cancels.
        cancelled_ = true;
        return 0;
    case WM_DPICHANGED: {
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested.left, suggested.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        applyDpi(HIWORD(wParam));
        return 0;
    }
    case WM_NCDESTROY:
        window_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace backend

TProgressWindow::TProgressWindow(std::string_view caption, std::string_view widestText)
    : window_(std::make_unique<backend::ProgressWindow>(caption, widestText)) {}

TProgressWindow::~TProgressWindow() = default;

bool TProgressWindow::Update(double share, std::string_view text) {
    window_->show(share, text);
    window_->handleMessages();
    return !window_->cancelled();
}

} // namespace quillet
