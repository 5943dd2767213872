#pragma once

#include "app/delayed_progress.h"
#include "platform/input_hold.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace quillet {

/// Long work on the window thread as the user lives it: the windows keep painting and take no
/// input meanwhile, Esc stops the work, and work that takes a while shows a progress window
/// with Cancel.
class BusyWork {
public:
    /// How often the windows are looked after: often enough that Esc is heard within a tenth of
    /// a second.
    static constexpr std::chrono::milliseconds kMessageInterval{25};

    /// `caption` names the progress window, which shows once the work has run `progressDelay`,
    /// wide enough for `widestText`.
    BusyWork(std::string caption, std::chrono::milliseconds progressDelay,
             std::string widestText = {});
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;
    ~BusyWork();

    /// Whether the work should go on, having come `share` of the way (0 to 1, below 0 when the
    /// whole is unknown); `text` says so in words and is asked only when it is shown. Cheap
    /// enough to ask every few thousand rows.
    [[nodiscard]] bool Continue(double share, const std::function<std::string()>& text);

    /// Whether the user stopped the work.
    [[nodiscard]] bool Stopped() const { return stopped_; }

    /// Whether long work runs now: what a timer must not change under it.
    [[nodiscard]] static bool Running() { return running_ > 0; }

    /// Whether what the user or a timer asks for now must wait: long work runs, which it would
    /// start inside, or a modal dialog waits for the user over the table as it is. Every command,
    /// dropped file and look at a followed log asks this first and is refused while it holds.
    [[nodiscard]] static bool Refusing();

private:
    using Clock = std::chrono::steady_clock;

    std::string caption_;
    std::string widestText_;
    Clock::time_point lastLook_;
    bool noDelay_;
    TInputHold hold_;
    DelayedProgress progress_;
    bool stopped_ = false;
    static inline int running_ = 0;
};

} // namespace quillet
