#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace quillet {

/// A colour as red, green and blue.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

/// The colours the user chose for the system's windows.
enum class SystemColour {
    Window,     ///< a window's background
    WindowText, ///< text on it
    GrayText,   ///< greyed text, and the lines of a grid
    Highlight,  ///< what is selected
};

/// A pixel: x to the right, y down, from the top left.
struct PixelPoint {
    int x = 0;
    int y = 0;
};

/// Pixels from left and top up to, not including, right and bottom.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] bool contains(PixelPoint point) const {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
};

/// Draws on a window or an image, one pixel wide and without smoothing, so that what one window
/// system draws the other draws pixel for pixel. Texts are UTF-8 in the system's font.
class Painter {
public:
    virtual ~Painter() = default;

    [[nodiscard]] virtual Rgb systemColour(SystemColour colour) const = 0;
    [[nodiscard]] virtual int textWidth(std::string_view text) const = 0;
    /// The height of a line of text.
    [[nodiscard]] virtual int textHeight() const = 0;

    /// Draws only inside `rect` until the next clip or clearClip.
    virtual void clip(const PixelRect& rect) = 0;
    virtual void clearClip() = 0;

    virtual void fillRect(const PixelRect& rect, Rgb colour) = 0;
    /// The outline of `rect`, its pixels inside the rectangle.
    virtual void frameRect(const PixelRect& rect, Rgb colour) = 0;
    /// A line from `from` to `to`, both ends drawn.
    virtual void line(PixelPoint from, PixelPoint to, Rgb colour) = 0;
    /// Lines through `points` in order, every point drawn.
    virtual void polyline(std::span<const PixelPoint> points, Rgb colour) = 0;
    /// `text` with its top left at `at`.
    virtual void text(PixelPoint at, std::string_view text, Rgb colour) = 0;
};

/// An image's pixels, rows top first, each pixel 0xRRGGBB.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    [[nodiscard]] Rgb at(int x, int y) const {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
        return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                static_cast<std::uint8_t>(pixel)};
    }
};

/// Paints with the window system's painter into an image of `width` by `height` pixels, its
/// background the window colour: what a window shows of the same painting.
[[nodiscard]] PixelImage paintImage(int width, int height,
                                    const std::function<void(Painter&)>& paint);

} // namespace quillet
