#pragma once

#include <QMargins>

#include <optional>

class QWindow;

namespace quillet {

/// The frame the window manager will put around `window`, asked before the window is mapped so
/// that its outer size can be right from the first frame on. Empty where the platform has no
/// such request (offscreen, Wayland, Windows), where no window manager runs, or where the
/// window manager does not answer in time; the window then has no frame known beforehand.
[[nodiscard]] std::optional<QMargins> requestFrameExtents(QWindow& window);

} // namespace quillet
