#pragma once

#include "platform/painter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillet {

namespace backend {
class PaintedWindow;
}

/// What the pointer did over a painted window, at `at` in its client area.
struct PointerEvent {
    enum Kind { Press, Move, Release, Leave, Wheel } kind = Move;
    PixelPoint at;
    enum Button { None, Left, Right } button = None;
    bool shift = false;
    bool control = false;
    /// For Wheel: notches turned away from the user (positive) or towards (negative).
    double notches = 0;
};

/// The keys a painted window passes on.
enum class PaintedKey {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Plus,
    Minus,
    Escape,
    Enter,
    Space,
    C,
    H,
    L,
    O,
    F5
};

/// A top-level window whose whole client area the program paints through a Painter, for a view
/// of its own such as a chart. It passes on the pointer, the keys and the files dropped; it
/// has no parent, so it stays beside the main window, and takes the application's icon. Texts
/// are UTF-8.
class TPaintedWindow {
public:
    explicit TPaintedWindow(std::string_view caption);
    TPaintedWindow(const TPaintedWindow&) = delete;
    TPaintedWindow& operator=(const TPaintedWindow&) = delete;
    ~TPaintedWindow();

    /// Shows the window, or brings it forward when it shows, and gives it the keyboard.
    void Show();
    /// Hides the window as closing it does; OnClose is not called.
    void Hide();
    [[nodiscard]] bool Visible() const;

    [[nodiscard]] std::string Caption() const;
    void SetCaption(std::string_view caption);
    /// The client area's size.
    [[nodiscard]] int ClientWidth() const;
    [[nodiscard]] int ClientHeight() const;
    /// Paints the window anew soon.
    void Invalidate();

    /// What a screen reader tells of the window: its name and, as it changes, its description.
    void SetAccessibleText(std::string_view name, std::string_view description);
    [[nodiscard]] std::string AccessibleName() const;
    [[nodiscard]] std::string AccessibleDescription() const;

    /// Puts what the window shows now on the clipboard as a picture, with `text` beside it.
    void CopyToClipboard(std::string_view text);

    /// Paints the client area of the given size.
    std::function<void(Painter& painter, int width, int height)> OnPaint;
    std::function<void(const PointerEvent& event)> OnPointer;
    /// A key with the modifiers held; true when it was taken.
    std::function<bool(PaintedKey key, bool control, bool shift)> OnKey;
    /// The user closed the window (its close button, or the system's key for it).
    std::function<void()> OnClose;
    /// A file the user dropped on the window; while unset, the window takes no drops.
    std::function<void(const std::string& path)> OnFileDropped;

    /// The window system's side, for the platform layer and its tests.
    [[nodiscard]] backend::PaintedWindow& Window() const { return *window_; }

private:
    std::unique_ptr<backend::PaintedWindow> window_;
};

} // namespace quillet
