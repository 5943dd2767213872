#include "platform/timer.h"

#include <QTimer>

namespace quillet {

namespace backend {

class Timer {
public:
    explicit Timer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (ticking_) return;
            ticking_ = true;
            onTick_();
            ticking_ = false;
        });
    }
    QTimer timer_;

private:
    std::function<void()> onTick_;
    bool ticking_ = false;
};

} // namespace backend

TTimer::TTimer(std::function<void()> onTick)
    : timer_(std::make_unique<backend::Timer>(std::move(onTick))) {}

TTimer::~TTimer() = default;

void TTimer::Start(std::chrono::milliseconds interval) {
    timer_->timer_.start(interval);
}

void TTimer::Stop() {
    timer_->timer_.stop();
}

bool TTimer::Running() const {
    return timer_->timer_.isActive();
}

} // namespace quillet
