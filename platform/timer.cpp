/*
 * Runs the timer's function and drops ticks that arrive while it still runs.
 */
#include "platform/timer.h"

namespace quillet {

void TTimer::Tick() {
    if (ticking_) return;
    ticking_ = true;
    // A destructor clears the flag, so an exception from onTick_ can't leave later ticks blocked.
    struct Done {
        bool& ticking;
        ~Done() { ticking = false; }
    } done{ticking_};
    onTick_();
}

} // namespace quillet
