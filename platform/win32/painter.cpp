/*
 * Draws rectangles, lines and UTF-8 text through GDI, either on a device context the caller
 * supplies or into a memory image. The constructor selects the font and the stock DC pen and brush
 * into the context, the drawing methods only recolour these, and the destructor puts the old
 * objects back. The painter must therefore be destroyed while its context still exists. paintImage
 * follows that order: it paints on a temporary bitmap in an inner scope, then copies the pixels
 * out and frees the GDI objects.
 */
#include "platform/win32/painter.h"

#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <vector>

namespace quillet {

namespace {

COLORREF gdiColour(Rgb colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

} // namespace

namespace backend {

// The lambda runs on the first call only, and later painters share its handle, so no caller may
// delete it. The stock font stands in when the metrics or the font can't be had.
HFONT GdiPainter::font() {
    static const HFONT made = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
            if (const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont)) return font;
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return made;
}

GdiPainter::GdiPainter(HDC dc)
    : dc_(dc), oldFont_(SelectObject(dc, font())),
      oldPen_(SelectObject(dc, GetStockObject(DC_PEN))),
      oldBrush_(SelectObject(dc, GetStockObject(DC_BRUSH))) {
    // Text leaves what lies behind its letters, so a fill made beforehand shows between them.
    SetBkMode(dc_, TRANSPARENT);
}

GdiPainter::~GdiPainter() {
    SelectClipRgn(dc_, nullptr);
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldFont_);
}

Rgb GdiPainter::systemColour(SystemColour colour) const {
    int index = COLOR_WINDOW;
    switch (colour) {
    case SystemColour::Window:
        index = COLOR_WINDOW;
        break;
    case SystemColour::WindowText:
        index = COLOR_WINDOWTEXT;
        break;
    case SystemColour::GrayText:
        index = COLOR_GRAYTEXT;
        break;
    case SystemColour::Highlight:
        index = COLOR_HIGHLIGHT;
        break;
    }
    // Read afresh on each call, so a change of the system's colours shows at the next painting.
    const COLORREF shade = GetSysColor(index);
    return {GetRValue(shade), GetGValue(shade), GetBValue(shade)};
}

int GdiPainter::textWidth(std::string_view text) const {
    const std::wstring wide = utf8ToWide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
}

int GdiPainter::textHeight() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
}

void GdiPainter::clip(const PixelRect& rect) {
    // Dropping the old region first makes the new rectangle replace it; IntersectClipRect alone
    // could only narrow it.
    SelectClipRgn(dc_, nullptr);
    IntersectClipRect(dc_, rect.left, rect.top, rect.right, rect.bottom);
}

void GdiPainter::clearClip() {
    SelectClipRgn(dc_, nullptr);
}

void GdiPainter::fillRect(const PixelRect& rect, Rgb colour) {
    // The stock brush takes its colour from the context, so there is no brush to create or delete.
    // The right and bottom edges stay out: {0, 0, 10, 5} fills columns 0 to 9 and rows 0 to 4.
    SetDCBrushColor(dc_, gdiColour(colour));
    const RECT area{rect.left, rect.top, rect.right, rect.bottom};
    FillRect(dc_, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void GdiPainter::frameRect(const PixelRect& rect, Rgb colour) {
    SetDCBrushColor(dc_, gdiColour(colour));
    const RECT area{rect.left, rect.top, rect.right, rect.bottom};
    FrameRect(dc_, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void GdiPainter::line(PixelPoint from, PixelPoint to, Rgb colour) {
    SetDCPenColor(dc_, gdiColour(colour));
    MoveToEx(dc_, from.x, from.y, nullptr);
    LineTo(dc_, to.x, to.y);
    // GDI leaves a line's last pixel out.
    SetPixelV(dc_, to.x, to.y, gdiColour(colour));
}

void GdiPainter::polyline(std::span<const PixelPoint> points, Rgb colour) {
    // back() below needs at least one point. With exactly one, Polyline draws nothing and
    // SetPixelV still leaves a dot.
    if (points.empty()) return;
    SetDCPenColor(dc_, gdiColour(colour));
    std::vector<POINT> gdiPoints;
    gdiPoints.reserve(points.size());
    for (const PixelPoint& point : points)
        gdiPoints.push_back({point.x, point.y});
    Polyline(dc_, gdiPoints.data(), static_cast<int>(gdiPoints.size()));
    SetPixelV(dc_, points.back().x, points.back().y, gdiColour(colour));
}

void GdiPainter::text(PixelPoint at, std::string_view text, Rgb colour) {
    const std::wstring wide = utf8ToWide(text);
    SetTextColor(dc_, gdiColour(colour));
    TextOutW(dc_, at.x, at.y, wide.c_str(), static_cast<int>(wide.size()));
}

} // namespace backend

PixelImage paintImage(int width, int height, const std::function<void(Painter&)>& paint) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) backend::throwLastError("CreateCompatibleDC");
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        DeleteDC(dc);
        backend::throwLastError("CreateDIBSection");
    }
    const HGDIOBJ before = SelectObject(dc, bitmap);
    {
        backend::GdiPainter painter(dc);
        painter.fillRect({0, 0, width, height}, painter.systemColour(SystemColour::Window));
        paint(painter);
    }
    // GDI may batch its drawing, so it has to finish before the bitmap's memory is read directly.
    GdiFlush();
    PixelImage image{width, height, {}};
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    // Rows of 32-bit pixels have no padding, so the whole picture is one run of width * height
    // values.
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    // The top byte carries no colour and GDI may leave anything in it; clearing it leaves
    // 0xRRGGBB.
    for (std::uint32_t& pixel : image.pixels)
        pixel &= 0xFFFFFFu;
    // A bitmap can't be deleted while selected into a context, so the former one goes back first.
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return image;
}

} // namespace quillet
