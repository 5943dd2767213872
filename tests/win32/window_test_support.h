#pragma once

// Helpers for tests that drive the Windows window layer from inside its own process, through
// the windows' own messages, as a user's keys and the system would.

#include "platform/win32/windows_api.h"
#include "table/log_table.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quillet::test {

using namespace std::chrono_literals;

/// Handles the messages waiting in this thread's queue.
void pumpMessages();

/// Handles messages until `done` holds or `timeout` passes; returns `done()` at the end.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);

/// One field of a record: its tag and data bytes.
struct Field {
    std::uint8_t tag;
    std::vector<std::uint8_t> data;
};

/// Starts a row and adds its fields as a load does.
void addRecord(LogTable& table, std::initializer_list<Field> fields);

/// Bytes of a log as the system's ANSI code page reads them: what the window shows for them.
[[nodiscard]] std::wstring ansiText(std::string_view bytes);

/// A text field's bytes (for captions with "(s"), zero-terminated as a device writes them.
[[nodiscard]] std::vector<std::uint8_t> textBytes(std::string_view text);

// Reading a list view through its own messages.
[[nodiscard]] int itemCount(HWND list);
[[nodiscard]] std::wstring itemText(HWND list, int row, int column);
[[nodiscard]] std::wstring columnCaption(HWND list, int column);
[[nodiscard]] int columnWidth(HWND list, int column);
[[nodiscard]] int columnCount(HWND list);
[[nodiscard]] int selectedRow(HWND list);
[[nodiscard]] int focusedRow(HWND list);

/// Double-clicks the divider right of `column`'s heading, as the mouse does.
void doubleClickDivider(HWND list, int column);

/// The window's rectangle in its parent's client coordinates.
[[nodiscard]] RECT rectInParent(HWND window);
[[nodiscard]] std::wstring windowText(HWND window);

/// Presses and releases keys as the keyboard does, `modifiers` held down meanwhile, and
/// handles messages until they have arrived.
void pressKey(WORD key, std::initializer_list<WORD> modifiers = {});
/// Types text as the keyboard does.
void typeText(std::wstring_view text);

/// A drop of the file `path` as the shell makes it, in memory of this process for a
/// WM_DROPFILES: one wide file name in a DROPFILES block. Whoever takes the drop frees it.
[[nodiscard]] HGLOBAL droppedFile(const std::wstring& path);

/// The clipboard's text, or nothing if it holds none.
[[nodiscard]] std::wstring clipboardText();
void setClipboardText(const std::wstring& text);

/// What a message box showed, read while it was open.
struct BoxSeen {
    bool found = false;
    std::wstring caption;
    std::wstring text;
    bool stopIcon = false;
    std::vector<std::wstring> buttons;
    HWND owner = nullptr;
    /// The texts the box holds but does not show yet, such as a task dialog's details.
    std::vector<std::wstring> hiddenTexts;
};

/// Watches from another thread for a message box of the calling thread, reads it and presses
/// its OK button. Construct it before the code that shows the box; finish() returns what was
/// seen (found stays false if no box came within the timeout).
class BoxWatcher {
public:
    BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;
    ~BoxWatcher();
    /// Waits for the box (up to the timeout) and returns what it showed.
    BoxSeen finish();
    /// Stops watching at once, for code that has returned: a box it showed was seen already.
    BoxSeen stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quillet::test
