/*
 * A count shared by all BusyWork objects is raised for each one's lifetime, and Running and
 * Refusing read it. The work itself calls Continue, which now and then updates the progress window
 * or, before there is one, processes messages, and then asks for a stop. A stop is final.
 */
#include "app/busy_work.h"

#include "platform/dialogs.h"
#include "platform/progress_window.h"

namespace quillet {

BusyWork::BusyWork(std::string caption, std::chrono::milliseconds progressDelay,
                   std::string widestText)
    : caption_(std::move(caption)), widestText_(std::move(widestText)), lastLook_(Clock::now()),
      noDelay_(progressDelay.count() <= 0), progress_(progressDelay) {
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
    // Without a delay the interval is skipped too, so the first call already opens the window.
    if (now - lastLook_ < kMessageInterval && !noDelay_) return true;
    lastLook_ = now;
    bool opened = false;
    TProgressWindow* window = progress_.WhenDue([&] {
        opened = true;
        return DelayedProgress::Opening{caption_, widestText_};
    });
    if (opened) hold_.Allow(*window);
    if (window != nullptr) {
        if (!window->Update(share, text())) stopped_ = true;
    } else {
        hold_.ProcessMessages();
    }
    if (hold_.StopAsked()) stopped_ = true;
    return !stopped_;
}

} // namespace quillet
