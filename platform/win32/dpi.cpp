#include "platform/win32/dpi.h"

namespace quillet::backend {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// Windows 10 has it; older systems have one dpi for every monitor, which the screen tells.
GetDpiForWindowFunction getDpiForWindow() {
    static const auto function = [] {
        const HMODULE user = GetModuleHandleW(L"user32.dll");
        const FARPROC found = user == nullptr ? nullptr : GetProcAddress(user, "GetDpiForWindow");
        // Through the generic function type, which GCC accepts as a cast between any two.
        return reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void (*)()>(found));
    }();
    return function;
}

} // namespace

int windowDpi(HWND window) {
    if (const auto function = getDpiForWindow(); function != nullptr && window != nullptr) {
        if (const UINT dpi = function(window); dpi != 0) return static_cast<int>(dpi);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = screen == nullptr ? kDesignDpi : GetDeviceCaps(screen, LOGPIXELSY);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

} // namespace quillet::backend
