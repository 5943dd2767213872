/*
 * Declares the Qt form of the drawing interface, a thin wrapper that lives no longer than the
 * QPainter it draws with.
 */
#pragma once

#include "platform/painter.h"

#include <QPainter>

namespace quillet::backend {

/// The painter on Qt: a QPainter without smoothing, its pen one pixel wide.
class QtPainter final : public Painter {
public:
    explicit QtPainter(QPainter& painter);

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

private:
    // Called before outlines, lines and text; fillRect passes its colour directly and leaves the
    // pen alone.
    void pen(Rgb colour);
    // Borrowed: the caller creates it, sets its font and keeps it alive.
    QPainter& painter_;
};

} // namespace quillet::backend
