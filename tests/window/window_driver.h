#pragma once

// The window scenarios are written once, over the window layer's facade and the list model;
// each window system's test program adds a driver that gives the user's input as that system
// brings it and reads back what its windows show.

#include "platform/painter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {
struct ScreenRect;
enum class ListCommand;
class TFindWindow;
class TMainForm;
class TPaintedWindow;
} // namespace quillet

namespace quillet::test {

/// A message box as the user saw it.
struct SeenMessage {
    std::string caption;
    std::string text;
    friend bool operator==(const SeenMessage&, const SeenMessage&) = default;
};

/// One window system's hands and eyes. Keys are written as the context menu writes them:
/// "Ctrl+Shift+L", "F3", "Ctrl+Num+", "Ctrl+Ins", and besides "Alt+", "Home", "End", "Down",
/// "Esc", "Enter", "Plus" (the main keys' plus) and single letters and digits. Texts are UTF-8.
class WindowDriver {
public:
    virtual ~WindowDriver() = default;

    /// Shows `form` with its list holding the keyboard.
    virtual void show(TMainForm& form) = 0;

    /// Presses and releases `keys` in the window that has the keyboard, as the keyboard does,
    /// and waits until they were handled.
    virtual void press(std::string_view keys) = 0;
    /// Queues `keys` (no modifiers) for the window that has the keyboard: taken from the queue
    /// when the windows are next looked after, as during long work.
    virtual void queueKey(std::string_view keys) = 0;
    /// Gives `command` as its key's accelerator does, past the input queue: for a command given
    /// while queued input waits, which a key pressed through the queue would let go first.
    virtual void giveCommand(ListCommand command) = 0;
    /// Runs `call` when the windows are next looked after.
    virtual void queueCall(std::function<void()> call) = 0;
    /// Queues a drop of the file at `path` on the main window, as the window system brings one.
    virtual void queueDrop(const std::string& path) = 0;
    /// Drops the file at `path` on the main window now, as the window system brings one.
    virtual void drop(const std::string& path) = 0;

    /// Looks after the windows (timers, painting, what was posted) until `condition` holds, at
    /// most for `timeout`; whether it held.
    virtual bool waitFor(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout) = 0;
    /// Looks after the windows until nothing waits for them.
    virtual void processEvents() = 0;

    /// Answers the next modal dialog captioned `caption` (Go To Row, Filter): types each of
    /// `texts` in turn into its text field and presses OK, the next when the dialog refused one
    /// and stayed; cancels it when every text was refused, or at once when `texts` is empty.
    virtual void answerDialog(std::string_view caption, std::vector<std::string> texts) = 0;
    /// The texts a dialog answered by answerDialog refused, in order.
    [[nodiscard]] virtual std::vector<std::string> refusedAnswers() = 0;
    /// Answers the next Filter dialog: chooses a condition or a text, then types each of `texts`
    /// in turn into its box and presses OK, the next when the dialog refused one and stayed;
    /// cancels it when every text was refused.
    virtual void answerFilter(bool condition, std::vector<std::string> texts) = 0;
    /// What the Filter dialog answered last by answerFilter showed.
    struct FilterDialogSeen {
        std::vector<std::string> recent; ///< the drop-down's entries, in order
        bool conditionChosen = false;    ///< as the dialog opened
        /// For each text refused: the message under the box, and the text selected in it.
        std::vector<std::pair<std::string, std::string>> refusals;
    };
    [[nodiscard]] virtual FilterDialogSeen filterDialogSeen() = 0;
    /// Every message box shown since the driver was made, each accepted as it showed.
    [[nodiscard]] virtual std::vector<SeenMessage> messages() = 0;

    /// Types `text` in the Find window and presses its Find Next button.
    virtual void findInWindow(TFindWindow& find, std::string_view text) = 0;
    /// The Find window's note ("Continued from the top"), as it shows.
    [[nodiscard]] virtual std::string findNote(TFindWindow& find) = 0;
    /// Where the Find window's frame is on the screen, or an empty place when it is hidden.
    [[nodiscard]] virtual ScreenRect findWindowFrame(TFindWindow& find) = 0;
    /// Moves the Find window's frame to `left`, `top` on the screen, as the user drags it.
    virtual void moveFindWindow(TFindWindow& find, int left, int top) = 0;
    /// The context menu's entries as the user sees them, opened from the keyboard (row < 0) or
    /// by a right click on `row`'s second cell: each text with its key after a tab, " -" when
    /// greyed, " +" when checked. The menu is closed again.
    [[nodiscard]] virtual std::vector<std::string> contextMenu(int row) = 0;

    /// What the main window shows.
    [[nodiscard]] virtual std::string caption() = 0;
    [[nodiscard]] virtual int rowCount() = 0;
    [[nodiscard]] virtual int columnCount() = 0;
    [[nodiscard]] virtual std::string cellText(int row, int column) = 0;
    [[nodiscard]] virtual int selectedRow() = 0;
    /// Whether the editor of a row's caption is open.
    [[nodiscard]] virtual bool editingCaption() = 0;
    [[nodiscard]] virtual int columnWidth(int column) = 0;
    virtual void setColumnWidth(int column, int width) = 0;
    /// Double-clicks the divider right of `column`'s heading, as the mouse does.
    virtual void doubleClickDivider(int column) = 0;
    [[nodiscard]] virtual std::string clipboardText() = 0;
    /// How the system ends a copied line.
    [[nodiscard]] virtual std::string lineEnd() const = 0;
    /// The progress window's caption, or "" when none shows.
    [[nodiscard]] virtual std::string progressCaption() = 0;

    /// Paints `window` now, as the window system does when it shows it.
    virtual void paint(TPaintedWindow& window) = 0;
    /// Clicks the left button at `at` in `window`'s client area, as the mouse does.
    virtual void clickIn(TPaintedWindow& window, PixelPoint at) = 0;
    /// What a screen reader reads of `window`: its accessible name and description.
    [[nodiscard]] virtual std::pair<std::string, std::string>
    accessibleText(TPaintedWindow& window) = 0;
};

/// The driver of the window system this test program runs on.
[[nodiscard]] std::unique_ptr<WindowDriver> makeWindowDriver();

} // namespace quillet::test
