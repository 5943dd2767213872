#include "platform/win32/application_window.h"

#include "platform/dialogs.h"
#include "platform/win32/list_window.h"
#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <iterator>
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

/// The program's keys, as commands of the list.
HACCEL programKeys() {
    static const HACCEL keys = [] {
        const auto id = [](ListCommand command) { return ListWindow::commandId(command); };
        ACCEL table[] = {
            {FVIRTKEY | FCONTROL, 'C', id(ListCommand::Copy)},
            {FVIRTKEY | FCONTROL, VK_INSERT, id(ListCommand::Copy)},
            {FVIRTKEY | FCONTROL | FSHIFT, 'C', id(ListCommand::CopyWithCaptions)},
            {FVIRTKEY | FCONTROL, 'F', id(ListCommand::Find)},
            {FVIRTKEY, VK_F3, id(ListCommand::FindNext)},
            {FVIRTKEY | FSHIFT, VK_F3, id(ListCommand::FindPrevious)},
            {FVIRTKEY | FCONTROL, 'G', id(ListCommand::GoToRow)},
            {FVIRTKEY | FCONTROL, 'L', id(ListCommand::Filter)},
            {FVIRTKEY | FCONTROL | FSHIFT, 'L', id(ListCommand::ToggleFilter)},
            {FVIRTKEY | FCONTROL, VK_ADD, id(ListCommand::FitAllColumns)},
            {FVIRTKEY, VK_F5, id(ListCommand::Reload)},
            {FVIRTKEY | FCONTROL, 'O', id(ListCommand::Open)},
            {FVIRTKEY | FCONTROL, 'T', id(ListCommand::Follow)},
        };
        return CreateAcceleratorTableW(table, static_cast<int>(std::size(table)));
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

int messageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
    const ModalDialogScope shown;
    const std::wstring wideText = utf8ToWide(text);
    const std::wstring wideCaption = utf8ToWide(caption);
    // The box disables its owner only, and the owner is hidden: the program's visible windows
    // are disabled here as for any modal box, and the one active before is active again after.
    const HWND active = GetActiveWindow();
    const std::vector<HWND> disabled = inputWindows(owner);
    for (const HWND window : disabled)
        EnableWindow(window, FALSE);
    const int result = MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), flags);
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
