#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace quillet {

class TProgressWindow;

/// The progress window of work that may be quick: it shows only once the work has run a while,
/// so that quick work shows none, and from then on until the work ends. The load at start-up
/// and the long work of a shown table both show theirs this way.
class DelayedProgress {
public:
    /// How long work runs before its progress window shows.
    static constexpr std::chrono::milliseconds kDelay{500};

    /// What the window shows from the start: its caption, and the longest text it will show,
    /// which sets its width.
    struct Opening {
        std::string caption;
        std::string widestText;
    };

    explicit DelayedProgress(std::chrono::milliseconds delay = kDelay);
    DelayedProgress(const DelayedProgress&) = delete;
    DelayedProgress& operator=(const DelayedProgress&) = delete;
    ~DelayedProgress();

    /// The window, once the work has run `delay` (opened with what `opening` says at the first
    /// call after that), or null while the work is still quick.
    [[nodiscard]] TProgressWindow* WhenDue(const std::function<Opening()>& opening);

    /// Closes the window, if it shows; WhenDue opens no other.
    void Close();

private:
    std::chrono::steady_clock::time_point started_;
    std::chrono::milliseconds delay_;
    std::unique_ptr<TProgressWindow> window_;
    bool closed_ = false;
};

} // namespace quillet
