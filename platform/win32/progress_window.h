#pragma once

#include "platform/win32/window_icons.h"
#include "platform/win32/windows_api.h"

#include <string>
#include <string_view>

namespace quillet::backend {

/// The Windows side of TProgressWindow: a small top-level window owned by no other, with a line
/// of text, a progress bar and a Cancel button, framed as a dialog with the application's icon
/// and a task-bar entry of its own. Cancel, Esc and the close box all cancel. It handles its
/// messages only when asked (handleMessages), since the program is busy between.
class ProgressWindow {
public:
    /// Shown at once, centred on the desktop, wide enough for `caption` in the caption font and
    /// for `widestText` in the window's; both are UTF-8.
    ProgressWindow(std::string_view caption, std::string_view widestText);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow();

    [[nodiscard]] HWND handle() const { return window_; }
    [[nodiscard]] HWND label() const { return label_; }
    [[nodiscard]] HWND bar() const { return bar_; }
    [[nodiscard]] HWND cancelButton() const { return button_; }
    [[nodiscard]] bool cancelled() const { return cancelled_; }

    /// Shows `share` (0 to 1, or a moving bar below 0) and `text` (UTF-8).
    void show(double share, std::string_view text);
    /// Handles the messages waiting for this thread, the window's among them.
    void handleMessages();

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void applyDpi(int dpi);
    void releaseResources();

    HWND window_ = nullptr;
    HWND label_ = nullptr;
    HWND bar_ = nullptr;
    HWND button_ = nullptr;
    HFONT font_ = nullptr;
    WindowIcons icons_;
    std::wstring widestText_;
    int dpi_ = 0;
    bool moving_ = false;
    bool cancelled_ = false;
};

} // namespace quillet::backend
