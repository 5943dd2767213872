#pragma once

#include "platform/win32/windows_api.h"

namespace quillet::backend {

/// A window's two icons, the title bar's and the task bar's, owned until they are replaced or
/// released: a window does not destroy the icons it was given.
class WindowIcons {
public:
    WindowIcons() = default;
    WindowIcons(const WindowIcons&) = delete;
    WindowIcons& operator=(const WindowIcons&) = delete;
    ~WindowIcons() { release(); }

    /// Gives `window` these icons (null: the system's default), destroying the ones before.
    void set(HWND window, HICON small, HICON large) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
        release();
        small_ = small;
        large_ = large;
    }

    /// Destroys the icons; for after the window is gone.
    void release() {
        if (small_ != nullptr) DestroyIcon(small_);
        if (large_ != nullptr) DestroyIcon(large_);
        small_ = large_ = nullptr;
    }

private:
    HICON small_ = nullptr;
    HICON large_ = nullptr;
};

} // namespace quillet::backend
