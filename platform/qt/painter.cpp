/*
 * Draws the program's simple shapes and text with a QPainter, on a widget or into an image.
 * Rectangles are half-open: right and bottom lie just outside. Drawing calls set the pen they
 * need, so none relies on the colour of the one before. paintImage runs the same drawing code off
 * screen and hands back plain pixels.
 */
#include "platform/qt/painter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QPolygon>

namespace quillet {

namespace {

QColor qtColour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

namespace backend {

QtPainter::QtPainter(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

Rgb QtPainter::systemColour(SystemColour colour) const {
    const QPalette palette = QApplication::palette();
    QColor shade;
    switch (colour) {
    case SystemColour::Window:
        // Base and Text are the palette's pair for lists and entry fields, so the two stay
        // readable together in light and dark themes.
        shade = palette.color(QPalette::Base);
        break;
    case SystemColour::WindowText:
        shade = palette.color(QPalette::Text);
        break;
    case SystemColour::GrayText:
        shade = palette.color(QPalette::Disabled, QPalette::Text);
        break;
    case SystemColour::Highlight:
        shade = palette.color(QPalette::Highlight);
        break;
    }
    return {static_cast<std::uint8_t>(shade.red()), static_cast<std::uint8_t>(shade.green()),
            static_cast<std::uint8_t>(shade.blue())};
}

int QtPainter::textWidth(std::string_view text) const {
    // Measured in the painter's current font, the same one text() draws with.
    return painter_.fontMetrics().horizontalAdvance(fromUtf8(text));
}

int QtPainter::textHeight() const {
    return painter_.fontMetrics().height();
}

void QtPainter::clip(const PixelRect& rect) {
    // Replaces the clip set before; the two are not intersected.
    painter_.setClipRect(
        QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void QtPainter::clearClip() {
    painter_.setClipping(false);
}

void QtPainter::fillRect(const PixelRect& rect, Rgb colour) {
    painter_.fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                      qtColour(colour));
}

void QtPainter::frameRect(const PixelRect& rect, Rgb colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    pen(colour);
    painter_.setBrush(Qt::NoBrush);
    // Qt's outline reaches one pixel beyond the width it is given. From left 10 to right 20 it
    // gets 9 and covers pixels 10 to 19, inside the half-open rectangle.
    painter_.drawRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
}

void QtPainter::line(PixelPoint from, PixelPoint to, Rgb colour) {
    pen(colour);
    painter_.drawLine(from.x, from.y, to.x, to.y);
    // Makes sure of the end pixel, however the line's cap is drawn. The colour is opaque, so
    // painting it twice doesn't show.
    painter_.drawPoint(to.x, to.y);
}

void QtPainter::polyline(std::span<const PixelPoint> points, Rgb colour) {
    if (points.empty()) return;
    pen(colour);
    QPolygon polygon(static_cast<int>(points.size()));
    for (std::size_t at = 0; at < points.size(); ++at)
        polygon.setPoint(static_cast<int>(at), points[at].x, points[at].y);
    painter_.drawPolyline(polygon);
    // Also makes a single point visible, which has no segment to draw.
    painter_.drawPoint(points.back().x, points.back().y);
}

void QtPainter::text(PixelPoint at, std::string_view text, Rgb colour) {
    pen(colour);
    const QFontMetrics metrics = painter_.fontMetrics();
    // Qt places text by its baseline, while `at` is the top left corner: with y 100 and an ascent
    // of 12, the baseline is 112.
    painter_.drawText(at.x, at.y + metrics.ascent(), fromUtf8(text));
}

void QtPainter::pen(Rgb colour) {
    QPen pen(qtColour(colour));
    pen.setWidth(1);
    // A cosmetic pen stays one pixel wide even if the painter is scaled.
    pen.setCosmetic(true);
    painter_.setPen(pen);
}

} // namespace backend

PixelImage paintImage(int width, int height, const std::function<void(Painter&)>& paint) {
    QImage image(width, height, QImage::Format_RGB32);
    {
        QPainter qtPainter(&image);
        // An image has no widget to take a font from, so the application's is set.
        qtPainter.setFont(QApplication::font());
        backend::QtPainter painter(qtPainter);
        image.fill(qtColour(painter.systemColour(SystemColour::Window)));
        paint(painter);
    }
    PixelImage result{width, height, {}};
    result.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            result.pixels[static_cast<std::size_t>(y) * width + x] = line[x] & 0xFFFFFFu;
    }
    return result;
}

} // namespace quillet
