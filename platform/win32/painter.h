#pragma once

#include "platform/painter.h"
#include "platform/win32/windows_api.h"

namespace quillet::backend {

/// The painter on GDI, over a device context the caller owns (a window's back buffer or an
/// image), in the system's message font.
class GdiPainter final : public Painter {
public:
    explicit GdiPainter(HDC dc);
    ~GdiPainter() override;
    GdiPainter(const GdiPainter&) = delete;
    GdiPainter& operator=(const GdiPainter&) = delete;

    [[nodiscard]] Rgb systemColour(SystemColour colour) const override;
    [[nodiscard]] int textWidth(std::string_view text) const override;
    [[nodiscard]] int textHeight() const override;
    void clip(const PixelRect& rect) override;
    void clearClip() override;
    void fillRect(const PixelRect& rect, Rgb colour) override;
    void frameRect(const PixelRect& rect, Rgb colour) override;
    void line(PixelPoint from, PixelPoint to, Rgb colour) override;
    void polyline(std::span<const PixelPoint> points, Rgb colour) override;
    void text(PixelPoint at, std::string_view text, Rgb colour) override;

    /// The font the painter writes in, made once for the program.
    [[nodiscard]] static HFONT font();

private:
    HDC dc_;
    HGDIOBJ oldFont_;
    HGDIOBJ oldPen_;
    HGDIOBJ oldBrush_;
};

} // namespace quillet::backend
