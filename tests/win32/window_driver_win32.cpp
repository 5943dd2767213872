// The window scenarios' driver on the Windows API: keys through the system's input queue,
// messages posted to the windows, and what the windows show, read through their own messages.
// Dialogs and boxes run their own message loops on this thread, so another thread answers them.
#include "tests/window/window_driver.h"

#include "app/main_form.h"
#include "platform/list_view.h"
#include "platform/win32/find_window.h"
#include "platform/win32/form_window.h"
#include "platform/win32/list_window.h"
#include "platform/win32/painted_window.h"
#include "platform/win32/text.h"
#include "tests/win32/window_test_support.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace quillet::test {
namespace {

/// `keys` as the context menu writes them, as a virtual key and the modifiers held with it.
std::pair<WORD, std::vector<WORD>> virtualKey(std::string_view keys) {
    std::vector<WORD> modifiers;
    // Prefixes are taken off in whatever order they come until none is left. "Ctrl+Shift+Home"
    // becomes VK_CONTROL, VK_SHIFT and the bare name "Home".
    for (;;) {
        if (keys.starts_with("Ctrl+")) {
            modifiers.push_back(VK_CONTROL);
            keys.remove_prefix(5);
        } else if (keys.starts_with("Shift+")) {
            modifiers.push_back(VK_SHIFT);
            keys.remove_prefix(6);
        } else if (keys.starts_with("Alt+")) {
            modifiers.push_back(VK_MENU);
            keys.remove_prefix(4);
        } else {
            break;
        }
    }
    // Looked up only after the prefixes are gone, so a plus sign inside a name does no harm:
    // "Ctrl+Num+" leaves "Num+", which is VK_ADD, while "Plus" is the key of the main block.
    static const std::pair<std::string_view, WORD> named[] = {
        {"Home", VK_HOME},     {"End", VK_END},      {"Down", VK_DOWN},   {"Up", VK_UP},
        {"Esc", VK_ESCAPE},    {"Enter", VK_RETURN}, {"F2", VK_F2},       {"F3", VK_F3},
        {"F5", VK_F5},         {"F10", VK_F10},      {"Num+", VK_ADD},    {"Ins", VK_INSERT},
        {"Plus", VK_OEM_PLUS}, {"Left", VK_LEFT},    {"Right", VK_RIGHT},
    };
    for (const auto& [name, key] : named) {
        if (keys == name) return {key, modifiers};
    }
    // The virtual key of a letter or digit is its upper-case ASCII code, so "c" and "C" both give
    // 0x43. The casts keep a negative char out of isalnum and toupper, where it would be undefined
    // behaviour.
    if (keys.size() == 1 && std::isalnum(static_cast<unsigned char>(keys[0])))
        return {static_cast<WORD>(std::toupper(static_cast<unsigned char>(keys[0]))), modifiers};
    // A misspelt key ends the scenario here instead of pressing something else.
    throw std::invalid_argument("no such key: " + std::string(keys));
}

std::string utf8(const std::wstring& text) {
    return backend::wideToUtf8(text);
}

// Tells a dialog that takes text from a plain message box: the watcher answers the first and
// simply accepts the second. FindWindowExW looks at direct children only, so a box nested in
// another control would not count.
bool hasEdit(HWND dialog) {
    return FindWindowExW(dialog, nullptr, L"Edit", nullptr) != nullptr ||
           FindWindowExW(dialog, nullptr, L"ComboBox", nullptr) != nullptr;
}

/// The visible dialogs of a thread, message boxes among them.
BOOL CALLBACK collectDialogs(HWND window, LPARAM into) {
    // Sixteen characters are plenty for "#32770". A longer class name is cut short and still
    // cannot compare equal.
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && std::wstring_view(name) == L"#32770")
        reinterpret_cast<std::vector<HWND>*>(into)->push_back(window);
    // Going on after a match matters here: a box and the dialog that raised it are often up
    // together, and the watcher needs both.
    return TRUE;
}

// Ends the enumeration at the first visible match. Without a match the handle is left untouched,
// so the caller has to set it to null first.
BOOL CALLBACK findProgress(HWND window, LPARAM into) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (IsWindowVisible(window) && std::wstring_view(name) == L"QuilletProgress") {
        *reinterpret_cast<HWND*>(into) = window;
        return FALSE;
    }
    return TRUE;
}

/// The driver whose queued calls the message-only window runs.
class Win32Driver;
// A window procedure is a plain function and has no driver of its own, so it finds one here. There
// is one slot, set by the constructor and cleared by the destructor, so drivers must not overlap.
Win32Driver* current = nullptr;

// Two threads work in here. The one that builds the driver owns the windows and runs the scenario;
// the watcher polls that thread's dialogs and answers them. Scripted answers and recorded results
// pass between the two under mutex_.
class Win32Driver final : public WindowDriver {
public:
    // Must run on the thread that will show the windows, as both thread_ and the message-only
    // window belong to the constructing thread. The watcher starts last, when everything it reads
    // has been set up.
    Win32Driver() {
        current = this;
        WNDCLASSW kind{};
        kind.lpfnWndProc = runQueued;
        kind.hInstance = GetModuleHandleW(nullptr);
        kind.lpszClassName = L"QuilletTestQueuedCalls";
        RegisterClassW(&kind); // fails harmlessly once registered
        // A message-only window is never shown, yet its messages are dispatched by whatever loop
        // runs on this thread. That includes a modal dialog's loop, so a queued call can run while
        // a dialog is open.
        calls_ = CreateWindowExW(0, kind.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 kind.hInstance, nullptr);
        watcher_ = std::thread([this] { watch(); });
    }
    // The watcher uses the members of this object, so it is told to stop and joined before they
    // are destroyed.
    ~Win32Driver() override {
        stop_ = true;
        watcher_.join();
        DestroyWindow(calls_);
        current = nullptr;
    }

    // Has to come before the methods that go through form_ or list(). form_ is set first because
    // the focus check below already calls list().
    void show(TMainForm& form) override {
        form_ = &form;
        form.Show();
        SetForegroundWindow(form.Window().handle());
        SetFocus(list());
        EXPECT_TRUE(pumpUntil([&] { return GetFocus() == list(); }));
    }

    void press(std::string_view keys) override {
        const auto [key, modifiers] = virtualKey(keys);
        // The length of an initializer_list is fixed in the source, so no modifier, one and two
        // each need a call of their own.
        if (modifiers.empty())
            pressKey(key);
        else if (modifiers.size() == 1)
            pressKey(key, {modifiers[0]});
        else
            pressKey(key, {modifiers[0], modifiers[1]});
        pumpMessages();
    }

    // Posts the key and returns before it is handled, so the next loop to run receives it, perhaps
    // that of a dialog opened afterwards. The modifiers that virtualKey returns are not used.
    void queueKey(std::string_view keys) override {
        const HWND target = GetFocus() != nullptr ? GetFocus() : list();
        const WPARAM key = virtualKey(keys).first;
        PostMessageW(target, WM_KEYDOWN, key, 1);
        // The low word is the repeat count of 1; the two top bits say that the key was down before
        // and is now being released, as a real WM_KEYUP does.
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    }

    void giveCommand(ListCommand command) override {
        backend::ListWindow& window = form_->Window().list();
        window.command(window.commandId(command));
    }

    void queueCall(std::function<void()> call) override {
        // One message is posted for each call, and runQueued takes one call from the front for
        // each message, so calls run in the order they were queued. The deque has no lock because
        // runQueued runs on the thread that built the driver; queue calls from that thread.
        queued_.push_back(std::move(call));
        PostMessageW(calls_, WM_APP, 0, 0);
    }

    // Posted, so the drop is handled by whichever loop runs next, while drop() returns only after
    // the form has handled it. By the convention of WM_DROPFILES the receiving window releases the
    // memory.
    void queueDrop(const std::string& path) override {
        PostMessageW(form_->Window().handle(), WM_DROPFILES,
                     reinterpret_cast<WPARAM>(droppedFile(backend::utf8ToWide(path))), 0);
    }

    void drop(const std::string& path) override {
        const HGLOBAL memory = droppedFile(backend::utf8ToWide(path));
        ASSERT_NE(memory, nullptr);
        SendMessageW(form_->Window().handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }

    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout) override {
        return pumpUntil(condition, timeout);
    }

    void processEvents() override { pumpMessages(); }

    void answerDialog(std::string_view caption, std::vector<std::string> texts) override {
        // Answers wait in order and the watcher compares only the front one, so they must be
        // scripted in the order in which the dialogs will open.
        const std::lock_guard lock(mutex_);
        answers_.push_back({backend::utf8ToWide(caption), std::move(texts), std::nullopt});
    }

    // The condition does two jobs: its presence makes the watcher treat the dialog as the Filter
    // dialog, and its value picks the kind, true for a condition and false for a text.
    void answerFilter(bool condition, std::vector<std::string> texts) override {
        const std::lock_guard lock(mutex_);
        answers_.push_back({L"Filter", std::move(texts), condition});
    }

    FilterDialogSeen filterDialogSeen() override {
        const std::lock_guard lock(mutex_);
        return filterSeen_;
    }

    std::vector<std::string> refusedAnswers() override {
        const std::lock_guard lock(mutex_);
        std::vector<std::string> refused;
        // Swapping empties the list, so each refusal is reported once, to the first caller that
        // asks.
        refused.swap(refused_);
        return refused;
    }

    std::vector<SeenMessage> messages() override {
        // A box accepted a moment ago may still be on its way out.
        pumpMessages();
        // Locked only after the pump. A handler run by the pump may open a box, and the watcher
        // needs this mutex to record the box before accepting it; with the lock held, both threads
        // would wait for ever.
        const std::lock_guard lock(mutex_);
        std::vector<SeenMessage> seen;
        seen.swap(messages_);
        return seen;
    }

    void findInWindow(TFindWindow& find, std::string_view text) override {
        const HWND dialog = find.Window().handle();
        SetDlgItemTextW(dialog, edt1, backend::utf8ToWide(text).c_str());
        // Sent, so the dialog has dealt with the button when this returns; the pump after it runs
        // whatever that left in the queue.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(backend::win::kOkButton, BN_CLICKED), 0);
        pumpMessages();
    }

    std::string findNote(TFindWindow& find) override {
        return utf8(windowText(find.Window().note()));
    }

    ScreenRect findWindowFrame(TFindWindow& find) override {
        const HWND dialog = find.Window().handle();
        RECT frame{};
        // A hidden window yields an empty frame, the same as one whose rectangle cannot be read.
        if (!IsWindowVisible(dialog) || !GetWindowRect(dialog, &frame)) return {};
        return {frame.left, frame.top, frame.right, frame.bottom};
    }

    void moveFindWindow(TFindWindow& find, int left, int top) override {
        SetWindowPos(find.Window().handle(), nullptr, left, top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pumpMessages();
    }

    std::vector<std::string> contextMenu(int row) override {
        std::vector<std::string> seen;
        // An open menu runs its own loop and keeps this thread inside the click below, so a second
        // thread has to read the menu and close it. It gives up after ten seconds if no menu
        // appears.
        std::thread reader([&] {
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (std::chrono::steady_clock::now() < end) {
                const HWND menu = FindWindowW(L"#32768", nullptr);
                if (menu != nullptr && IsWindowVisible(menu)) {
                    const auto handle =
                        reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
                    for (int item = 0; item < GetMenuItemCount(handle); ++item) {
                        wchar_t text[64] = {};
                        // A separator has no text and is left out. Other entries get " -" when
                        // greyed and " +" when checked, so one that is both ends in " - +".
                        if (GetMenuStringW(handle, item, text, 64, MF_BYPOSITION) == 0) continue;
                        std::string entry = utf8(text);
                        const UINT state = GetMenuState(handle, item, MF_BYPOSITION);
                        if ((state & MF_GRAYED) != 0) entry += " -";
                        if ((state & MF_CHECKED) != 0) entry += " +";
                        seen.push_back(entry);
                    }
                    // Escape ends the menu's loop, which lets the clicking thread go on to the
                    // join.
                    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
        });
        if (row < 0) {
            EXPECT_FALSE(form_->Window().list().showCommandMenu(POINT{100, 100}, false));
        } else {
            RECT cell{};
            // Column 1 is used because the bounds of subitem 0 cover the whole row. A cell from 40
            // to 100 is clicked at x = 70.
            ListView_GetSubItemRect(list(), row, 1, LVIR_BOUNDS, &cell);
            const LPARAM at =
                MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            SendMessageW(list(), WM_RBUTTONDOWN, MK_RBUTTON, at);
            SendMessageW(list(), WM_RBUTTONUP, 0, at);
        }
        // The reader writes to seen without a lock, so seen may be read only after this join.
        reader.join();
        return seen;
    }

    std::string caption() override { return utf8(windowText(form_->Window().handle())); }
    int rowCount() override { return itemCount(list()); }
    int columnCount() override { return test::columnCount(list()); }
    std::string cellText(int row, int column) override {
        return utf8(itemText(list(), row, column));
    }
    int selectedRow() override { return test::selectedRow(list()); }
    bool editingCaption() override { return ListView_GetEditControl(list()) != nullptr; }
    int columnWidth(int column) override { return test::columnWidth(list(), column); }
    void setColumnWidth(int column, int width) override {
        ListView_SetColumnWidth(list(), column, width);
    }
    void doubleClickDivider(int column) override { test::doubleClickDivider(list(), column); }
    std::string clipboardText() override { return utf8(test::clipboardText()); }
    std::string lineEnd() const override { return "\r\n"; }
    std::string progressCaption() override {
        HWND progress = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), findProgress, reinterpret_cast<LPARAM>(&progress));
        // An empty string means that no progress window is visible on this thread.
        return progress != nullptr ? utf8(windowText(progress)) : std::string();
    }

    void paint(TPaintedWindow& window) override {
        InvalidateRect(window.Window().handle(), nullptr, FALSE);
        // Sends WM_PAINT straight away if part of the window is invalid, instead of leaving it
        // until the queue is empty.
        UpdateWindow(window.Window().handle());
        pumpMessages();
    }

    void clickIn(TPaintedWindow& window, PixelPoint at) override {
        const HWND handle = window.Window().handle();
        // Client coordinates. The messages go directly to the window, so the real pointer and any
        // window lying on top play no part.
        const LPARAM where = MAKELPARAM(at.x, at.y);
        SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessageW(handle, WM_LBUTTONUP, 0, where);
        pumpMessages();
    }

    std::pair<std::string, std::string> accessibleText(TPaintedWindow& window) override {
        // As a screen reader asks: the window's object through the system, its name and
        // description read back.
        CoInitialize(nullptr);
        IAccessible* object = nullptr;
        if (FAILED(AccessibleObjectFromWindow(window.Window().handle(), OBJID_CLIENT,
                                              __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&object))) ||
            object == nullptr) {
            ADD_FAILURE() << "no accessible object";
            return {};
        }
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        // Takes over the string and frees it whatever the result was; SysFreeString accepts null.
        // The length comes from the BSTR itself, so the text is not cut at an embedded null.
        const auto read = [](HRESULT result, BSTR text) {
            std::string read;
            if (SUCCEEDED(result) && text != nullptr)
                read = utf8(std::wstring(text, SysStringLen(text)));
            SysFreeString(text);
            return read;
        };
        BSTR name = nullptr;
        BSTR description = nullptr;
        const HRESULT named = object->get_accName(self, &name);
        const HRESULT described = object->get_accDescription(self, &description);
        std::pair<std::string, std::string> texts{read(named, name), read(described, description)};
        object->Release();
        return texts;
    }

private:
    [[nodiscard]] HWND list() const { return form_->Window().list().handle(); }

    static LRESULT CALLBACK runQueued(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APP && current != nullptr && !current->queued_.empty()) {
            // Moved out and removed before it runs, because the call may open a dialog whose loop
            // comes back into this procedure. That inner run must find the next call at the front,
            // not this one again.
            const std::function<void()> call = std::move(current->queued_.front());
            current->queued_.pop_front();
            call();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    /// From the watching thread: accepts each box, recording it, and answers the dialogs
    /// awaited, a refused text being one after which a box came and the dialog stayed.
    void watch() {
        // The dialog being answered at the moment, if any. Only the watcher thread touches it, so
        // it needs no lock.
        struct Answering {
            HWND dialog = nullptr;
            std::vector<std::string> texts;
            std::size_t next = 0;
            std::size_t boxesBefore = 0;
            std::optional<bool> condition; ///< the Filter dialog's kind to choose
        } answering;
        // The Filter dialog's box, the line under it that says why it refused a text, and the
        // choice between a text and a condition.
        constexpr int kFilterBox = 100;
        constexpr int kFilterError = 106;
        constexpr int kFilterByText = 104;
        constexpr int kFilterByCondition = 105;
        // A box stays visible for a few passes after its OK was posted. Remembering its handle
        // keeps it from being recorded and counted twice.
        HWND lastBox = nullptr;
        // Enters the next text and presses OK. The text is sent, so it is in place before the
        // button arrives. The button is posted, because its handler may open a box that only this
        // thread can accept, and a send would wait for that handler.
        const auto type = [&] {
            const std::wstring text = backend::utf8ToWide(answering.texts[answering.next]);
            SendDlgItemMessageW(answering.dialog, 100, WM_SETTEXT, 0,
                                reinterpret_cast<LPARAM>(text.c_str()));
            // Emptied before OK is pressed, so that any text found in the line later belongs to
            // this attempt.
            if (answering.condition) SetDlgItemTextW(answering.dialog, kFilterError, L"");
            // Taken before OK is posted, so a box raised by this attempt counts as a newer one.
            answering.boxesBefore = boxes_;
            PostMessageW(answering.dialog, WM_COMMAND,
                         MAKEWPARAM(backend::win::kOkButton, BN_CLICKED), 0);
        };
        while (!stop_) {
            std::this_thread::sleep_for(10ms);
            std::vector<HWND> dialogs;
            EnumThreadWindows(thread_, collectDialogs, reinterpret_cast<LPARAM>(&dialogs));
            bool boxShows = false;
            // Boxes come first, whether or not a dialog is being answered, since an open box holds
            // up the dialog behind it.
            for (const HWND dialog : dialogs) {
                if (hasEdit(dialog)) continue;
                // Also set for a box already accepted but still visible, which puts off the
                // verdict on a typed text until the box has gone.
                boxShows = true;
                if (dialog == lastBox) continue; // accepted already, on its way out
                lastBox = dialog;
                wchar_t text[512] = {};
                // 0xFFFF is the control identifier of the text in a system message box.
                GetDlgItemTextW(dialog, 0xFFFF, text, 512);
                {
                    // Recorded and counted before OK is posted, so by the time the box has closed
                    // messages() can already report it.
                    const std::lock_guard lock(mutex_);
                    messages_.push_back({utf8(windowText(dialog)), utf8(text)});
                }
                ++boxes_;
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(backend::win::kOkButton, BN_CLICKED),
                             0);
            }
            // While one dialog is being answered no other is taken up; the continue at the end of
            // this block sees to that.
            if (answering.dialog != nullptr) {
                // Closed or hidden means that the last text was accepted or the dialog cancelled.
                // The next awaited dialog is looked for on the next pass.
                if (!IsWindow(answering.dialog) || !IsWindowVisible(answering.dialog)) {
                    answering.dialog = nullptr;
                } else if (answering.condition) {
                    wchar_t error[512] = {};
                    GetDlgItemTextW(answering.dialog, kFilterError, error, 512);
                    // Nothing refused so far: the outer loop looks again on its next pass.
                    if (error[0] == L'\0') continue;
                    // Refused: what the line says, and what the box has selected.
                    const HWND box = GetDlgItem(answering.dialog, kFilterBox);
                    // The low word is where the selection starts and the high word where it ends.
                    // With "abcd" typed and 1 to 3 selected, "bc" is recorded. Both ends are
                    // limited to the text that was read, so substr cannot throw.
                    const auto selection =
                        static_cast<DWORD>(SendMessageW(box, CB_GETEDITSEL, 0, 0));
                    wchar_t typed[512] = {};
                    GetWindowTextW(box, typed, 512);
                    const std::wstring_view all(typed);
                    const std::size_t start = std::min<std::size_t>(LOWORD(selection), all.size());
                    const std::size_t end = std::min<std::size_t>(HIWORD(selection), all.size());
                    {
                        const std::lock_guard lock(mutex_);
                        filterSeen_.refusals.emplace_back(
                            utf8(error), utf8(std::wstring(all.substr(start, end - start))));
                    }
                    // Each refusal leads to the next scripted text. After the last one the dialog
                    // is cancelled, so that its loop ends and the scenario can go on.
                    if (++answering.next < answering.texts.size())
                        type();
                    else
                        PostMessageW(answering.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                     0);
                } else if (!boxShows && boxes_ > answering.boxesBefore) {
                    {
                        const std::lock_guard lock(mutex_);
                        refused_.push_back(answering.texts[answering.next]);
                    }
                    if (++answering.next < answering.texts.size())
                        type();
                    else
                        PostMessageW(answering.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                     0);
                    // Keeps the same box from counting as a second refusal while a cancelled
                    // dialog is still closing.
                    answering.boxesBefore = boxes_;
                }
                continue;
            }
            for (const HWND dialog : dialogs) {
                if (!hasEdit(dialog)) continue;
                const std::lock_guard lock(mutex_);
                // A dialog with another caption than the front answer's is left open and
                // untouched.
                if (answers_.empty() || windowText(dialog) != answers_.front().caption) continue;
                answering = {dialog, std::move(answers_.front().texts), 0, boxes_,
                             answers_.front().condition};
                answers_.pop_front();
                // The chosen kind and the recent entries are read before the buttons are changed
                // below, so they show the dialog as it opened.
                if (answering.condition) {
                    filterSeen_ = {};
                    filterSeen_.conditionChosen =
                        SendDlgItemMessageW(dialog, kFilterByCondition, BM_GETCHECK, 0, 0) ==
                        BST_CHECKED;
                    const auto entries = SendDlgItemMessageW(dialog, kFilterBox, CB_GETCOUNT, 0, 0);
                    for (LRESULT entry = 0; entry < entries; ++entry) {
                        wchar_t text[512] = {};
                        // CB_GETLBTEXT takes no buffer size, so the length is checked first. An
                        // entry of 511 characters or more is recorded as an empty string.
                        if (SendDlgItemMessageW(dialog, kFilterBox, CB_GETLBTEXTLEN,
                                                static_cast<WPARAM>(entry), 0) < 511)
                            SendDlgItemMessageW(dialog, kFilterBox, CB_GETLBTEXT,
                                                static_cast<WPARAM>(entry),
                                                reinterpret_cast<LPARAM>(text));
                        filterSeen_.recent.push_back(utf8(text));
                    }
                    // BM_SETCHECK changes only the button it is sent to, so both buttons of the
                    // pair are set.
                    SendDlgItemMessageW(dialog, kFilterByText, BM_SETCHECK,
                                        *answering.condition ? BST_UNCHECKED : BST_CHECKED, 0);
                    SendDlgItemMessageW(dialog, kFilterByCondition, BM_SETCHECK,
                                        *answering.condition ? BST_CHECKED : BST_UNCHECKED, 0);
                }
                // An answer without texts means that the dialog is to be cancelled.
                if (answering.texts.empty()) {
                    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                } else {
                    type();
                }
                break;
            }
        }
    }

    // What to do with one awaited dialog: the texts are tried in turn until one is accepted.
    struct Answer {
        std::wstring caption;
        std::vector<std::string> texts;
        std::optional<bool> condition; ///< for answerFilter: the kind to choose
    };

    TMainForm* form_ = nullptr;
    HWND calls_ = nullptr;
    std::deque<std::function<void()>> queued_;
    // Stored during construction because the watcher needs the identifier of the windows' thread,
    // not its own.
    DWORD thread_ = GetCurrentThreadId();
    std::atomic<bool> stop_{false};
    // Guards answers_, refused_, messages_ and filterSeen_, which both threads use.
    std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<std::string> refused_;
    std::vector<SeenMessage> messages_;
    FilterDialogSeen filterSeen_;
    // Only ever grows, and only on the watcher thread; attempts are judged by comparing it with an
    // earlier value.
    std::atomic<std::size_t> boxes_{0};
    std::thread watcher_;
};

} // namespace

std::unique_ptr<WindowDriver> makeWindowDriver() {
    return std::make_unique<Win32Driver>();
}

} // namespace quillet::test
