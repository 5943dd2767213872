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
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// The layout at 96 dpi: a client area of 320 x 96 with a 12-pixel margin, the text above the
// bar and the button under it on the right.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 96;
constexpr int kMargin = 12;
constexpr RECT kLabel{kMargin, kMargin, kClientWidth - kMargin, kMargin + 16};
constexpr RECT kBar{kMargin, 34, kClientWidth - kMargin, 52};
constexpr RECT kButton{kClientWidth - kMargin - 88, 60, kClientWidth - kMargin, 86};

HWND createChild(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                 int id) {
    const HWND child = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                       0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
    if (child == nullptr) throwLastError("CreateWindowEx (progress window)");
    return child;
}

void place(HWND control, const RECT& designed, int dpi) {
    MoveWindow(control, scaled(designed.left, dpi), scaled(designed.top, dpi),
               scaled(designed.right - designed.left, dpi),
               scaled(designed.bottom - designed.top, dpi), TRUE);
}

} // namespace

ProgressWindow::ProgressWindow(std::string_view caption) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerWindowClass(kClassName, ownedWindowProcedure<ProgressWindow>);
    window_ = CreateWindowExW(0, kClassName, utf8ToWide(caption).c_str(), kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, kClientWidth, kClientHeight, nullptr, nullptr,
                              instance, this);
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
        if (font_ != nullptr) DeleteObject(font_);
        throw;
    }
}

ProgressWindow::~ProgressWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
    if (font_ != nullptr) DeleteObject(font_);
}

void ProgressWindow::applyDpi(int dpi) {
    dpi_ = dpi;
    // The system's font for messages, made for this window's dpi.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        face = metrics.lfMessageFont;
        face.lfHeight = MulDiv(face.lfHeight, dpi, windowDpi(nullptr));
    } else {
        face.lfHeight = -MulDiv(8, dpi, 72);
    }
    const HFONT font = CreateFontIndirectW(&face);
    if (font == nullptr) throw std::runtime_error("no font for the progress window");
    for (const HWND control : {label_, button_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;

    RECT client;
    GetClientRect(window_, &client);
    RECT outer;
    GetWindowRect(window_, &outer);
    // The frame is what the window has beyond its client area.
    const int width = scaled(kClientWidth, dpi) + (outer.right - outer.left) - client.right;
    const int height = scaled(kClientHeight, dpi) + (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    place(label_, kLabel, dpi);
    place(bar_, kBar, dpi);
    place(button_, kButton, dpi);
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

TProgressWindow::TProgressWindow(std::string_view caption)
    : window_(std::make_unique<backend::ProgressWindow>(caption)) {}

TProgressWindow::~TProgressWindow() = default;

bool TProgressWindow::Update(double share, std::string_view text) {
    window_->show(share, text);
    window_->handleMessages();
    return !window_->cancelled();
}

} // namespace quillet
