#pragma once

#include "platform/win32/windows_api.h"

namespace quillet::backend {

/// The dots per inch every pixel value of a form description and of the table is designed at.
inline constexpr int kDesignDpi = 96;

/// The dots per inch of the monitor a window is on (per-monitor aware), or of the system where
/// Windows cannot tell per monitor.
[[nodiscard]] int windowDpi(HWND window);

/// A designed length in pixels at `dpi`.
[[nodiscard]] inline int scaled(int designed, int dpi) {
    return MulDiv(designed, dpi, kDesignDpi);
}
/// A length in pixels at `dpi` as designed; scaled(unscaled(x)) == x at 96 dpi and above.
[[nodiscard]] inline int unscaled(int pixels, int dpi) {
    return MulDiv(pixels, kDesignDpi, dpi);
}

} // namespace quillet::backend
