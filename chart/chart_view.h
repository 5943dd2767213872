#pragma once

#include "chart/chart_data.h"
#include "chart/ticks.h"
#include "platform/painted_window.h"
#include "platform/painter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet::chart {

/// What a chart shows: its series (number columns), its x axis (-1 the row number, else a
/// date-and-time column) and whether it counts rows per interval instead.
struct ChartChoice {
    std::vector<int> series;
    int timeColumn = -1;
    bool bars = false;
    friend bool operator==(const ChartChoice&, const ChartChoice&) = default;
};

/// What the window must do after the user's input.
struct ChartAction {
    bool repaint = false;
    /// Select this table row in the table and scroll to it.
    std::optional<int> selectRow;
    /// Build the chart anew for this choice.
    std::optional<ChartChoice> rechart;
    /// Filter the table with this condition.
    std::optional<std::string> filter;
    /// Copy the chart with this text.
    std::optional<std::string> copy;
    bool close = false;
    /// What the screen reader should tell now changed.
    bool accessibleChanged = false;
};

/// A chart as the user works with it, written once for every window system: the layout of
/// axes, legend and plot, the zoom and pan, the hover, the keyboard cursor, and its painting.
class ChartView {
public:
    /// Captions by table column, for the legend and the texts.
    ChartView(std::vector<std::string> captions, std::vector<int> numberColumns,
              std::vector<int> timeColumns, NumberText numberText);

    /// Shows `data`, built for `choice`: everything, unless the choice is the one shown, whose
    /// zoom stays.
    void setData(std::unique_ptr<ChartData> data, const ChartChoice& choice);
    /// The data gained points: a view that showed everything shows everything again.
    void dataGrew(Extent<XValue> before);
    [[nodiscard]] ChartData* data() const { return data_.get(); }
    [[nodiscard]] const ChartChoice& choice() const { return choice_; }

    /// The caption of the first column charted.
    [[nodiscard]] std::string caption() const;
    /// One summary line per series.
    [[nodiscard]] std::string summary() const;
    /// The cursor's row, x and values, or empty without a cursor.
    [[nodiscard]] std::string cursorText() const;
    /// The condition that keeps the rows of the visible x range.
    [[nodiscard]] std::string rangeFilter() const;

    /// The visible x range.
    [[nodiscard]] double low() const { return low_; }
    [[nodiscard]] double high() const { return high_; }
    void setRange(double low, double high);
    /// The table row of the keyboard cursor, if any.
    [[nodiscard]] std::optional<int> cursorRow() const;
    /// Puts the cursor on the point of table row `row`, where it is one.
    void setCursorRow(int row);

    void paint(Painter& painter, int width, int height);
    ChartAction pointer(const PointerEvent& event);
    ChartAction key(PaintedKey key, bool control, bool shift);

    /// Where the plot was last painted, and the legend's items.
    [[nodiscard]] const PixelRect& plot() const { return plot_; }
    /// The pixel column and line where point `point` of `series` was last painted, when shown.
    [[nodiscard]] std::optional<PixelPoint> pointOnScreen(std::size_t point, int series) const;

    /// The colour of the n-th series.
    [[nodiscard]] static Rgb seriesColour(int series);

private:
    struct LegendItem {
        enum Kind { Series, Axis, Bars, Filter } kind;
        int column;
        PixelRect rect;
    };
    [[nodiscard]] XView xView() const;
    [[nodiscard]] double yPixel(double value) const;
    [[nodiscard]] double yAt(int pixel) const;
    void home();
    void zoomAt(double x, double factor);
    void showPoint(std::size_t point);
    ChartAction moveCursor(std::optional<std::size_t> point);
    /// The point nearest the pointer at `at`, and its series.
    [[nodiscard]] std::optional<std::pair<std::size_t, int>> nearest(PixelPoint at) const;
    void layout(Painter& painter, int width, int height);
    void paintLegend(Painter& painter);
    void paintAxes(Painter& painter);
    void paintSeries(Painter& painter);
    void paintBars(Painter& painter);
    void paintOverlay(Painter& painter);
    ChartAction clickLegend(const LegendItem& item);

    std::vector<std::string> captions_;
    std::vector<int> numberColumns_;
    std::vector<int> timeColumns_;
    NumberText numberText_;
    std::unique_ptr<ChartData> data_;
    ChartChoice choice_;

    double low_ = 0, high_ = 1;
    bool showsAll_ = true;
    std::optional<Extent<double>> fixedY_;
    Extent<double> y_{0, 1};

    PixelRect plot_{60, 30, 700, 400};
    int textHeight_ = 16;
    std::vector<LegendItem> legend_;

    /// The points painted one by one at the last paint: point, series, where.
    struct Painted {
        std::size_t point;
        int series;
        PixelPoint at;
    };
    std::vector<Painted> painted_;
    bool exact_ = false;

    std::optional<std::size_t> cursor_;
    std::optional<std::pair<std::size_t, int>> hover_;
    PixelPoint hoverAt_;
    std::string hoverText_;

    enum class Drag { None, Pan, Zoom } drag_ = Drag::None;
    PixelPoint dragFrom_, dragTo_;
    double dragLow_ = 0, dragHigh_ = 0;
    bool dragMoved_ = false;
};

} // namespace quillet::chart
