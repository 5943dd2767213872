// TTimer on the Windows API: a thread timer whose messages the message loop dispatches.
#include "platform/timer.h"

#include "platform/win32/window_procedure.h"
#include "platform/win32/windows_api.h"

#include <map>

namespace quillet {

namespace backend {

class Timer {
public:
    explicit Timer(std::function<void()> onTick) : onTick_(std::move(onTick)) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { stop(); }

    void start(std::chrono::milliseconds interval) {
        stop();
        id_ = SetTimer(nullptr, 0, static_cast<UINT>(interval.count()), ticked);
        if (id_ == 0) throwLastError("SetTimer");
        running()[id_] = this;
    }
    void stop() {
        if (id_ == 0) return;
        KillTimer(nullptr, id_);
        running().erase(id_);
        id_ = 0;
    }
    [[nodiscard]] bool isRunning() const { return id_ != 0; }

private:
    /// The timers by their thread timer's id, which is all a tick names.
    static std::map<UINT_PTR, Timer*>& running() {
        static std::map<UINT_PTR, Timer*> timers;
        return timers;
    }
    static void CALLBACK ticked(HWND, UINT, UINT_PTR id, DWORD) {
        const auto found = running().find(id);
        if (found == running().end()) return;
        try {
            found->second->onTick_();
        } catch (...) {
            // Carried out of the system's call into the message loop, which rethrows it.
            keepWindowError(std::current_exception());
        }
    }

    std::function<void()> onTick_;
    UINT_PTR id_ = 0;
};

} // namespace backend

TTimer::TTimer(std::function<void()> onTick)
    : onTick_(std::move(onTick)), timer_(std::make_unique<backend::Timer>([this] { Tick(); })) {}

TTimer::~TTimer() = default;

void TTimer::Start(std::chrono::milliseconds interval) {
    timer_->start(interval);
}

void TTimer::Stop() {
    timer_->stop();
}

bool TTimer::Running() const {
    return timer_->isRunning();
}

} // namespace quillet
