#pragma once

#include <memory>
#include <string_view>

namespace quillet {

namespace backend {
class ProgressWindow;
}

/// A small window that shows how far a long piece of work has come, with a Cancel button. It
/// shows from its construction until its destruction, owned by no other window. Its texts are
/// UTF-8 (a file name in them already decoded as the window shows it, see text/shown_text.h).
class TProgressWindow {
public:
    explicit TProgressWindow(std::string_view caption);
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
