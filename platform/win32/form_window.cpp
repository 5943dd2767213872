/*
 * Builds a form's top-level window from its description and keeps its list, font and icons in step
 * with the monitor's dpi. The constructor creates the window hidden and the list inside it, and
 * the first show places it. Windows then drives the rest through handleMessage, which lays out the
 * list, passes notifications and accelerator keys on to it, and hands a dropped file to the form.
 * Messages can arrive before the list or form is set, so the handlers that need them test for
 * null. Closing only hides the window; release destroys it.
 */
#include "platform/win32/form_window.h"

#include "platform/application.h"
#include "platform/form.h"
#include "platform/win32/dpi.h"
#include "platform/win32/find_window.h"
#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <shellapi.h>

namespace quillet::backend {

namespace {

constexpr wchar_t kClassName[] = L"QuilletForm";
// The icon group of res/quillet.rc.in: the application's 32 x 32 picture and the form's own
// 16 x 16 one.
constexpr wchar_t kIconResource[] = L"IDI_ICON1";
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;

/// The icon resource's picture of `designed` pixels, stretched to `size`: the system would take
/// whichever picture's size is nearest, and the form's own 16 x 16 picture is another drawing
/// than the application's 32 x 32 one. Null without the resource (a program built without
/// res/): the system's default shows.
HICON loadIcon(int designed, int size) {
    const auto icon = static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), kIconResource, IMAGE_ICON, designed, designed, LR_DEFAULTCOLOR));
    // LR_COPYDELETEORG destroys the loaded picture once it is copied, so the caller has one icon
    // to own either way. At 144 dpi the 16-pixel picture is stretched to 24.
    if (icon == nullptr || size == designed) return icon;
    return static_cast<HICON>(CopyImage(icon, IMAGE_ICON, size, size, LR_COPYDELETEORG));
}

} // namespace

RECT virtualDesktop() {
    // Left and top are negative when a monitor lies to the left of or above the primary one.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

POINT desktopCentre(const RECT& desktop, SIZE size) {
    const LONG x = desktop.left + (desktop.right - desktop.left - size.cx) / 2;
    const LONG y = desktop.top + (desktop.bottom - desktop.top - size.cy) / 2;
    // With a desktop from -1920 to 1920 and a window 800 wide, x comes to -1920 + (3840 - 800) / 2
    // = -400 and is raised to 0, the primary monitor's left edge.
    return POINT{std::max<LONG>(0, x), std::max<LONG>(0, y)};
}

FormWindow::FormWindow(const FormDesign& design) : design_(design) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerWindowClass(kClassName, ownedWindowProcedure<FormWindow>);
    // Sized and placed when first shown, once the monitor and its dpi are known.
    window_ =
        CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, utf8ToWide(design.caption).c_str(),
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                        design.outerWidth, design.outerHeight, nullptr, nullptr, instance, this);
    // Comes before the null test, so that an exception kept from the window procedure is reported
    // rather than a bare system error.
    rethrowWindowError();
    if (window_ == nullptr) throwLastError("CreateWindowEx");
    try {
        dpi_ = windowDpi(window_);
        list_ = std::make_unique<ListWindow>(window_, design.list, dpi_);
        applyDpi(dpi_);
        SetWindowPos(window_, nullptr, 0, 0, scaled(design.outerWidth, dpi_),
                     scaled(design.outerHeight, dpi_), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        rethrowWindowError();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the window and font are
        // given back here.
        release();
        throw;
    }
}

FormWindow::~FormWindow() {
    release();
}

void FormWindow::release() {
    // Destroyed before the font it draws with. WM_NCDESTROY arrives during this call and sets
    // window_ to null, which makes a second release harmless.
    if (window_ != nullptr) DestroyWindow(window_);
    if (font_ != nullptr) DeleteObject(font_);
    icons_.release();
    font_ = nullptr;
}

TListView* FormWindow::findListView(std::string_view name) const {
    return name == design_.list.name ? &list_->view() : nullptr;
}

void FormWindow::show() {
    // Only the first show places the window; a later one leaves it where the user moved it.
    if (!placed_) {
        placed_ = true;
        dpi_ = windowDpi(window_);
        const SIZE size{scaled(design_.outerWidth, dpi_), scaled(design_.outerHeight, dpi_)};
        POINT corner{0, 0};
        if (design_.desktopCenter) {
            corner = desktopCentre(virtualDesktop(), size);
        } else {
            RECT now;
            GetWindowRect(window_, &now);
            corner = POINT{now.left, now.top};
        }
        SetWindowPos(window_, nullptr, corner.x, corner.y, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        rethrowWindowError();
    }
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetFocus(list_->handle());
    rethrowWindowError();
}

void FormWindow::close() {
    // Sent, not posted: onClose has run by the time this returns, and an error kept on the way is
    // thrown to the caller.
    SendMessageW(window_, WM_CLOSE, 0, 0);
    rethrowWindowError();
}

void FormWindow::applyDpi(int dpi) {
    // Set first, because placeList scales its margins by dpi_.
    dpi_ = dpi;
    LOGFONTW face{};
    // A negative height asks for the characters' height without the internal leading: 9 points at
    // 96 dpi give -12, at 144 dpi -18.
    face.lfHeight = -MulDiv(design_.fontPointSize, dpi, 72);
    face.lfCharSet = DEFAULT_CHARSET;
    // The system maps a face it lacks to its substitute (FontSubstitutes) or the nearest match.
    const std::wstring family = utf8ToWide(design_.fontFamily);
    // Copies at most 31 characters; the zeroed structure supplies the terminating null.
    family.copy(face.lfFaceName, LF_FACESIZE - 1);
    const HFONT font = CreateFontIndirectW(&face);
    if (font == nullptr) throw std::runtime_error("no font for the form");
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(list_->handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The old font goes only after both windows have the new one, as a window does not own the
    // font it is given.
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;

    icons_.set(window_, loadIcon(kSmallIcon, scaled(kSmallIcon, dpi)),
               loadIcon(kLargeIcon, scaled(kLargeIcon, dpi)));

    list_->setDpi(dpi);
    placeList();
}

void FormWindow::placeList() {
    // WM_SIZE can come before the constructor has made the list.
    if (list_ == nullptr) return;
    RECT client;
    GetClientRect(window_, &client);
    const ListViewDesign& margins = design_.list;
    const int left = scaled(margins.left, dpi_);
    const int top = scaled(margins.top, dpi_);
    // A window smaller than its margins gives the list a width of 0, not a negative one.
    const int width =
        std::max(0, static_cast<int>(client.right) - left - scaled(margins.right, dpi_));
    const int height =
        std::max(0, static_cast<int>(client.bottom) - top - scaled(margins.bottom, dpi_));
    MoveWindow(list_->handle(), left, top, width, height, TRUE);
}

void FormWindow::onClose() {
    ShowWindow(window_, SW_HIDE);
    // Closing the main form ends the program; any other form is only hidden.
    const TApplication* application = quillet::Application;
    if (application != nullptr && application->MainForm() != nullptr &&
        &application->MainForm()->Window() == this)
        quillet::Application->Terminate();
}

void FormWindow::takeDrop(HDROP drop) {
    // One file only, and only a name the program's ANSI file functions can open unchanged.
    std::wstring name;
    // The index 0xFFFFFFFF asks for the number of files. Several files leave the name empty, and
    // the drop is ignored without a message.
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        // The length returned leaves out the null, which needs a place too: a path of 10
        // characters gets 11, then is cut back to 10.
        name.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
        name.resize(DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
    }
    // The name is copied by now, so the drop's memory is freed on every path below, even if the
    // form's handler throws.
    DragFinish(drop);
    if (name.empty() || form_ == nullptr || !form_->OnFileDropped) return;
    if (const std::optional<std::string> path = wideToAnsiExactly(name)) {
        form_->OnFileDropped(*path);
    } else {
        quillet::Application->MessageBox("Cannot open \"" + wideToUtf8(name) + "\".", "Error",
                                         quillet::MB_OK);
    }
}

LRESULT FormWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        placeList();
        return 0;
    case WM_SETFOCUS:
        // The list is the form's only control and first in the tab order.
        if (list_ != nullptr) SetFocus(list_->handle());
        return 0;
    case WM_NOTIFY: {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        // The list's answer must reach the control: for LVN_BEGINLABELEDIT it decides whether the
        // edit starts.
        if (list_ != nullptr && header.hwndFrom == list_->handle()) return list_->notify(header);
        break;
    }
    case WM_COMMAND:
        // The keys of the message loop's accelerators.
        if (HIWORD(wParam) == 1 && list_ != nullptr && list_->command(LOWORD(wParam))) return 0;
        break;
    case WM_CLOSE:
        onClose();
        // DefWindowProc would destroy the window here; returning keeps it, hidden, to be shown
        // again.
        return 0;
    case WM_DROPFILES:
        takeDrop(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DPICHANGED: {
        // Comes before the resize, so that the WM_SIZE it causes lays out the list with the new
        // margins.
        applyDpi(HIWORD(wParam));
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_NCDESTROY:
        window_ = nullptr;
        break;
    default:
        if (message == FindDialog::message()) {
            FindDialog::handleMessage(lParam);
            return 0;
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace quillet::backend
