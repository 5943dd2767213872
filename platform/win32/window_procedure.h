#pragma once

#include "platform/win32/windows_api.h"

#include <exception>

namespace quillet::backend {

/// An exception thrown inside a window procedure must not travel through the system's frames
/// between it and the code that sent or dispatched the message. It waits here instead (the first
/// one, if several), and that code rethrows it.
void keepWindowError(std::exception_ptr error);
/// Rethrows the exception a window procedure left, if any.
void rethrowWindowError();

/// Throws the error the last failed call of this thread left, naming the call as `what`.
[[noreturn]] void throwLastError(const char* what);

/// Registers the window class `name` of this program, whose messages go to `procedure`: the
/// button-face background and the arrow cursor. A class registered before stays as it is.
void registerWindowClass(const wchar_t* name, WNDPROC procedure);

/// The window procedure of a window class whose windows belong to objects of type Owner. The
/// object, passed as CreateWindowExW's last argument, receives every message from WM_NCCREATE
/// on through `LRESULT Owner::handleMessage(HWND, UINT, WPARAM, LPARAM)`.
template <typename Owner>
LRESULT CALLBACK ownedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    try {
        return owner->handleMessage(window, message, wParam, lParam);
    } catch (...) {
        keepWindowError(std::current_exception());
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace quillet::backend
