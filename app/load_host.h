#pragma once

#include <string_view>

namespace quillet {

/// What the load needs from the program around it: a way to tell the user, and a way to ask
/// for the end. The window shows a message box and quits its event loop; the exporter writes
/// to its streams.
class LoadHost {
public:
    virtual ~LoadHost() = default;
    /// Shows `text` under `caption` and waits until the user has seen it.
    virtual void showMessage(std::string_view text, std::string_view caption) = 0;
    /// Asks the program to end once the load has returned; returns at once.
    virtual void requestEnd() = 0;
};

} // namespace quillet
