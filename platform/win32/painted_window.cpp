/*
 * Runs a top-level window whose content the program paints, and gives the program a facade over
 * it. Messages reach PaintedWindow::handleMessage, which turns them into pointer, key, paint,
 * close and file events and calls the handlers set on the owning TPaintedWindow; a handler that is
 * not set is skipped. Screen and clipboard picture share paint(), so both show the same drawing.
 * The facade owns the PaintedWindow, which refers back to it, and works on its HWND directly,
 * converting texts between UTF-8 and UTF-16.
 */
#include "platform/win32/painted_window.h"

#include "platform/list_commands.h"
#include "platform/win32/list_window.h"
#include "platform/win32/painted_accessible.h"
#include "platform/win32/painter.h"
#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstring>
#include <optional>

namespace quillet {

namespace backend {

namespace {

constexpr wchar_t kClassName[] = L"QuilletPaintedWindow";

// The high bit tells whether the key is down; the low bit is only its toggle state. GetKeyState
// answers as of the message being handled, so a modifier let go since then still counts.
bool held(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

std::optional<PaintedKey> paintedKey(WPARAM virtualKey) {
    switch (virtualKey) {
    case VK_LEFT:
        return PaintedKey::Left;
    case VK_RIGHT:
        return PaintedKey::Right;
    case VK_UP:
        return PaintedKey::Up;
    case VK_DOWN:
        return PaintedKey::Down;
    case VK_HOME:
        return PaintedKey::Home;
    case VK_END:
        return PaintedKey::End;
    // The keypad's key and the main block's give the same PaintedKey, so handlers cannot tell them
    // apart.
    case VK_ADD:
    case VK_OEM_PLUS:
        return PaintedKey::Plus;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        return PaintedKey::Minus;
    case VK_ESCAPE:
        return PaintedKey::Escape;
    case VK_RETURN:
        return PaintedKey::Enter;
    case VK_SPACE:
        return PaintedKey::Space;
    // Virtual key codes of letters are their capitals, whether Shift is held or not.
    case 'C':
        return PaintedKey::C;
    case 'H':
        return PaintedKey::H;
    case 'L':
        return PaintedKey::L;
    case 'O':
        return PaintedKey::O;
    case VK_F5:
        return PaintedKey::F5;
    default:
        return std::nullopt;
    }
}

/// The key of the key table's chord, as a painted window passes it on.
std::optional<PaintedKey> paintedKey(Key key) {
    switch (key) {
    case Key::F5:
        return PaintedKey::F5;
    case Key::KeypadPlus:
        return PaintedKey::Plus;
    case Key::C:
        return PaintedKey::C;
    case Key::H:
        return PaintedKey::H;
    case Key::L:
        return PaintedKey::L;
    case Key::O:
        return PaintedKey::O;
    default:
        return std::nullopt;
    }
}

} // namespace

PaintedWindow::PaintedWindow(TPaintedWindow& owner, std::string_view caption) : owner_(owner) {
    registerWindowClass(kClassName, ownedWindowProcedure<PaintedWindow>);
    const std::wstring title = utf8ToWide(caption);
    // Created without WS_VISIBLE, so it stays hidden until Show(). WS_EX_ACCEPTFILES is what makes
    // WM_DROPFILES arrive, and `this` travels as the creation parameter for the window procedure.
    // The size includes the frame.
    window_ = CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, title.c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              820, 520, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) throwLastError("CreateWindowEx");
    // A program without this icon resource simply keeps the default icon. LoadIconW gives a shared
    // icon, which must not be destroyed.
    if (const HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"IDI_ICON1")) {
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

PaintedWindow::~PaintedWindow() {
    // Null once WM_NCDESTROY has been handled, so a window already gone is not destroyed again.
    if (window_ != nullptr) DestroyWindow(window_);
}

void PaintedWindow::paint(HDC dc, int width, int height) const {
    GdiPainter painter(dc);
    // Fills everything first: the bitmap behind `dc` is new and WM_ERASEBKGND erases nothing, so
    // whatever OnPaint leaves out would otherwise be undefined.
    painter.fillRect({0, 0, width, height}, painter.systemColour(SystemColour::Window));
    if (owner_.OnPaint) owner_.OnPaint(painter, width, height);
}

// Draws the client area into a new bitmap, which the caller owns; null when the device context or
// the bitmap cannot be made.
HBITMAP PaintedWindow::picture() const {
    RECT client{};
    GetClientRect(window_, &client);
    const HDC screen = GetDC(window_);
    const HDC dc = CreateCompatibleDC(screen);
    // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it would have no colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(window_, screen);
    if (dc == nullptr || bitmap == nullptr) {
        if (dc != nullptr) DeleteDC(dc);
        if (bitmap != nullptr) DeleteObject(bitmap);
        return nullptr;
    }
    const HGDIOBJ before = SelectObject(dc, bitmap);
    paint(dc, client.right, client.bottom);
    // The bitmap must leave the DC before it is handed on, since one still selected can be neither
    // deleted nor given to the clipboard.
    SelectObject(dc, before);
    DeleteDC(dc);
    return bitmap;
}

void PaintedWindow::pointer(PointerEvent::Kind kind, PointerEvent::Button button, WPARAM wParam,
                            LPARAM lParam) {
    if (!owner_.OnPointer) return;
    PointerEvent event;
    event.kind = kind;
    event.button = button;
    // Signed, because a captured mouse can be left of or above the client area: a low word of
    // 0xFFFB is -5, not 65531.
    event.at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    event.shift = (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0;
    event.control = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0;
    // A move has no button of its own, so it reports the one held; the left wins when both are.
    if (kind == PointerEvent::Move)
        event.button = (wParam & MK_LBUTTON) != 0   ? PointerEvent::Left
                       : (wParam & MK_RBUTTON) != 0 ? PointerEvent::Right
                                                    : PointerEvent::None;
    // Wheel messages carry screen coordinates, unlike the other mouse messages. The delta stays
    // fractional for fine wheels: 60 gives 0.5 notches, -240 gives -2.
    if (kind == PointerEvent::Wheel) {
        POINT at{event.at.x, event.at.y};
        ScreenToClient(window_, &at);
        event.at = {at.x, at.y};
        event.notches = GET_WHEEL_DELTA_WPARAM(wParam) / static_cast<double>(WHEEL_DELTA);
    }
    owner_.OnPointer(event);
}

// True only when the handler took the key; otherwise handleMessage passes it on to DefWindowProcW.
bool PaintedWindow::key(WPARAM virtualKey) {
    const std::optional<PaintedKey> key = paintedKey(virtualKey);
    return key && owner_.OnKey && owner_.OnKey(*key, held(VK_CONTROL), held(VK_SHIFT));
}

bool PaintedWindow::command(WORD id) {
    // The message loop turned a key of the key table into its command: passed on as that key.
    for (const CommandKey& entry : kCommandKeys) {
        // The first entry with this command decides, and its chord supplies Control and Shift, not
        // the keyboard's present state.
        if (ListWindow::commandId(entry.command) != id) continue;
        const std::optional<PaintedKey> key = paintedKey(entry.chord.key);
        return key && owner_.OnKey && owner_.OnKey(*key, entry.chord.control, entry.chord.shift);
    }
    return false;
}

LRESULT PaintedWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Claims the background is erased; paint() covers it anyway, and erasing first would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paintStruct;
        const HDC screen = BeginPaint(window, &paintStruct);
        RECT client{};
        GetClientRect(window, &client);
        // On a back buffer, copied to the screen at once.
        const HDC dc = CreateCompatibleDC(screen);
        // At least 1 by 1, since a size of zero would yield a monochrome bitmap.
        const HBITMAP buffer = CreateCompatibleBitmap(screen, std::max<LONG>(client.right, 1),
                                                      std::max<LONG>(client.bottom, 1));
        if (dc != nullptr && buffer != nullptr) {
            const HGDIOBJ before = SelectObject(dc, buffer);
            paint(dc, client.right, client.bottom);
            BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
            SelectObject(dc, before);
        }
        if (buffer != nullptr) DeleteObject(buffer);
        if (dc != nullptr) DeleteDC(dc);
        // Reached even when no buffer could be made: BeginPaint and EndPaint must pair.
        EndPaint(window, &paintStruct);
        return 0;
    }
    case WM_SIZE:
        // OnPaint draws for the client size, so a new size invalidates the whole picture.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        SetFocus(window);
        // With the mouse captured, moves and the button's release still arrive when the pointer
        // has left the window during a drag.
        SetCapture(window);
        pointer(PointerEvent::Press,
                message == WM_LBUTTONDOWN ? PointerEvent::Left : PointerEvent::Right, wParam,
                lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (GetCapture() == window) ReleaseCapture();
        pointer(PointerEvent::Release,
                message == WM_LBUTTONUP ? PointerEvent::Left : PointerEvent::Right, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        // Windows sends WM_MOUSELEAVE only on request, and each request is spent by one message.
        // `tracking_` notes one pending; if the request fails, the next move tries again.
        if (!tracking_) {
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
            tracking_ = TrackMouseEvent(&track) != FALSE;
        }
        pointer(PointerEvent::Move, PointerEvent::None, wParam, lParam);
        return 0;
    case WM_MOUSELEAVE:
        tracking_ = false;
        if (owner_.OnPointer)
            owner_.OnPointer(PointerEvent{PointerEvent::Leave, {}, {}, {}, {}, 0});
        return 0;
    case WM_MOUSEWHEEL:
        pointer(PointerEvent::Wheel, PointerEvent::None, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        if (key(wParam)) return 0;
        break;
    case WM_COMMAND:
        // A high word of 1 marks an accelerator; menu commands have 0 and go to the default
        // procedure.
        if (HIWORD(wParam) == 1 && command(LOWORD(wParam))) return 0;
        break;
    // Returning 0 keeps the default procedure from destroying the window, so without OnClose it is
    // only hidden and Show() can bring it back.
    case WM_CLOSE:
        if (owner_.OnClose)
            owner_.OnClose();
        else
            ShowWindow(window, SW_HIDE);
        return 0;
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        std::wstring name;
        // 0xFFFFFFFF asks for the number of files. Only a single file is taken; with several,
        // `name` stays empty and the drop is ignored.
        if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
            // The length leaves out the terminator: a path of 8 characters gets room for 9, and
            // the second resize cuts it back to the 8 copied.
            name.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
            name.resize(DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
        }
        // Frees the drop's memory on every path, which is possible now that the name is copied.
        DragFinish(drop);
        if (name.empty() || !owner_.OnFileDropped) return 0;
        // When the conversion gives no path, the handler is not called.
        if (const std::optional<std::string> path = wideToAnsiExactly(name))
            owner_.OnFileDropped(*path);
        return 0;
    }
    case WM_GETOBJECT:
        return answerAccessibleObject(window, wParam, lParam, accessibleName,
                                      accessibleDescription);
    case WM_NCDESTROY:
        // The window's last message: the handle is dead after it, so the destructor must not use
        // it.
        window_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace backend

TPaintedWindow::TPaintedWindow(std::string_view caption)
    : window_(std::make_unique<backend::PaintedWindow>(*this, caption)) {}

// Destroying `window_` runs ~PaintedWindow, which takes the system's window with it.
TPaintedWindow::~TPaintedWindow() = default;

void TPaintedWindow::Show() {
    const HWND window = window_->handle();
    // Only for a hidden window: SW_SHOWNORMAL on a visible, maximised one would shrink it to its
    // normal size.
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNORMAL);
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    SetFocus(window);
}

void TPaintedWindow::Hide() {
    ShowWindow(window_->handle(), SW_HIDE);
}

bool TPaintedWindow::Visible() const {
    return IsWindowVisible(window_->handle()) != FALSE;
}

std::string TPaintedWindow::Caption() const {
    // One more than the length for the terminator; the resize then keeps what was really copied,
    // as the reported length may be larger than the text.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_->handle())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window_->handle(), text.data(), static_cast<int>(text.size()))));
    return backend::wideToUtf8(text);
}

void TPaintedWindow::SetCaption(std::string_view caption) {
    SetWindowTextW(window_->handle(), backend::utf8ToWide(caption).c_str());
}

int TPaintedWindow::ClientWidth() const {
    // A client rectangle starts at 0, 0, so its right edge is the width; zeroed first, it gives 0
    // should the call fail.
    RECT client{};
    GetClientRect(window_->handle(), &client);
    return client.right;
}

int TPaintedWindow::ClientHeight() const {
    RECT client{};
    GetClientRect(window_->handle(), &client);
    return client.bottom;
}

void TPaintedWindow::Invalidate() {
    // Only marks the area; painting follows with a later WM_PAINT, so several calls in a row can
    // end in one painting.
    InvalidateRect(window_->handle(), nullptr, FALSE);
}

void TPaintedWindow::SetAccessibleText(std::string_view name, std::string_view description) {
    const std::wstring newName = backend::utf8ToWide(name);
    const std::wstring newDescription = backend::utf8ToWide(description);
    // A screen reader hears of each change, and asks the window again.
    if (newName != window_->accessibleName) {
        // Stored before the event is sent, so that a reader asking at once gets the new text. An
        // unchanged text sends no event.
        window_->accessibleName = newName;
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_->handle(), OBJID_CLIENT, CHILDID_SELF);
    }
    if (newDescription != window_->accessibleDescription) {
        window_->accessibleDescription = newDescription;
        NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window_->handle(), OBJID_CLIENT,
                       CHILDID_SELF);
    }
}

std::string TPaintedWindow::AccessibleName() const {
    return backend::wideToUtf8(window_->accessibleName);
}

std::string TPaintedWindow::AccessibleDescription() const {
    return backend::wideToUtf8(window_->accessibleDescription);
}

void TPaintedWindow::CopyToClipboard(std::string_view text) {
    const HWND window = window_->handle();
    // Fails while another window has the clipboard open; its contents then stay as they were.
    if (!OpenClipboard(window)) return;
    // Also makes this window the clipboard's owner, so it must come before SetClipboardData.
    EmptyClipboard();
    const std::wstring wide = backend::utf8ToWide(text);
    // The clipboard needs movable memory and a terminated text: "abc" takes 4 characters, 8 bytes.
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
        if (void* target = GlobalLock(memory)) {
            std::memcpy(target, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
            GlobalUnlock(memory);
            // Once accepted, the memory belongs to the system and must not be freed here; only a
            // refused block is still ours.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    // The same window's picture goes beside the text as a second format, for the pasting program
    // to choose from. Making it calls OnPaint while the clipboard is open, and ownership passes as
    // for the text.
    if (const HBITMAP picture = window_->picture())
        if (SetClipboardData(CF_BITMAP, picture) == nullptr) DeleteObject(picture);
    CloseClipboard();
}

} // namespace quillet
