#include "platform/win32/application_window.h"

#include "platform/dialogs.h"
#include "platform/win32/list_window.h"
#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <stdexcept>
#include <vector>

namespace quillet::backend {

namespace {

constexpr wchar_t kClassName[] = L"QuilletApplication";

struct InputWindows {
    HWND except;
    std::vector<HWND> found;
};

BOOL CALLBACK collectInputWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<InputWindows*>(data);
    if (window != search.except && IsWindowVisible(window) && IsWindowEnabled(window))
        search.found.push_back(window);
    return TRUE;
}

/// The visible, enabled top-level windows of this thread but `except`.
std::vector<HWND> inputWindows(HWND except) {
    InputWindows search{except, {}};
    EnumThreadWindows(GetCurrentThreadId(), collectInputWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

Application::Application() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    if (!InitCommonControlsEx(&controls)) throw std::runtime_error("no common controls");
    registerWindowClass(kClassName, ownedWindowProcedure<Application>);
    // A tool window never shows in the task bar. Placed at the centre of the primary screen, so
    // that a box it owns appears there too, whatever the system does with an owner's position.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                              0, 0, nullptr, nullptr, instance, this);
    if (window_ == nullptr) throwLastError("CreateWindowEx");
}

Application::~Application() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void Application::setTitle(std::string_view title) {
    SetWindowTextW(window_, utf8ToWide(title).c_str());
}

namespace {

std::vector<HWND> modelessDialogs;

/// The virtual key of a key of the key table: a letter key's is its capital letter's code.
WORD virtualKey(Key key) {
    switch (key) {
    case Key::Insert:
        return VK_INSERT;
    case Key::F2:
        return VK_F2;
    case Key::F3:
        return VK_F3;
    case Key::F5:
        return VK_F5;
    case Key::KeypadPlus:
        return VK_ADD;
    default:
        return static_cast<WORD>(key);
    }
}

/// The key table, as accelerators that send the list's commands.
HACCEL programKeys() {
    static const HACCEL keys = [] {
        std::vector<ACCEL> table;
        for (const CommandKey& key : kCommandKeys) {
            BYTE flags = FVIRTKEY;
            if (key.chord.control) flags |= FCONTROL;
            if (key.chord.shift) flags |= FSHIFT;
            table.push_back({flags, virtualKey(key.chord.key), ListWindow::commandId(key.command)});
        }
        return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
    }();
    return keys;
}

/// Whether `window` is a text editor, which keeps Ctrl+C and its kind for its own text.
bool isEditor(HWND window) {
    wchar_t name[16] = {};
    return window != nullptr && GetClassNameW(window, name, 16) > 0 &&
           CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name, -1, L"Edit", -1) == CSTR_EQUAL;
}

bool takenByDialog(MSG& message) {
    for (const HWND dialog : modelessDialogs) {
        if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) return true;
    }
    return false;
}

} // namespace

void addModelessDialog(HWND dialog) {
    modelessDialogs.push_back(dialog);
}

void removeModelessDialog(HWND dialog) {
    std::erase(modelessDialogs, dialog);
}

bool takeProgramKey(MSG& message) {
    if (takenByDialog(message)) return true;
    const HWND topLevel = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    return topLevel != nullptr && !isEditor(message.hwnd) &&
           TranslateAcceleratorW(topLevel, programKeys(), &message) != 0;
}

void runMessageLoop() {
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) break;
        if (got == -1) throwLastError("GetMessage");
        if (!takeProgramKey(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        rethrowWindowError();
    }
}

void postQuit() {
    PostQuitMessage(0);
}

namespace {

/// The system's task dialog, looked up in the common controls the manifest names (version 6):
/// older ones have none.
using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

TaskDialogFunction taskDialog() {
    const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    const FARPROC found =
        controls == nullptr ? nullptr : GetProcAddress(controls, "TaskDialogIndirect");
    return reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void*>(found));
}

} // namespace

void describeDetailsBox(DetailsBox& box, HWND owner, UINT flags) {
    box.config = TASKDIALOGCONFIG{};
    box.config.cbSize = sizeof box.config;
    box.config.hwndParent = owner;
    // Esc and the close button end it as they end a message box with one OK button.
    box.config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    box.config.dwCommonButtons = TDCBF_OK_BUTTON;
    box.config.pszWindowTitle = box.caption.c_str();
    if ((flags & win::kMessageBoxIconStop) != 0) box.config.pszMainIcon = TD_ERROR_ICON;
    // The message as a message box shows it: plain text, not the large main instruction.
    box.config.pszContent = box.text.c_str();
    box.config.pszExpandedInformation = box.details.c_str();
    // Wine 8 sizes the button for part of its text only: it shows "Show" and "Hide" there.
    box.config.pszCollapsedControlText = L"Show details";
    box.config.pszExpandedControlText = L"Hide details";
    box.config.nDefaultButton = win::kOkButton;
}

int messageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags,
               std::string_view details) {
    const ModalDialogScope shown;
    DetailsBox box{utf8ToWide(text), utf8ToWide(caption), utf8ToWide(details), {}};
    const TaskDialogFunction withDetails = details.empty() ? nullptr : taskDialog();
    // Without a task dialog the details follow the message in the box itself.
    if (withDetails == nullptr && !details.empty()) box.text += L"\r\n\r\n" + box.details;
    // The box disables its owner only, and the owner is hidden: the program's visible windows
    // are disabled here as for any modal box, and the one active before is active again after.
    const HWND active = GetActiveWindow();
    const std::vector<HWND> disabled = inputWindows(owner);
    for (const HWND window : disabled)
        EnableWindow(window, FALSE);
    int result = win::kOkButton;
    if (withDetails != nullptr) {
        describeDetailsBox(box, owner, flags);
        // Closed by OK, Esc or its close button alike, as the message box is.
        if (SUCCEEDED(withDetails(&box.config, nullptr, nullptr, nullptr))) {
            result = win::kOkButton;
        } else {
            // The task dialog could not be made (no memory, no resources): the box as it was.
            result = MessageBoxW(owner, (box.text + L"\r\n\r\n" + box.details).c_str(),
                                 box.caption.c_str(), flags);
        }
    } else {
        result = MessageBoxW(owner, box.text.c_str(), box.caption.c_str(), flags);
    }
    for (const HWND window : disabled)
        EnableWindow(window, TRUE);
    if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
    rethrowWindowError();
    return result;
}

LRESULT Application::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace quillet::backend
