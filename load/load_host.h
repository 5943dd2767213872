#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet {

/// How far a load has come through its log.
struct LoadProgress {
    std::string_view logFileName;         ///< as the definition names it
    std::uint64_t bytesRead = 0;          ///< of the log, header included
    std::optional<std::uint64_t> logSize; ///< when the system could tell
    int rows = 0;                         ///< in the table so far
};

/// What the load needs from the program around it: a way to tell the user, and a way to ask
/// for the end. The window shows a message box and quits its event loop; the exporter writes
/// to its streams.
class LoadHost {
public:
    virtual ~LoadHost() = default;
    /// Shows `text` under `caption` and waits until the user has seen it. `details` says why
    /// and where the load stopped, as the diagnostic's line (LoadDiagnostic::text()), for whoever
    /// writes the definition: the window offers it beside the message, which stays as it is.
    virtual void showMessage(std::string_view text, std::string_view caption,
                             std::string_view details) = 0;
    /// Asks the program to end once the load has returned; returns at once.
    virtual void requestEnd() = 0;
    /// Hears how far the load has come, each time it has read another large piece of the log.
    /// Returning false stops the load at the end of the record under way (the next record's
    /// marker), so that the last row is whole: the table keeps the rows read so far and the
    /// load counts as filled, since the user asked for it; its result says where it stopped.
    virtual bool continueLoad(const LoadProgress&) { return true; }
};

} // namespace quillet
