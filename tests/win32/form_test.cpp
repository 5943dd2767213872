// The main form as its description designs it, read back from the window system.
#include "tests/win32/window_fixture.h"

#include "log_view/log_list_model.h"
#include "platform/win32/dpi.h"

#include <algorithm>
#include <vector>

namespace quillet::test {
namespace {

using FormTest = WindowTest;

// The baseline density: pixel expectations in the cases below are the designed ones at this dpi,
// and 144 dpi multiplies them by 1.5.
constexpr int kDesignDpi = 96;

// Measures the whole window, frame and title bar included, in screen coordinates.
[[nodiscard]] SIZE outerSize(HWND window) {
    RECT outer;
    GetWindowRect(window, &outer);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

/// The list's margins to the edges of the form's client area: left, top, right, bottom.
[[nodiscard]] std::array<LONG, 4> listMargins(const backend::FormWindow& form) {
    // A client rectangle starts at 0, 0, so the list's left and top are margins already and only
    // the right and bottom need subtracting.
    RECT client;
    GetClientRect(form.handle(), &client);
    const RECT list = rectInParent(form.list().handle());
    return {list.left, list.top, client.right - list.right, client.bottom - list.bottom};
}

// The font still belongs to the control, so it is not deleted here. The zeroed structure gives an
// empty face name and a height of 0 if the control reports no font, which fails the comparisons
// instead of reading garbage.
[[nodiscard]] LOGFONTW listFont(const backend::FormWindow& form) {
    LOGFONTW face{};
    const auto font = reinterpret_cast<HFONT>(SendMessageW(form.list().handle(), WM_GETFONT, 0, 0));
    GetObjectW(font, sizeof face, &face);
    return face;
}

// Returns 0 x 0 when the window reports no icon for `which`, so a missing icon fails a size check.
// The icon itself stays with its owner.
[[nodiscard]] SIZE iconSize(HWND window, WPARAM which) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return SIZE{0, 0};
    BITMAP bitmap{};
    // An icon without a colour bitmap is measured by its mask, which then holds two pictures
    // stacked and so is twice as tall as the icon.
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    // GetIconInfo hands out new copies of both bitmaps, and the caller has to delete them.
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

/// Whether the icon has a pixel of the green that only the application's 32 x 32 picture
/// holds (its letters), not the form's own 16 x 16 drawing.
[[nodiscard]] bool hasTheApplicationsGreen(HWND window, WPARAM which) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info) || info.hbmColor == nullptr) return false;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    BITMAPINFO format{};
    // Asking for 32 bits per pixel makes each pixel one RGBQUAD and leaves no padding at the row
    // ends, so width times height elements hold the picture exactly. The positive height gives the
    // rows bottom-up, which doesn't matter to a search over all pixels.
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(bitmap.bmWidth * bitmap.bmHeight));
    const HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &format,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    // The match is exact, red 0, green 128, blue 0; the fourth byte is ignored.
    return std::any_of(pixels.begin(), pixels.end(), [](const RGBQUAD& pixel) {
        return pixel.rgbRed == 0 && pixel.rgbGreen == 0x80 && pixel.rgbBlue == 0;
    });
}

TEST_F(FormTest, ShowsAsDesigned) {
    TForm form("TMainForm");
    form.Show();
    const backend::FormWindow& window = form.Window();

    EXPECT_EQ(windowText(window.handle()), L"Tessaro's QM4100 Log Viewer");
    const SIZE outer = outerSize(window.handle());
    RECT placed;
    GetWindowRect(window.handle(), &placed);
    // The desktop's origin is left out of this sum, so it describes a virtual screen that starts
    // at 0, 0 and is at least as large as the window. The DesktopCentre cases cover the others.
    EXPECT_EQ(placed.left, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - outer.cx) / 2);
    EXPECT_EQ(placed.top, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - outer.cy) / 2);
    // A window class may name a system colour in place of a brush handle, as the colour's index
    // plus one; the one keeps index 0 apart from "no brush".
    EXPECT_EQ(GetClassLongPtrW(window.handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    const LOGFONTW font = listFont(window);
    EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);

    // The list is the form's only control, first in the tab order, and has the focus.
    const HWND list = window.list().handle();
    // GW_CHILD gives the first child in Z order, which is also the tab order; with no sibling
    // after it, it is the only one.
    EXPECT_EQ(GetWindow(window.handle(), GW_CHILD), list);
    EXPECT_EQ(GetWindow(list, GW_HWNDNEXT), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
    EXPECT_TRUE(IsWindowVisible(window.handle()));
}

// Every designed pixel value scaled by dpi / 96, the widths the table gives its columns too:
// at 96 dpi the designed values themselves. The test run at 144 dpi runs this case alone.
TEST_F(FormTest, StartsScaledToTheDpiOfItsMonitor) {
    struct Scaled {
        int dpi;
        SIZE outer;
        std::array<LONG, 4> margins;
        // Negative, as LOGFONT has it for a character height rather than a cell height.
        LONG fontHeight;
        LONG smallIcon;
        int defaultColumn; // "#", 50 as designed
        int widenedColumn; // 10 caption characters: 80 as designed
    };
    // Halves round away from zero in the sizes: at 144 dpi 427 becomes 640.5 and so 641, and the
    // right margin of 7 becomes 10.5 and so 11. The font follows from its 8 points: 8 * 144 / 72 =
    // 16, and 8 * 96 / 72 = 10.67, so 11.
    const Scaled cases[] = {
        {96, {427, 238}, {8, 8, 7, 14}, -11, 16, 50, 80},
        {144, {641, 357}, {12, 12, 11, 21}, -16, 24, 75, 120},
    };
    // Declared before the form, so it is destroyed after it: the view is given a pointer to the
    // model.
    LogListModel model;
    TForm form("TMainForm");
    TListView& view = *form.FindListView("List");
    view.SetModel(&model);
    view.BeginUpdate();
    // Ten characters at 8 pixels each make the 80 of `widenedColumn`, more than the default of 50.
    model.table().addDefinitionColumns({"Counter1A)"});
    addRecord(model.table(), {{0x1A, {1, 0, 0, 0}}});
    view.EndUpdate();
    form.Show();
    const backend::FormWindow& window = form.Window();
    const auto found = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const Scaled& c) { return c.dpi == window.dpi(); });
    // Has to stop the test here, since `found` is dereferenced next and the end of the array is no
    // case.
    ASSERT_NE(found, std::end(cases)) << "no expectations for " << window.dpi() << " dpi";
    const Scaled& expected = *found;

    const SIZE outer = outerSize(window.handle());
    EXPECT_EQ(outer.cx, expected.outer.cx);
    EXPECT_EQ(outer.cy, expected.outer.cy);
    EXPECT_EQ(listMargins(window), expected.margins);
    EXPECT_EQ(listFont(window).lfHeight, expected.fontHeight);
    const SIZE small = iconSize(window.handle(), ICON_SMALL);
    EXPECT_EQ(small.cx, expected.smallIcon);
    EXPECT_EQ(small.cy, expected.smallIcon);
    // This helper also answers false when there is no icon at all; the size checks just above rule
    // that out.
    EXPECT_FALSE(hasTheApplicationsGreen(window.handle(), ICON_SMALL))
        << "the title bar shows the application's picture, not the form's own";
    EXPECT_TRUE(hasTheApplicationsGreen(window.handle(), ICON_BIG));
    const HWND list = window.list().handle();
    EXPECT_EQ(columnWidth(list, 0), expected.defaultColumn);
    EXPECT_EQ(columnWidth(list, 1), expected.widenedColumn);
    // The program reads the widths as the table gives them, whatever the dpi.
    EXPECT_EQ(view.ColumnWidth(0), 50);
    EXPECT_EQ(view.ColumnWidth(1), 80);
}

TEST_F(FormTest, ListIsAReportWithOwnerDataGridLinesAndFirstCellSelection) {
    LogListModel model;
    TForm form("TMainForm");
    const HWND list = form.Window().list().handle();
    // Without a model, nothing to show.
    EXPECT_EQ(columnCount(list), 0);
    form.FindListView("List")->SetModel(&model);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE));
    // The view type is a number within the style, not a flag of its own, so it is compared under
    // its mask.
    EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    for (const DWORD wanted : {DWORD{LVS_OWNERDATA}, DWORD{LVS_SINGLESEL}, DWORD{LVS_EDITLABELS},
                               DWORD{LVS_NOSORTHEADER}, DWORD{WS_TABSTOP}})
        EXPECT_EQ(style & wanted, wanted) << std::hex << wanted;
    EXPECT_EQ(style & (LVS_SORTASCENDING | LVS_SORTDESCENDING), 0u);
    const auto extended =
        static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_NE(extended & LVS_EX_GRIDLINES, 0u);
    // Without full-row selection the highlight covers the first cell only.
    EXPECT_EQ(extended & LVS_EX_FULLROWSELECT, 0u);
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(header, GWL_STYLE)) & HDS_BUTTONS, 0u);

    // A table before any load: the row-number column alone.
    EXPECT_EQ(columnCount(list), 1);
    EXPECT_EQ(columnCaption(list, 0), L"#");
    EXPECT_EQ(columnWidth(list, 0), 50);
    EXPECT_EQ(itemCount(list), 0);
}

TEST_F(FormTest, ListKeepsItsMarginsAsTheWindowIsResized) {
    TForm form("TMainForm");
    form.Show();
    const backend::FormWindow& window = form.Window();
    // Larger, smaller, then the designed size again. For the margins to hold, the list must take
    // up the whole change: from 427 to 900 wide, it grows by 473 too.
    for (const SIZE size : {SIZE{900, 600}, SIZE{300, 150}, SIZE{427, 238}}) {
        // The flags make the call ignore the null window and the 0, 0 position, so only the size
        // changes.
        SetWindowPos(window.handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        pumpMessages();
        EXPECT_EQ(listMargins(window), (std::array<LONG, 4>{8, 8, 7, 14}))
            << size.cx << " x " << size.cy;
    }
}

TEST_F(FormTest, ScalesToTheDpiOfItsMonitor) {
    LogListModel model;
    TForm form("TMainForm");
    form.Show();
    const backend::FormWindow& window = form.Window();
    TListView& view = *form.FindListView("List");
    view.SetModel(&model);
    const HWND list = window.list().handle();
    // The literals below are 96 dpi values, so another starting density ends the case here.
    ASSERT_EQ(window.dpi(), kDesignDpi) << "the case starts at 96 dpi";

    // What the system sends when the window moves to a monitor of 144 dpi (150 %).
    RECT suggested{100, 50, 100 + 641, 50 + 357};
    // The message carries the new dpi for both axes in wParam and the proposed window rectangle in
    // lParam. SendMessageW returns only once the form has handled it, so the local rectangle lives
    // long enough.
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    pumpMessages();

    EXPECT_EQ(window.dpi(), 144);
    RECT placed;
    GetWindowRect(window.handle(), &placed);
    EXPECT_EQ(placed.left, suggested.left);
    EXPECT_EQ(placed.right, suggested.right);
    EXPECT_EQ(listFont(window).lfHeight, -16); // 8 points at 144 dpi
    EXPECT_EQ(listMargins(window), (std::array<LONG, 4>{12, 12, 11, 21}));
    EXPECT_EQ(iconSize(window.handle(), ICON_SMALL).cx, 24);
    // Column widths are shown scaled and read back as designed.
    EXPECT_EQ(columnWidth(list, 0), 75);
    EXPECT_EQ(view.ColumnWidth(0), 50);
    // Set in designed pixels: 64 * 1.5 = 96 on screen, while the view still answers 64.
    view.SetColumnWidth(0, 64);
    EXPECT_EQ(columnWidth(list, 0), 96);
    EXPECT_EQ(view.ColumnWidth(0), 64);

    // The same large rectangle goes with the return to 96 dpi, so only margins and widths are
    // checked, not the outer size. The column must come back to exactly 64, without drift from
    // scaling up and down.
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(96, 96),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(listMargins(window), (std::array<LONG, 4>{8, 8, 7, 14}));
    EXPECT_EQ(columnWidth(list, 0), 64);
}

TEST(DesktopCentre, CentresAndKeepsTheCornerOnTheDesktop) {
    struct Case {
        RECT desktop;
        SIZE window;
        POINT corner;
    };
    // The corner is the desktop's origin plus half the spare room, and never below 0. With a
    // monitor on the left, the desktop is 3200 wide: -1920 + (3200 - 427) / 2 is about -534, so x
    // becomes 0, while y is (1080 - 238) / 2 = 421. A desktop of 400 x 200 has negative spare room
    // both ways and gives 0, 0.
    const Case cases[] = {
        {{0, 0, 1280, 1024}, {427, 238}, {426, 393}},   {{0, 0, 427, 238}, {427, 238}, {0, 0}},
        {{0, 0, 400, 200}, {427, 238}, {0, 0}},         // a desktop smaller than the window
        {{-1920, 0, 1280, 1080}, {427, 238}, {0, 421}}, // a monitor left of the primary one
        {{0, -600, 1024, 768}, {427, 238}, {298, 0}},   // and one above it
    };
    for (const Case& c : cases) {
        const POINT corner = backend::desktopCentre(c.desktop, c.window);
        EXPECT_EQ(corner.x, c.corner.x) << c.desktop.left << "," << c.desktop.top;
        EXPECT_EQ(corner.y, c.corner.y) << c.desktop.left << "," << c.desktop.top;
    }
}

TEST_F(FormTest, KnowsOnlyTheFormsItHasDescriptionsFor) {
    // An unknown form name throws from the constructor, whereas an unknown control name below
    // gives a null pointer.
    EXPECT_THROW(TForm("TOtherForm"), std::invalid_argument);
    TForm form("TMainForm");
    EXPECT_NE(form.FindListView("List"), nullptr);
    // Control names are matched with regard to case.
    EXPECT_EQ(form.FindListView("list"), nullptr);
    EXPECT_EQ(form.FindListView("Other"), nullptr);
}

} // namespace
} // namespace quillet::test
