#pragma once

#include "platform/win32/windows_api.h"

#include <string_view>

namespace quillet::backend {

/// The Windows side of TApplication: its hidden window, which owns the application's message
/// boxes and carries its title.
class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    /// The hidden window.
    [[nodiscard]] HWND handle() const { return window_; }

    /// `title` is bytes in the ANSI code page.
    void setTitle(std::string_view title);

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_ = nullptr;
};

/// Processes this thread's messages until a quit message; rethrows what a window procedure
/// threw.
void runMessageLoop();

/// Posts a quit message to this thread's queue and returns.
void postQuit();

/// A modal box owned by `owner` (none if null), `flags` passed to the system unchanged; the
/// thread's other windows take no input meanwhile. Texts are bytes in the ANSI code page.
int messageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags);

} // namespace quillet::backend
