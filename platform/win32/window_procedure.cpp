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

} // namespace quillet::backend
