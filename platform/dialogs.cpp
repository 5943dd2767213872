#include "platform/dialogs.h"

#include <algorithm>
#include <cstdlib>

namespace quillet {

namespace {
/// Dialogs are modal on the window thread only, and one may open over another.
int modalDialogs = 0;
} // namespace

bool ModalDialogShown() {
    return modalDialogs > 0;
}

ScreenRect placedClearOf(const ScreenRect& window, const ScreenRect& keep,
                         const ScreenRect& workArea) {
    const bool covers = window.left < keep.right && keep.left < window.right &&
                        window.top < keep.bottom && keep.top < window.bottom;
    if (!covers) return window;
    const int height = window.bottom - window.top;
    const int width = window.right - window.left;
    const int above = keep.top - height;
    const int below = keep.bottom;
    const bool fitsAbove = above >= workArea.top;
    const bool fitsBelow = below + height <= workArea.bottom;
    int top = 0;
    if (fitsAbove && fitsBelow)
        top = std::abs(window.top - above) <= std::abs(below - window.top) ? above : below;
    else if (fitsAbove || fitsBelow)
        top = fitsAbove ? above : below;
    else
        top = keep.top - workArea.top >= workArea.bottom - keep.bottom ? above : below;
    // On the screen as far as it goes; a window taller than the work area keeps its top there.
    top = std::max(workArea.top, std::min(top, workArea.bottom - height));
    const int left = std::max(workArea.left, std::min(window.left, workArea.right - width));
    return ScreenRect{left, top, left + width, top + height};
}

int utf16Offset(std::string_view text, int characters) {
    int units = 0;
    for (std::size_t at = 0; at < text.size() && characters > 0;) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t bytes = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1; // beyond the first plane, a surrogate pair
        at += bytes;
        --characters;
    }
    return units;
}

namespace backend {

ModalDialogScope::ModalDialogScope() {
    ++modalDialogs;
}

ModalDialogScope::~ModalDialogScope() {
    --modalDialogs;
}

} // namespace backend

} // namespace quillet
