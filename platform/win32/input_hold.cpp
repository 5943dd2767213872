// TInputHold on the Windows API: a hook on the thread's message retrieval, so that the input is
// held back whichever loop takes the messages (ours, the progress window's, a box's).
#include "platform/input_hold.h"

#include "platform/progress_window.h"
#include "platform/win32/application_window.h"
#include "platform/win32/progress_window.h"
#include "platform/win32/window_procedure.h"

#include <shellapi.h>

#include <stdexcept>

namespace quillet {

namespace backend {

class InputHold {
public:
    InputHold() {
        if (current_ != nullptr) throw std::logic_error("a second input hold");
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, retrieved, nullptr, GetCurrentThreadId());
        if (hook_ == nullptr) throwLastError("SetWindowsHookEx");
        current_ = this;
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
    ~InputHold() {
        current_ = nullptr;
        UnhookWindowsHookEx(hook_);
    }

    HWND allowed = nullptr;
    bool stopAsked = false;

private:
    static WindowInput inputOf(const MSG& message) {
        const UINT kind = message.message;
        if (kind == WM_PAINT || kind == WM_NCPAINT || kind == WM_ERASEBKGND)
            return WindowInput::Paint;
        if (kind == WM_TIMER) return WindowInput::Timer;
        if (kind == WM_KEYDOWN && message.wParam == VK_ESCAPE) return WindowInput::Escape;
        if (kind >= WM_KEYFIRST && kind <= WM_KEYLAST) return WindowInput::Key;
        if ((kind >= WM_MOUSEFIRST && kind <= WM_MOUSELAST) ||
            (kind >= WM_NCMOUSEMOVE && kind <= WM_NCXBUTTONDBLCLK) || kind == WM_NCMOUSEHOVER ||
            kind == WM_NCMOUSELEAVE || kind == WM_MOUSEHOVER || kind == WM_MOUSELEAVE)
            return WindowInput::Mouse;
        if (kind == WM_DROPFILES) return WindowInput::Drop;
        // Posted by the window manager for the title bar's close button and Alt+F4.
        if (kind == WM_CLOSE || (kind == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE))
            return WindowInput::Close;
        return WindowInput::System;
    }

    static LRESULT CALLBACK retrieved(int code, WPARAM removal, LPARAM data) {
        InputHold* const hold = current_;
        if (code == HC_ACTION && hold != nullptr) {
            MSG& message = *reinterpret_cast<MSG*>(data);
            const HWND root =
                message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
            const WindowInput input = inputOf(message);
            const DuringWork fate =
                duringWork(input, hold->allowed != nullptr && root == hold->allowed);
            if (fate != DuringWork::Deliver) {
                // Only a message taken from the queue counts: one merely looked at comes again.
                if (removal == PM_REMOVE) {
                    if (fate == DuringWork::StopWork) hold->stopAsked = true;
                    // The drop's memory is the receiver's to give back.
                    if (input == WindowInput::Drop)
                        DragFinish(reinterpret_cast<HDROP>(message.wParam));
                }
                // Whoever retrieved it now finds a message that does nothing.
                message.message = WM_NULL;
            }
        }
        return CallNextHookEx(nullptr, code, removal, data);
    }

    static inline InputHold* current_ = nullptr;
    HHOOK hook_ = nullptr;
};

} // namespace backend

TInputHold::TInputHold() : hold_(std::make_unique<backend::InputHold>()) {}

TInputHold::~TInputHold() = default;

void TInputHold::Allow(const TProgressWindow& window) {
    hold_->allowed = window.Window().handle();
}

void TInputHold::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The message loop's, which runs after the work: it waits in the queue for it.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    backend::rethrowWindowError();
}

bool TInputHold::StopAsked() const {
    return hold_->stopAsked;
}

} // namespace quillet
