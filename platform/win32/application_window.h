#pragma once

#include "platform/win32/windows_api.h"

#include <string>
#include <string_view>

namespace quillet::backend {

/// The Windows side of TApplication: its hidden window, which owns the application's message
/// boxes and carries its title.
class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    /// The hidden window.
    [[nodiscard]] HWND handle() const { return window_; }

    /// `title` is UTF-8.
    void setTitle(std::string_view title);

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_ = nullptr;
};

/// Processes this thread's messages until a quit message; rethrows what a window procedure
/// threw. The program's keys (Ctrl+C and its kind) become commands to the top-level window they
/// were typed in, except in a text editor, which keeps its own; modeless dialogs take their
/// keys (Tab, Enter, Esc) as dialogs do.
void runMessageLoop();

/// Whether `message` was taken as one of the program's keys or by a modeless dialog, as the
/// message loop takes it before it dispatches anything; a loop of a test's own calls it too.
bool takeProgramKey(MSG& message);

/// Makes `dialog` take its keys as a dialog in the message loop, until it is destroyed.
void addModelessDialog(HWND dialog);
void removeModelessDialog(HWND dialog);

/// Posts a quit message to this thread's queue and returns.
void postQuit();

/// A modal box owned by `owner` (none if null), `flags` passed to the system unchanged; the
/// thread's other windows take no input meanwhile. Texts are UTF-8. With `details`, a task
/// dialog instead: the same text, caption, icon and OK button, and the details as its expanded
/// information behind a "Show details" button.
int messageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags,
               std::string_view details = {});

/// What the task dialog of a box with details is given: the texts (wide) and the settings.
struct DetailsBox {
    std::wstring text;
    std::wstring caption;
    std::wstring details;
    TASKDIALOGCONFIG config;
};

/// Fills `box.config` for `box`'s texts, owned by `owner`, with the stop icon when `flags` ask
/// for it; the config points into `box`.
void describeDetailsBox(DetailsBox& box, HWND owner, UINT flags);

} // namespace quillet::backend
