#pragma once

#include "load/load_host.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace quillet {

class TProgressWindow;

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
    /// How long a load runs before its progress window shows; a quicker load shows none.
    static constexpr std::chrono::milliseconds kProgressDelay{500};
    /// How often the progress window is brought up to date while it shows.
    static constexpr std::chrono::milliseconds kUpdateInterval{50};

    explicit WindowLoadHost(std::chrono::milliseconds progressDelay = kProgressDelay);
    ~WindowLoadHost() override;

    void showMessage(std::string_view text, std::string_view caption,
                     std::string_view details) override;
    void requestEnd() override;
    bool continueLoad(const LoadProgress& progress) override;

private:
    std::chrono::steady_clock::time_point started_;
    std::chrono::milliseconds progressDelay_;
    std::chrono::steady_clock::time_point lastUpdate_;
    std::unique_ptr<TProgressWindow> progress_;
    /// Room given back before a message shows, so that a load that used up the memory can
    /// still show its box.
    std::unique_ptr<char[]> reserve_;
};

} // namespace quillet
