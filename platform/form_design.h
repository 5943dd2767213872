#pragma once

namespace quillet {

/// A list view as a form description places it: its margins to the edges of the designed
/// client area, which it keeps as the window grows and shrinks (anchored on all four sides).
struct ListViewDesign {
    const char* name;
    int left, top, right, bottom;
    bool gridLines;
    bool readOnly;
    int tabOrder;
};

/// The properties of a form as its description gives them, designed at 96 dots per inch.
struct FormDesign {
    const char* className;
    const char* caption;
    int clientWidth, clientHeight; ///< the designed client area
    int outerWidth, outerHeight;   ///< the window with its frame, as first shown
    bool desktopCenter;            ///< centred on the desktop when first shown, never below 0
    const char* fontFamily;
    int fontPointSize;
    ListViewDesign list; ///< the form's one list view
};

} // namespace quillet
