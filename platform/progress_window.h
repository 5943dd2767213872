#pragma once

#include <memory>
#include <string_view>

namespace quillet {

namespace backend {
class ProgressWindow;
}

/// A small window that shows how far a long piece of work has come, with a Cancel button: a
/// dialog as the window system draws one (no minimize or maximize), with the application's icon.
/// It shows from its construction until its destruction, owned by no other window, so that it
/// has a task-bar entry of its own while the program has no other window. Its texts are UTF-8 (a
/// file name in them already decoded as the window shows it, see text/shown_text.h).
class TProgressWindow {
public:
    /// Shows at once, wide enough for `caption` in the caption's font and for `widestText` (the
    /// longest text Update will be given) in the window's own.
    explicit TProgressWindow(std::string_view caption, std::string_view widestText = {});
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;
    ~TProgressWindow();

    /// Shows `share` (0 to 1, or below 0 when the whole is unknown) and `text`, then handles
    /// what has happened to the window meanwhile. False once the user cancelled: by Cancel, by
    /// Esc, or by closing the window.
    bool Update(double share, std::string_view text);

    /// The window system's side, for the platform layer and its tests.
    [[nodiscard]] backend::ProgressWindow& Window() const { return *window_; }

private:
    std::unique_ptr<backend::ProgressWindow> window_;
};

} // namespace quillet
