#include "platform/win32/application_window.h"

#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <stdexcept>
#include <vector>

namespace quillet::backend {

namespace {

constexpr wchar_t kClassName[] = L"QuilletApplication";

struct InputWindows {
    HWND except;
    std::vector<HWND> found;
};

BOOL CALLBACK collectInputWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<InputWindows*>(data);
    if (window != search.except && IsWindowVisible(window) && IsWindowEnabled(window))
        search.found.push_back(window);
    return TRUE;
}

/// The visible, enabled top-level windows of this thread but `except`.
std::vector<HWND> inputWindows(HWND except) {
    InputWindows search{except, {}};
    EnumThreadWindows(GetCurrentThreadId(), collectInputWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

Application::Application() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    if (!InitCommonControlsEx(&controls)) throw std::runtime_error("no common controls");
    registerWindowClass(kClassName, ownedWindowProcedure<Application>);
    // A tool window never shows in the task bar. Placed at the centre of the primary screen, so
    // that a box it owns appears there too, whatever the system does with an owner's position.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                              0, 0, nullptr, nullptr, instance, this);
    if (window_ == nullptr) throwLastError("CreateWindowEx");
}

Application::~Application() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void Application::setTitle(std::string_view title) {
    SetWindowTextW(window_, ansiToWide(title).c_str());
}

void runMessageLoop() {
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) break;
        if (got == -1) throwLastError("GetMessage");
        TranslateMessage(&message);
        DispatchMessageW(&message);
        rethrowWindowError();
    }
}

void postQuit() {
    PostQuitMessage(0);
}

int messageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
    const std::wstring wideText = ansiToWide(text);
    const std::wstring wideCaption = ansiToWide(caption);
    // The box disables its owner only, and the owner is hidden: the program's visible windows
    // are disabled here as for any modal box, and the one active before is active again after.
    const HWND active = GetActiveWindow();
    const std::vector<HWND> disabled = inputWindows(owner);
    for (const HWND window : disabled)
        EnableWindow(window, FALSE);
    const int result = MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), flags);
    for (const HWND window : disabled)
        EnableWindow(window, TRUE);
    if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
    rethrowWindowError();
    return result;
}

LRESULT Application::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace quillet::backend
