#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quillet {

namespace backend {
class Timer;
}

/// Calls a function on the window thread at a steady interval while it runs, from the message
/// loop; never while a call is still under way.
class TTimer {
public:
    explicit TTimer(std::function<void()> onTick);
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    ~TTimer();

    void Start(std::chrono::milliseconds interval);
    void Stop();
    [[nodiscard]] bool Running() const;

private:
    /// What the backend's timer calls at each tick: the function, unless a call of it is still
    /// under way (a tick that came while it showed a box or ran long work).
    void Tick();

    std::function<void()> onTick_;
    bool ticking_ = false;
    std::unique_ptr<backend::Timer> timer_;
};

} // namespace quillet
