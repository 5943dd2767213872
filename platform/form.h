#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillet {

namespace backend {
class FormWindow;
}

class TListView;

/// A top-level window built from its form description, which the form's class name selects
/// ("TMainForm"): caption, outer size and placement, background, font, icon and the components
/// it holds. The window system's side is the backend's FormWindow.
class TForm {
public:
    explicit TForm(std::string_view formClass);
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;
    virtual ~TForm();

    /// The list view the form description names `name`, or null if it names none.
    [[nodiscard]] TListView* FindListView(std::string_view name) const;

    /// The window's caption, UTF-8.
    [[nodiscard]] std::string Caption() const;
    void SetCaption(std::string_view caption);

    /// Makes the window visible, placed as its description says the first time.
    void Show();
    /// Closes the window as the user does; closing the main form ends the message loop.
    void Close();

    /// Hears a file the user dropped on the window, its name as the program's file functions
    /// take it; while unset, the window takes no drops.
    std::function<void(const std::string& path)> OnFileDropped;

    /// The window system's side, for the platform layer and its tests.
    [[nodiscard]] backend::FormWindow& Window() const { return *window_; }

private:
    std::unique_ptr<backend::FormWindow> window_;
};

} // namespace quillet
