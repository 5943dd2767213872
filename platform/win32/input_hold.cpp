// TInputHold on the Windows API: a hook on the thread's message retrieval, so that the input is
// held back whichever loop takes the messages (ours, the progress window's, a box's).
#include "platform/input_hold.h"

#include "platform/progress_window.h"
#include "platform/win32/application_window.h"
#include "platform/win32/progress_window.h"
#include "platform/win32/window_procedure.h"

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
    static bool isInput(UINT message) {
        return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
               (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
               (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
               message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE ||
               message == WM_MOUSEHOVER || message == WM_MOUSELEAVE;
    }

    static LRESULT CALLBACK retrieved(int code, WPARAM removal, LPARAM data) {
        InputHold* const hold = current_;
        if (code == HC_ACTION && hold != nullptr) {
            MSG& message = *reinterpret_cast<MSG*>(data);
            const HWND root =
                message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
            if (isInput(message.message) && (hold->allowed == nullptr || root != hold->allowed)) {
                if (removal == PM_REMOVE && message.message == WM_KEYDOWN &&
                    message.wParam == VK_ESCAPE)
                    hold->stopAsked = true;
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
