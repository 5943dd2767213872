#pragma once

#include <memory>

namespace quillet {

class TProgressWindow;

namespace backend {
class InputHold;
}

/// What reaches the program's windows while long work runs, as each window system's events
/// come down to it.
enum class WindowInput {
    Paint,  ///< a window to be drawn again
    Timer,  ///< a timer's tick
    System, ///< the window system's own business: activation, sizes, the program's own messages
    Key,    ///< a key pressed other than Esc, any key released, text typed
    Escape, ///< Esc pressed
    Mouse,  ///< buttons, moves, the wheel, touches, pens, the hover that shows a tooltip
    Drop,   ///< a file dragged over a window or dropped on it
    Close,  ///< a window asked to close
};

/// What long work does with an input.
enum class DuringWork {
    Deliver,  ///< the window takes it as usual
    Discard,  ///< nothing takes it: it would start or change what the work reads
    StopWork, ///< nothing takes it, and the work is asked to stop
};

/// The one rule for input during long work, which each backend's hold applies to its own
/// events: painting, timers and the system's messages go on, as does the progress window's own
/// input (its Cancel, its Esc); Esc or closing any other window asks the work to stop; every
/// other input, drops too, is discarded, so that no command starts inside the work.
[[nodiscard]] DuringWork duringWork(WindowInput input, bool toProgressWindow);

/// Holds back the user's input to the program's windows while long work runs on the window
/// thread, as duringWork says. One hold at a time.
class TInputHold {
public:
    TInputHold();
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;
    ~TInputHold();

    /// Lets `window` take its input (its Cancel button, its keys) while the hold lasts.
    void Allow(const TProgressWindow& window);

    /// Handles what waits for the windows: painting, timers, the input held back.
    void ProcessMessages();

    /// Whether the user asked to stop since the hold began.
    [[nodiscard]] bool StopAsked() const;

private:
    std::unique_ptr<backend::InputHold> hold_;
};

} // namespace quillet
