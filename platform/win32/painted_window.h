#pragma once

#include "platform/painted_window.h"
#include "platform/win32/windows_api.h"

#include <string>

namespace quillet::backend {

/// A painted window on the Windows API: a top-level window of its own class that paints on a
/// back buffer, so that nothing flickers.
class PaintedWindow {
public:
    PaintedWindow(TPaintedWindow& owner, std::string_view caption);
    ~PaintedWindow();
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    [[nodiscard]] HWND handle() const { return window_; }
    /// Paints what the window shows into a bitmap of the client area's size.
    [[nodiscard]] HBITMAP picture() const;

    std::wstring accessibleName;
    std::wstring accessibleDescription;

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void paint(HDC dc, int width, int height) const;
    void pointer(PointerEvent::Kind kind, PointerEvent::Button button, WPARAM wParam,
                 LPARAM lParam);
    bool key(WPARAM virtualKey);
    bool command(WORD id);

    TPaintedWindow& owner_;
    HWND window_ = nullptr;
    bool tracking_ = false;
};

} // namespace quillet::backend
