#pragma once

#include "app/delayed_progress.h"
#include "load/load_host.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace quillet {

/// The share of its log a load has read, 0 to 1, or -1 when the log's size is unknown: what a
/// progress window shows.
[[nodiscard]] double loadedShare(const LoadProgress& progress);
/// A progress window's line for a load: the rows so far, grouped as the user's locale does.
[[nodiscard]] std::string rowsSoFarText(int rows);

/// The window's message for a file that cannot be opened, `Cannot open "NAME".`, with the name
/// (the bytes the file functions were given) as quillet-dump shows names: the characters that
/// take no room on screen written as their bytes, such as \xEF\xBB\xBF for a byte-order mark.
[[nodiscard]] std::string cannotOpenText(std::string_view name);

/// Shows a load's message with its diagnostic line (the bytes quillet-dump would write) as the
/// box's details.
void showLoadMessage(std::string_view text, std::string_view caption, std::string_view details);

/// The load's messages as modal boxes, its end request as the application's terminate, and,
/// for a load that takes a while, a progress window with which the user can cut it short.
class WindowLoadHost final : public LoadHost {
public:
    /// `progressDelay`: how long a load runs before its progress window shows.
    explicit WindowLoadHost(std::chrono::milliseconds progressDelay = DelayedProgress::kDelay);
    ~WindowLoadHost() override;

    void showMessage(std::string_view text, std::string_view caption,
                     std::string_view details) override;
    void requestEnd() override;
    bool continueLoad(const LoadProgress& progress) override;

private:
    DelayedProgress progress_;
    /// Room given back before a message shows, so that a load that used up the memory can
    /// still show its box.
    std::unique_ptr<char[]> reserve_;
};

} // namespace quillet
