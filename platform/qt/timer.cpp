/*
 * Drives TTimer with a QTimer, whose timeouts arrive through Qt's event loop and go to Tick.
 */
#include "platform/timer.h"

#include <QTimer>

namespace quillet {

namespace backend {

class Timer {
public:
    explicit Timer(std::function<void()> onTick) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
    }
    QTimer timer_;
};

} // namespace backend

TTimer::TTimer(std::function<void()> onTick)
    : onTick_(std::move(onTick)), timer_(std::make_unique<backend::Timer>([this] { Tick(); })) {}

TTimer::~TTimer() = default;

void TTimer::Start(std::chrono::milliseconds interval) {
    // Starting a running timer restarts it with the new interval.
    timer_->timer_.start(interval);
}

void TTimer::Stop() {
    timer_->timer_.stop();
}

bool TTimer::Running() const {
    return timer_->timer_.isActive();
}

} // namespace quillet
