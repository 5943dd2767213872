#include "app/busy_work.h"

#include "platform/dialogs.h"
#include "platform/progress_window.h"

namespace quillet {

BusyWork::BusyWork(std::string caption, std::chrono::milliseconds progressDelay,
                   std::string widestText)
    : caption_(std::move(caption)), widestText_(std::move(widestText)), started_(Clock::now()),
      lastLook_(started_), progressDelay_(progressDelay) {
    ++running_;
}

BusyWork::~BusyWork() {
    --running_;
}

bool BusyWork::Refusing() {
    return Running() || ModalDialogShown();
}

bool BusyWork::Continue(double share, const std::function<std::string()>& text) {
    if (stopped_) return false;
    const Clock::time_point now = Clock::now();
    if (now - lastLook_ < kMessageInterval && progressDelay_.count() > 0) return true;
    lastLook_ = now;
    if (progress_ == nullptr && now - started_ >= progressDelay_) {
        progress_ = std::make_unique<TProgressWindow>(caption_, widestText_);
        hold_.Allow(*progress_);
    }
    if (progress_ != nullptr) {
        if (!progress_->Update(share, text())) stopped_ = true;
    } else {
        hold_.ProcessMessages();
    }
    if (hold_.StopAsked()) stopped_ = true;
    return !stopped_;
}

} // namespace quillet
