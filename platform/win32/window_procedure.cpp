#include "platform/win32/window_procedure.h"

#include <stdexcept>
#include <string>
#include <system_error>

namespace quillet::backend {

namespace {
// Windows and their messages belong to the one GUI thread.
thread_local std::exception_ptr pendingError;
} // namespace

void keepWindowError(std::exception_ptr error) {
    if (!pendingError) pendingError = std::move(error);
}

void rethrowWindowError() {
    if (!pendingError) return;
    std::exception_ptr error = std::move(pendingError);
    pendingError = nullptr;
    std::rethrow_exception(error);
}

void throwLastError(const char* what) {
    const DWORD error = GetLastError();
    // Some failures (a window system gone away) leave no error code to tell.
    if (error == ERROR_SUCCESS) throw std::runtime_error(std::string(what) + " failed");
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

void registerWindowClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // The system's button-face colour, as the system asks a class to name it.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = name;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throwLastError("RegisterClassEx");
}

} // namespace quillet::backend
