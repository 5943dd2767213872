#pragma once

#include "platform/form_design.h"
#include "platform/win32/list_window.h"
#include "platform/win32/window_icons.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>

#include <memory>
#include <string_view>

namespace quillet {
class TForm;
}

namespace quillet::backend {

/// The form description for a form class ("TMainForm"); throws std::invalid_argument for a
/// class that has none.
[[nodiscard]] const FormDesign& formDesign(std::string_view formClass);

/// The desktop: the area of every monitor together.
[[nodiscard]] RECT virtualDesktop();

/// The top-left corner that centres a window of `size` on `desktop`, each coordinate kept at 0
/// or more.
[[nodiscard]] POINT desktopCentre(const RECT& desktop, SIZE size);

/// The Windows side of TForm: a top-level window built from a form description, holding its
/// one list view. Every pixel value of the description is designed at 96 dpi and scaled to the
/// dpi of the monitor the window is on, anew when it moves to another.
class FormWindow {
public:
    explicit FormWindow(const FormDesign& design);
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    ~FormWindow();

    [[nodiscard]] HWND handle() const { return window_; }
    [[nodiscard]] const FormDesign& design() const { return design_; }
    [[nodiscard]] ListWindow& list() const { return *list_; }
    [[nodiscard]] int dpi() const { return dpi_; }

    /// The list view the description names `name`, or null.
    [[nodiscard]] TListView* findListView(std::string_view name) const;

    /// Makes the window visible; the first time, sized and placed as the description says.
    void show();
    /// Closes the window as its close box does.
    void close();

    /// The form the window shows, which hears of the files dropped on it.
    void setForm(TForm& form) { form_ = &form; }

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void applyDpi(int dpi);
    void placeList();
    void onClose();
    /// Hands the file dropped on the window to the form.
    void takeDrop(HDROP drop);
    /// The window and what it was given; the window's children go with it.
    void release();

    const FormDesign& design_;
    TForm* form_ = nullptr;
    HWND window_ = nullptr;
    std::unique_ptr<ListWindow> list_;
    int dpi_ = 0;
    HFONT font_ = nullptr;
    WindowIcons icons_;
    bool placed_ = false;
};

} // namespace quillet::backend
