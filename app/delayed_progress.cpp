/*
 * Time counts from construction, and the window opens only inside WhenDue, so work that ends
 * before a due call never shows one.
 */
#include "app/delayed_progress.h"

#include "platform/progress_window.h"

namespace quillet {

DelayedProgress::DelayedProgress(std::chrono::milliseconds delay)
    : started_(std::chrono::steady_clock::now()), delay_(delay) {}

// Defined here because unique_ptr needs the complete TProgressWindow to delete it.
DelayedProgress::~DelayedProgress() = default;

TProgressWindow* DelayedProgress::WhenDue(const std::function<Opening()>& opening) {
    if (window_ == nullptr && !closed_ && std::chrono::steady_clock::now() - started_ >= delay_) {
        const Opening texts = opening();
        window_ = std::make_unique<TProgressWindow>(texts.caption, texts.widestText);
    }
    return window_.get();
}

void DelayedProgress::Close() {
    window_.reset();
    closed_ = true;
}

} // namespace quillet
