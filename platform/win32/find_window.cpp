/*
 * Runs the system's modeless Find dialog for an owner window. Showing it creates the dialog with a
 * pointer to its FindDialog object inside the request, registers it with the message loop for its
 * keys and adds a note line. The dialog then reports through a registered message, and the static
 * handler follows that pointer back to the object, either to search or to forget a closed window.
 * The dialog handle is null while none is open, which the other methods test. TFindWindow wraps
 * one such object for forms and can move the dialog off an area of the screen.
 */
#include "platform/win32/find_window.h"

#include "platform/form.h"
#include "platform/win32/application_window.h"
#include "platform/win32/form_window.h"
#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <commdlg.h>

#include <algorithm>

namespace quillet::backend {

// The system gives the same number for this string throughout the session, so asking once is
// enough.
UINT FindDialog::message() {
    static const UINT registered = RegisterWindowMessageW(FINDMSGSTRINGW);
    return registered;
}

FindDialog::FindDialog(HWND owner, std::function<void(const FindRequest&)> findNext)
    : owner_(owner), findNext_(std::move(findNext)) {}

FindDialog::~FindDialog() {
    if (dialog_ != nullptr) {
        removeModelessDialog(dialog_);
        DestroyWindow(dialog_);
    }
}

void FindDialog::show(const FindRequest& request) {
    const std::wstring text = utf8ToWide(request.text);
    // Leaves one of the 256 characters for the terminating null: a text of 300 is cut to 255.
    const std::size_t length = std::min(text.size(), text_.size() - 1);
    if (dialog_ != nullptr) {
        // Open already: it takes the text and comes to the front.
        SetDlgItemTextW(dialog_, edt1, text.substr(0, length).c_str());
        SetForegroundWindow(dialog_);
        return;
    }
    std::fill(text_.begin(), text_.end(), L'\0');
    std::copy_n(text.begin(), length, text_.begin());
    // The dialog reads and writes the request and the text buffer for as long as it is open, so
    // both are members, not locals.
    request_ = FINDREPLACEW{};
    request_.lStructSize = sizeof(request_);
    request_.hwndOwner = owner_;
    request_.Flags =
        FR_HIDEWHOLEWORD | (request.down ? FR_DOWN : 0) | (request.matchCase ? FR_MATCHCASE : 0);
    request_.lpstrFindWhat = text_.data();
    // This length is in bytes, not characters: 256 * 2 = 512.
    request_.wFindWhatLen = static_cast<WORD>(text_.size() * sizeof(wchar_t));
    request_.lCustData = reinterpret_cast<LPARAM>(this);
    dialog_ = FindTextW(&request_);
    if (dialog_ == nullptr) throwLastError("FindText");
    addModelessDialog(dialog_);
    addNote();
}

// Both rectangles are measured before the dialog grows, so the old bottom of the client area is
// where the note begins.
void FindDialog::addNote() {
    // A line under the dialog's own fields, as wide as the dialog: the dialog grows to hold it.
    RECT outer{};
    RECT client{};
    GetWindowRect(dialog_, &outer);
    GetClientRect(dialog_, &client);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
    TEXTMETRICW metrics{};
    if (const HDC dc = GetDC(dialog_)) {
        const HGDIOBJ before = SelectObject(dc, font);
        GetTextMetricsW(dc, &metrics);
        // The font belongs to the dialog and must not stay selected in a context that is given
        // back.
        SelectObject(dc, before);
        ReleaseDC(dialog_, dc);
    }
    // A font 13 pixels high gives a line of 17; 16 stands in when the font could not be measured.
    const int height = metrics.tmHeight > 0 ? metrics.tmHeight + 4 : 16;
    SetWindowPos(dialog_, nullptr, 0, 0, outer.right - outer.left,
                 outer.bottom - outer.top + height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    note_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 8,
                            client.bottom, client.right - 16, height, dialog_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (note_ != nullptr) SendMessageW(note_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void FindDialog::setNote(std::string_view note) {
    if (note_ != nullptr) SetWindowTextW(note_, utf8ToWide(note).c_str());
}

// `lParam` points to the sender's own request, whose custom data leads to the object that show
// stored there.
void FindDialog::handleMessage(LPARAM lParam) {
    auto& request = *reinterpret_cast<FINDREPLACEW*>(lParam);
    auto* window = reinterpret_cast<FindDialog*>(request.lCustData);
    if (window == nullptr) return;
    // The dialog is closing by itself, so the handles are only dropped, not destroyed; the next
    // show creates a new one.
    if ((request.Flags & FR_DIALOGTERM) != 0) {
        removeModelessDialog(window->dialog_);
        window->dialog_ = nullptr;
        window->note_ = nullptr;
        return;
    }
    if ((request.Flags & FR_FINDNEXT) != 0 && window->text_[0] != L'\0') {
        window->findNext_(FindRequest{wideToUtf8(window->text_.data()),
                                      (request.Flags & FR_MATCHCASE) != 0,
                                      (request.Flags & FR_DOWN) != 0});
    }
}

} // namespace quillet::backend

namespace quillet {

TFindWindow::TFindWindow(TForm& owner, std::function<void(const FindRequest&)> findNext)
    : window_(std::make_unique<backend::FindDialog>(owner.Window().handle(), std::move(findNext))) {
}

TFindWindow::~TFindWindow() = default;

void TFindWindow::Show(const FindRequest& request) {
    window_->show(request);
}

bool TFindWindow::IsShown() const {
    return window_->handle() != nullptr && IsWindowVisible(window_->handle());
}

void TFindWindow::SetNote(std::string_view note) {
    window_->setNote(note);
}

void TFindWindow::KeepClearOf(const ScreenRect& area) {
    const HWND dialog = window_->handle();
    if (dialog == nullptr || !IsWindowVisible(dialog)) return;
    RECT frame{};
    GetWindowRect(dialog, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT work = frame;
    // If the monitor cannot be read, the dialog's own frame serves as the work area.
    if (GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor))
        work = monitor.rcWork;
    const ScreenRect placed = placedClearOf({frame.left, frame.top, frame.right, frame.bottom},
                                            area, {work.left, work.top, work.right, work.bottom});
    if (placed.left != frame.left || placed.top != frame.top)
        SetWindowPos(dialog, nullptr, placed.left, placed.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace quillet
