/*
 * Drives and reads real windows for the tests: it runs the thread's message queue, injects keys,
 * reads list views and the clipboard, and answers message boxes. Waiting rests on pumpUntil, which
 * alternates between a condition and pumpMessages, so the windows stay alive while a test waits.
 * Injected keys take the same path, since they reach a window only when this thread pumps. A
 * message box blocks the thread that opens it, so BoxWatcher has to be created on that thread
 * beforehand; its own thread then finds, reads and accepts the box, and the findings are collected
 * afterwards through finish or stop.
 */
#include "tests/win32/window_test_support.h"

#include "platform/win32/application_window.h"

#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace quillet::test {

// Handles what is waiting and returns without blocking. Program keys are offered to takeProgramKey
// first, and a key it takes is neither translated nor dispatched.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Not ours to take: whoever runs the loop next must see it.
            PostQuitMessage(static_cast<int>(message.wParam));
            // Leaves at once, because another look at the queue would fetch the reposted quit
            // again and never end.
            return;
        }
        if (backend::takeProgramKey(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // The condition gets a last look after the deadline. Time is checked only between pumps,
        // so a handler that runs its own loop can outlast the timeout.
        if (std::chrono::steady_clock::now() >= end) return done();
        pumpMessages();
        // Wakes for the next message, or soon, so that conditions other threads change are seen.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

std::wstring ansiText(std::string_view bytes) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is dealt with here.
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    // One wide character for each byte is the most that can be needed. Two double-byte characters
    // fill 4 places at first and are then cut to the 2 actually written; a failed conversion
    // returns 0 and leaves the text empty.
    std::wstring wide(bytes.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), length)));
    return wide;
}

void addRecord(LogTable& table, std::initializer_list<Field> fields) {
    table.startRow();
    for (const Field& field : fields)
        table.addField(field.tag, field.data);
}

std::vector<std::uint8_t> textBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The terminating zero is part of the data: "ab" gives three bytes, and empty text gives one.
    bytes.push_back(0);
    return bytes;
}

int itemCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring itemText(HWND list, int row, int column) {
    std::vector<wchar_t> buffer(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(&item));
    // Read through item.pszText and not the buffer, because a list view may point it at text of
    // its own. At most 1023 characters are returned.
    return std::wstring(item.pszText, static_cast<std::size_t>(length));
}

std::wstring columnCaption(HWND list, int column) {
    std::vector<wchar_t> buffer(256, L'\0');
    LVCOLUMNW heading{};
    heading.mask = LVCF_TEXT;
    heading.pszText = buffer.data();
    heading.cchTextMax = static_cast<int>(buffer.size());
    // A missing column gives a marker text, so a failed comparison shows what was wrong.
    if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(&heading)))
        return L"<no column>";
    return heading.pszText;
}

int columnWidth(HWND list, int column) {
    LVCOLUMNW heading{};
    heading.mask = LVCF_WIDTH;
    if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(&heading)))
        return -1;
    return heading.cx;
}

int columnCount(HWND list) {
    // A list view has no message for its number of columns, so its header control is asked.
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

int selectedRow(HWND list) {
    // Starting from -1 includes the first row in the search. The topmost selected row is returned,
    // or -1 when none is selected.
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

// The row with the focus need not be selected, so this can differ from selectedRow.
int focusedRow(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

void doubleClickDivider(HWND list, int column) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT heading{};
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&heading));
    // The last pixel inside the heading belongs to the divider's grip. A heading from 0 to 120
    // across and 0 to 24 down is clicked at 119, 12.
    const LPARAM divider = MAKELPARAM(heading.right - 1, (heading.top + heading.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, divider);
    SendMessageW(header, WM_LBUTTONUP, 0, divider);
    // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of another
    // button-down, so the sequence is down, up, double, up.
    SendMessageW(header, WM_LBUTTONDBLCLK, MK_LBUTTON, divider);
    SendMessageW(header, WM_LBUTTONUP, 0, divider);
}

RECT rectInParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // The rectangle is passed as its two corners. With the parent's client area starting at 100,
    // 50, a window from 110, 70 to 210, 95 becomes 10, 20 to 110, 45.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring windowText(HWND window) {
    // The reported length may be larger than the text, so it only sizes the buffer, with one more
    // for the null; the count actually copied sets the length of the result.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), static_cast<std::size_t>(length));
}

namespace {

INPUT keyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Needs at least one input, since the last one decides what to wait for.
void send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Input goes through the system's queue: handled once the last key's release has been seen.
    const WORD last = inputs.back().ki.wVk;
    const bool unicode = (inputs.back().ki.dwFlags & KEYEVENTF_UNICODE) != 0;
    // GetKeyState follows the messages this thread has taken from its queue and is negative while
    // a key is down. Unicode input names no virtual key to ask about, so for it the wait ends at
    // once and the pump below does the work.
    pumpUntil([&] { return unicode || GetKeyState(last) >= 0; }, 5s);
    pumpMessages();
}

} // namespace

void pressKey(WORD key, std::initializer_list<WORD> modifiers) {
    std::vector<INPUT> inputs;
    for (const WORD modifier : modifiers)
        inputs.push_back(keyInput(modifier, false));
    inputs.push_back(keyInput(key, false));
    inputs.push_back(keyInput(key, true));
    // Released in reverse order, as a hand would do it. Ctrl+Shift+C makes six events: Ctrl down,
    // Shift down, C down, C up, Shift up, Ctrl up.
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
        inputs.push_back(keyInput(*modifier, true));
    send(std::move(inputs));
}

// Sends characters and not keys, so the result does not depend on the keyboard layout. A character
// outside the basic plane goes as its two surrogates, each pressed and released.
void typeText(std::wstring_view text) {
    std::vector<INPUT> inputs;
    for (const wchar_t c : text) {
        for (const bool up : {false, true}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    send(std::move(inputs));
}

HGLOBAL droppedFile(const std::wstring& path) {
    // The list of names ends with an empty one.
    const std::size_t size = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    // GHND gives zeroed memory, so the name's own null and the empty name after it need no
    // writing. A path of 4 characters takes 6 wide characters after the header. The caller
    // receives the handle.
    const HGLOBAL memory = GlobalAlloc(GHND, size);
    if (memory == nullptr) return nullptr;
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), path.c_str(),
                path.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

std::wstring clipboardText() {
    // A clipboard held by another program gives a marker, while one without text gives an empty
    // string. The data belongs to the clipboard, so it is copied before closing.
    if (!OpenClipboard(nullptr)) return L"<clipboard busy>";
    std::wstring text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* locked = static_cast<const wchar_t*>(GlobalLock(data)); locked != nullptr) {
            text = locked;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void setClipboardText(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        // The memory is still ours only while the clipboard has not taken it. After a successful
        // SetClipboardData it belongs to the system and must not be freed here.
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// Shared with the watching thread. The thread identifier is taken where the BoxWatcher is built;
// seen has no lock, because it is read only after the watcher has been joined.
struct BoxWatcher::State {
    DWORD thread = GetCurrentThreadId();
    std::atomic<bool> stop{false};
    BoxSeen seen;
    std::thread watcher;
};

namespace {

// Stops at the first visible dialog and leaves the handle as it was when there is none.
BOOL CALLBACK findBox(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring_view(name) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK readControl(HWND control, LPARAM into) {
    auto& seen = *reinterpret_cast<BoxSeen*>(into);
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    const std::wstring_view kind(name);
    // Hidden labels are kept apart from the visible text, so a test can tell what the box holds
    // but does not show.
    if (!IsWindowVisible(control)) {
        if (kind == L"Static") {
            if (std::wstring text = windowText(control); !text.empty())
                seen.hiddenTexts.push_back(std::move(text));
        }
        return TRUE;
    }
    if (kind == L"Button") {
        seen.buttons.push_back(windowText(control));
    } else if (kind == L"Static") {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
        // The static styles are numbers within a mask and not single bits, so the type is masked
        // out before it is compared.
        if ((style & SS_TYPEMASK) == SS_ICON) {
            if (SendMessageW(control, STM_GETICON, 0, 0) != 0) seen.stopIcon = true;
        } else if (const std::wstring text = windowText(control); !text.empty()) {
            seen.text = text;
        }
    }
    return TRUE;
}

} // namespace

BoxWatcher::BoxWatcher() : state_(std::make_unique<State>()) {
    state_->watcher = std::thread([state = state_.get()] {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!state->stop && std::chrono::steady_clock::now() < end) {
            HWND box = nullptr;
            EnumThreadWindows(state->thread, findBox, reinterpret_cast<LPARAM>(&box));
            if (box != nullptr) {
                state->seen.found = true;
                state->seen.caption = windowText(box);
                state->seen.owner = GetWindow(box, GW_OWNER);
                // Everything is read before OK is posted, because the controls go away with the
                // box. The thread then ends, so one watcher answers one box.
                EnumChildWindows(box, readControl, reinterpret_cast<LPARAM>(&state->seen));
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(backend::win::kOkButton, BN_CLICKED), 0);
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    });
}

BoxWatcher::~BoxWatcher() {
    state_->stop = true;
    // finish or stop may have joined already. If not, the join has to happen here, since
    // destroying a running std::thread ends the program.
    if (state_->watcher.joinable()) state_->watcher.join();
}

// For when no box is expected: the watcher leaves at its next pass instead of waiting out its ten
// seconds.
BoxSeen BoxWatcher::stop() {
    state_->stop = true;
    return finish();
}

// Waits until a box has been answered or the ten seconds are over. Calling it again returns the
// same findings without waiting.
BoxSeen BoxWatcher::finish() {
    if (state_->watcher.joinable()) state_->watcher.join();
    return state_->seen;
}

} // namespace quillet::test
