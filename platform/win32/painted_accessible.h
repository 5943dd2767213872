#pragma once

#include "platform/win32/windows_api.h"

#include <string>

namespace quillet::backend {

/// What a screen reader asks of a painted window's client area (WM_GETOBJECT): its name and
/// description as the program set them, the rest as the system's own object for the window
/// answers. `name` and `description` must outlive the answer's use on this thread.
LRESULT answerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, const std::wstring& name,
                               const std::wstring& description);

} // namespace quillet::backend
