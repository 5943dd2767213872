#pragma once

#include <memory>

namespace quillet {

class TProgressWindow;

namespace backend {
class InputHold;
}

/// Holds back the user's input to the program's windows while long work runs on the window
/// thread, so that nothing the work reads changes under it and no command starts inside
/// another. The windows still paint. Esc in any of them, or closing one, is taken as a request
/// to stop the work; a progress window let through with Allow takes its input as usual. One
/// hold at a time.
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
