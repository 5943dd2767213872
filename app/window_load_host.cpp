#include "app/window_load_host.h"

#include "load/load_diagnostic.h"
#include "platform/application.h"
#include "platform/progress_window.h"
#include "text/shown_text.h"

#include <climits>
#include <string>

namespace quillet {

double loadedShare(const LoadProgress& progress) {
    return progress.logSize && *progress.logSize > 0
               ? static_cast<double>(progress.bytesRead) / static_cast<double>(*progress.logSize)
               : -1.0;
}

std::string rowsSoFarText(int rows) {
    return Application->NumberText(rows) + " rows so far";
}

std::string cannotOpenText(std::string_view name) {
    return "Cannot open \"" + shownText(visibleName(name)) + "\".";
}

void showLoadMessage(std::string_view text, std::string_view caption, std::string_view details) {
    Application->MessageBox(text, caption, MB_OK, shownText(details));
}

namespace {

/// Room for the message box after a load that used up the memory. Offscreen a box shows at the
/// same address-space limit as the empty window, to half a megabyte, and a sweep of limits
/// showed every box even without this room: the load mostly fails at a large block, which it
/// then never holds. This covers a load that fails at a small allocation instead.
constexpr std::size_t kMessageReserve = std::size_t{1} << 20;
} // namespace

WindowLoadHost::WindowLoadHost(std::chrono::milliseconds progressDelay)
    : progress_(progressDelay), reserve_(new char[kMessageReserve]) {}

WindowLoadHost::~WindowLoadHost() = default;

void WindowLoadHost::showMessage(std::string_view text, std::string_view caption,
                                 std::string_view details) {
    // A message ends the load; it is read with nothing else on screen.
    progress_.Close();
    reserve_.reset();
    showLoadMessage(text, caption, details);
}

void WindowLoadHost::requestEnd() {
    Application->Terminate();
}

bool WindowLoadHost::continueLoad(const LoadProgress& progress) {
    TProgressWindow* window = progress_.WhenDue([&] {
        // Wide enough from the start for as many rows as a table can hold.
        return DelayedProgress::Opening{"Loading \u2013 " + shownText(progress.logFileName),
                                        rowsSoFarText(INT_MAX)};
    });
    return window == nullptr || window->Update(loadedShare(progress), rowsSoFarText(progress.rows));
}

} // namespace quillet
