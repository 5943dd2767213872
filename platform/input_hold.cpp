#include "platform/input_hold.h"

namespace quillet {

DuringWork duringWork(WindowInput input, bool toProgressWindow) {
    switch (input) {
    case WindowInput::Paint:
    case WindowInput::Timer:
    case WindowInput::System:
        return DuringWork::Deliver;
    case WindowInput::Key:
    case WindowInput::Mouse:
        return toProgressWindow ? DuringWork::Deliver : DuringWork::Discard;
    case WindowInput::Escape:
    case WindowInput::Close:
        // The progress window takes both as its own Cancel.
        return toProgressWindow ? DuringWork::Deliver : DuringWork::StopWork;
    case WindowInput::Drop:
        // It would open another definition inside the work; the progress window takes none.
        return DuringWork::Discard;
    }
    return DuringWork::Discard;
}

} // namespace quillet
