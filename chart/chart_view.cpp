/*
 * Draws table columns as lines or bars over a row or time axis, and turns pointer and key events
 * into changes of the view. The visible x range is low_ to high_; paint() derives the plot's
 * rectangle and the y range from it and records the points it drew, which hovering and clicking
 * then search. Events therefore work on the geometry of the last paint. What the view cannot do
 * alone, such as charting other columns, selecting a table row or copying, it hands back to the
 * caller in a ChartAction.
 */
#include "chart/chart_view.h"

#include "chart/chart_text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillet::chart {

namespace {

// Pixels between legend, plot, labels and window edges. paintBars() undoes the sums layout() makes
// with it, so the two must change together.
constexpr int kGap = 6;
/// Points this far apart, on average, are marked.
constexpr int kMarkSpacing = 6;
/// How far the pointer may move and still click.
constexpr int kClickSlop = 3;

} // namespace

ChartView::ChartView(std::vector<std::string> captions, std::vector<int> numberColumns,
                     std::vector<int> timeColumns, NumberText numberText)
    : captions_(std::move(captions)), numberColumns_(std::move(numberColumns)),
      timeColumns_(std::move(timeColumns)), numberText_(std::move(numberText)) {}

// Colours go by a series' position, not its column, and repeat after eight: series 8 is drawn like
// series 0. The index must not be negative.
Rgb ChartView::seriesColour(int series) {
    static constexpr std::array<Rgb, 8> kColours = {{{31, 119, 180},
                                                     {214, 39, 40},
                                                     {44, 160, 44},
                                                     {255, 127, 14},
                                                     {148, 103, 189},
                                                     {140, 86, 75},
                                                     {227, 119, 194},
                                                     {23, 190, 207}}};
    return kColours[static_cast<std::size_t>(series) % kColours.size()];
}

// Takes ownership of the new data. If the choice is unchanged, the cursor and a zoomed range
// survive the exchange; with another choice the x axis may mean something else, so both start
// afresh.
void ChartView::setData(std::unique_ptr<ChartData> data, const ChartChoice& choice) {
    const bool same = data_ != nullptr && choice == choice_;
    data_ = std::move(data);
    choice_ = choice;
    // Both hold point indexes into the data just replaced.
    painted_.clear();
    hover_.reset();
    if (!same) {
        cursor_.reset();
        home();
    } else if (showsAll_) {
        home();
    }
    // A kept cursor may lie past the end when the new data has fewer points.
    if (cursor_ && *cursor_ >= data_->pointCount()) cursor_.reset();
}

void ChartView::dataGrew(Extent<XValue> before) {
    (void)before;
    // A view of everything follows the growing data, while a range the user picked stays where it
    // is.
    if (showsAll_) home();
}

// Shows the whole x range and frees the y axis from a zoomed rectangle. It writes low_ and high_
// directly, because setRange() would clear showsAll_.
void ChartView::home() {
    showsAll_ = true;
    fixedY_.reset();
    const Extent<XValue> range = data_ ? data_->xRange() : Extent<XValue>{};
    // With no points, 0 to 1 keeps the span above zero for the divisions by it.
    if (range.empty()) {
        low_ = 0;
        high_ = 1;
        return;
    }
    low_ = static_cast<double>(range.low);
    high_ = static_cast<double>(range.high);
    // Room for the first and the last point inside the plot's edges.
    const double margin = std::max((high_ - low_) / 60, 0.5);
    low_ -= margin;
    high_ += margin;
}

void ChartView::setRange(double low, double high) {
    // Written this way round, the test also turns down a NaN at either end, and high_ stays above
    // low_. A refused range leaves showsAll_ as it was.
    if (!(high > low)) return;
    low_ = low;
    high_ = high;
    showsAll_ = false;
}

// captions_ is indexed by table column, so every column in choice_ must be a valid index into it.
// The first charted column gives the caption.
std::string ChartView::caption() const {
    if (choice_.series.empty()) return {};
    return captions_[static_cast<std::size_t>(choice_.series.front())];
}

std::string ChartView::summary() const {
    std::string text;
    if (data_ == nullptr) return text;
    for (int series = 0; series < data_->seriesCount(); ++series) {
        if (!text.empty()) text += '\n';
        text += summaryLine(*data_, series,
                            captions_[static_cast<std::size_t>(data_->seriesColumn(series))],
                            numberText_);
    }
    return text;
}

// Describes the cursor's point with one entry for each series, in the data's order. A missing
// value is written as "none" so that the series is still named; no cursor or an unreadable point
// gives an empty text.
std::string ChartView::cursorText() const {
    if (!cursor_ || data_ == nullptr) return {};
    PointValues values;
    if (!data_->read(*cursor_, values)) return {};
    std::string text = "Row " + numberText_(data_->tableRow(*cursor_) + 1LL);
    if (data_->timeAxis()) text += ", " + timeText(values.x);
    for (int series = 0; series < data_->seriesCount(); ++series) {
        text += ", " + captions_[static_cast<std::size_t>(data_->seriesColumn(series))] + " ";
        const auto& value = values.values[static_cast<std::size_t>(series)];
        text += value ? numberText_(*value) : std::string("none");
    }
    return text;
}

// Builds the condition from the x range now in view, so it follows every zoom and pan. A negative
// timeColumn stands for the row axis, which needs no caption.
std::string ChartView::rangeFilter() const {
    const std::string timeCaption =
        choice_.timeColumn >= 0 ? captions_[static_cast<std::size_t>(choice_.timeColumn)] : "";
    return rangeCondition(choice_.timeColumn >= 0, timeCaption, low_, high_);
}

std::optional<int> ChartView::cursorRow() const {
    if (!cursor_ || data_ == nullptr) return std::nullopt;
    return data_->tableRow(*cursor_);
}

// Moves the cursor without moving the view or reporting an action. A row that has no point in the
// chart leaves the old cursor in place.
void ChartView::setCursorRow(int row) {
    if (data_ == nullptr) return;
    if (const auto point = data_->pointOfRow(row)) cursor_ = *point;
}

// Maps x to pixels counted from the plot's left edge, so callers add or subtract plot_.left. The
// width is at least 1, which keeps divisions by it defined.
XView ChartView::xView() const {
    return XView{low_, high_, std::max(plot_.right - plot_.left, 1)};
}

// Pixels grow downwards, so y_.high falls on plot_.top and y_.low on plot_.bottom - 1, the last
// row inside. The span of y_ must not be zero; paint() and paintBars() see to that with their
// margins.
double ChartView::yPixel(double value) const {
    const double span = y_.high - y_.low;
    return plot_.bottom - 1 - (value - y_.low) / span * (plot_.bottom - plot_.top - 1);
}

// The inverse of yPixel() for whole pixel rows. layout() keeps the plot at least 10 pixels high,
// so the divisor is 9 or more.
double ChartView::yAt(int pixel) const {
    const double span = y_.high - y_.low;
    return y_.low + (plot_.bottom - 1 - pixel) * span / (plot_.bottom - plot_.top - 1);
}

// Searches the points recorded by the last paint. It finds nothing after setData() until the next
// paint, nor when the series were drawn as pixel columns, because those record no points.
std::optional<PixelPoint> ChartView::pointOnScreen(std::size_t point, int series) const {
    for (const Painted& painted : painted_)
        if (painted.point == point && painted.series == series) return painted.at;
    return std::nullopt;
}

// Places the legend and the plot for the current y_. It runs again whenever y_ changes, since
// wider tick labels push the plot's left edge to the right; the legend is rebuilt each time, so
// repeating it is harmless.
void ChartView::layout(Painter& painter, int width, int height) {
    textHeight_ = painter.textHeight();
    // The legend first, along the top: it decides nothing else's size.
    legend_.clear();
    int x = kGap;
    const int top = kGap / 2;
    // Each item is a square as high as the text, a gap of 4 and the label. The labels measured
    // here must match those drawn in paintLegend(), or the clickable rectangle no longer fits the
    // text.
    const auto item = [&](LegendItem::Kind kind, int column, const std::string& text) {
        const int itemWidth = textHeight_ + 4 + painter.textWidth(text);
        legend_.push_back({kind, column, {x, top, x + itemWidth, top + textHeight_}});
        x += itemWidth + 2 * kGap;
    };
    for (const int column : numberColumns_)
        item(LegendItem::Series, column, captions_[static_cast<std::size_t>(column)]);
    item(LegendItem::Axis, choice_.timeColumn,
         "x: " + (choice_.timeColumn < 0
                      ? std::string("Row")
                      : captions_[static_cast<std::size_t>(choice_.timeColumn)]));
    // Bars count rows over time, so the item is offered only on a time axis.
    if (choice_.timeColumn >= 0) item(LegendItem::Bars, -1, "Bars");
    item(LegendItem::Filter, -1, "Filter to this range");

    // The y axis's labels decide the left margin: the widest of the ticks now shown.
    int labelWidth = painter.textWidth(numberText_(-2147483648LL)) / 2;
    if (data_ != nullptr) {
        for (const Tick& tick : numberTicks(y_.low, y_.high, 10, numberText_))
            labelWidth = std::max(labelWidth, painter.textWidth(tick.text));
    }
    // The right and bottom edges are held 10 pixels beyond the left and top ones, so a tiny window
    // still gives a plot that can be divided by.
    plot_.left = kGap + labelWidth + kGap;
    plot_.top = top + textHeight_ + kGap + textHeight_ / 2;
    plot_.right = std::max(plot_.left + 10, width - 2 * kGap);
    plot_.bottom = std::max(plot_.top + 10, height - kGap - textHeight_ - kGap);
}

// Works in a fixed order: a first layout gives the plot's width, the width gives the pixel columns
// to scan for the y range, and that range gives the final layout. The overlay comes last so that
// the cursor and the hover box lie on top.
void ChartView::paint(Painter& painter, int width, int height) {
    layout(painter, width, height);
    // Both are set anew by paintSeries(); clearing them here keeps nearest() from using points of
    // an earlier view.
    painted_.clear();
    exact_ = false;
    paintLegend(painter);
    if (data_ == nullptr) return;

    // The y range: as fixed by a zoom to a rectangle, or what the visible points span.
    if (fixedY_) {
        y_ = *fixedY_;
    } else if (!(choice_.bars && data_->timeAxis())) {
        Extent<double> y;
        const XView view = xView();
        for (int series = 0; series < data_->seriesCount(); ++series)
            for (const Extent<std::int32_t>& span : envelope(*data_, series, view))
                if (!span.empty()) {
                    y.add(span.low);
                    y.add(span.high);
                }
        // With no value in view, 0 to 1 stands in and the margin makes it -0.5 to 1.5.
        if (y.empty()) y = {0, 1};
        // Values from 100 to 300 get a margin of 10, so the axis runs from 90 to 310. The least
        // margin of 0.5 gives a flat series a span of 1.
        const double margin = std::max((y.high - y.low) / 20, 0.5);
        y_ = {y.low - margin, y.high + margin};
    }
    if (choice_.bars && data_->timeAxis()) {
        paintBars(painter);
    } else {
        layout(painter, width, height); // the y labels now known
        paintAxes(painter);
        paintSeries(painter);
    }
    paintOverlay(painter);
}

void ChartView::paintLegend(Painter& painter) {
    const Rgb text = painter.systemColour(SystemColour::WindowText);
    for (const LegendItem& item : legend_) {
        const PixelRect box{item.rect.left, item.rect.top + 2, item.rect.left + textHeight_ - 4,
                            item.rect.top + textHeight_ - 2};
        std::string label;
        switch (item.kind) {
        case LegendItem::Series: {
            const auto found = std::find(choice_.series.begin(), choice_.series.end(), item.column);
            const bool shown = found != choice_.series.end();
            // The colour comes from the position in choice_.series, so it agrees with the drawn
            // line only while the data keeps its series in that same order. Columns not charted
            // get an empty frame.
            const int series = shown ? static_cast<int>(found - choice_.series.begin()) : 0;
            if (shown) painter.fillRect(box, seriesColour(series));
            painter.frameRect(box, text);
            label = captions_[static_cast<std::size_t>(item.column)];
            break;
        }
        case LegendItem::Axis:
            label = "x: " + (item.column < 0 ? std::string("Row")
                                             : captions_[static_cast<std::size_t>(item.column)]);
            painter.frameRect(box, text);
            painter.line({box.left + 2, (box.top + box.bottom) / 2},
                         {box.right - 3, (box.top + box.bottom) / 2}, text);
            break;
        case LegendItem::Bars:
            label = "Bars";
            if (choice_.bars) painter.fillRect(box, painter.systemColour(SystemColour::Highlight));
            painter.frameRect(box, text);
            break;
        case LegendItem::Filter:
            label = "Filter to this range";
            painter.frameRect(box, text);
            break;
        }
        painter.text({box.right + 4, item.rect.top}, label, text);
    }
}

void ChartView::paintAxes(Painter& painter) {
    const Rgb text = painter.systemColour(SystemColour::WindowText);
    const Rgb grid = painter.systemColour(SystemColour::GrayText);
    const int plotWidth = plot_.right - plot_.left;
    const int plotHeight = plot_.bottom - plot_.top;
    // Allows two text heights for each label: a plot 300 pixels high with text of 15 asks for 10
    // ticks, and a very low one still for 2.
    for (const Tick& tick :
         numberTicks(y_.low, y_.high, std::max(plotHeight / (textHeight_ * 2), 2), numberText_)) {
        const int y = static_cast<int>(std::lround(yPixel(tick.at)));
        painter.line({plot_.left, y}, {plot_.right - 1, y}, grid);
        painter.text({plot_.left - kGap - painter.textWidth(tick.text), y - textHeight_ / 2},
                     tick.text, text);
    }
    const XView view = xView();
    // Times need more room than numbers: 900 pixels ask for 6 time ticks or 10 number ticks.
    // Rounding the ends inwards keeps the whole seconds inside the view.
    const std::vector<Tick> ticks =
        data_->timeAxis()
            ? timeTicks(static_cast<std::int64_t>(std::ceil(low_)),
                        static_cast<std::int64_t>(std::floor(high_)), std::max(plotWidth / 150, 2))
            : numberTicks(low_, high_, std::max(plotWidth / 90, 2), numberText_);
    for (const Tick& tick : ticks) {
        const int x = plot_.left + static_cast<int>(std::floor(view.pixel(tick.at)));
        painter.line({x, plot_.top}, {x, plot_.bottom - 1}, grid);
        const int textWidth = painter.textWidth(tick.text);
        // A label is centred under its line, but held between the window's left edge and the
        // plot's right edge. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp requires.
        painter.text({std::clamp(x - textWidth / 2, 0, std::max(plot_.right - textWidth, 0)),
                      plot_.bottom + kGap / 2},
                     tick.text, text);
    }
    painter.frameRect(plot_, text);
}

// Draws in one of two ways. If pointsInView() returns ranges for a limit of one point per pixel,
// the points are read and joined by lines; otherwise each pixel column gets a bar from its lowest
// to its highest value. y_ and plot_ must be final before this runs.
void ChartView::paintSeries(Painter& painter) {
    const XView view = xView();
    painter.clip(plot_);
    const auto limit = static_cast<std::size_t>(view.width);
    const std::optional<std::vector<std::pair<std::size_t, std::size_t>>> ranges =
        pointsInView(*data_, view, limit);
    if (ranges) {
        // Fewer points than pixels: each point read from its row, lines through them.
        exact_ = true;
        // The rows are read once and kept, then walked once for each series.
        std::vector<std::pair<std::size_t, PointValues>> points;
        for (const auto& [first, last] : *ranges) {
            for (std::size_t at = first; at < last; ++at) {
                PointValues values;
                if (data_->read(at, values)) points.emplace_back(at, std::move(values));
            }
        }
        // The ranges may hold points outside the view, and these must not count towards the
        // spacing: 100 points over 600 pixels are 6 apart and marked, 101 are not.
        std::size_t inView = 0;
        for (const auto& point : points)
            if (point.second.x >= low_ && point.second.x <= high_) ++inView;
        const bool mark = inView > 0 && view.width / static_cast<double>(inView) >= kMarkSpacing;
        for (int series = 0; series < data_->seriesCount(); ++series) {
            const Rgb colour = seriesColour(series);
            std::vector<PixelPoint> line;
            // Draws the run gathered so far and starts a new one. It runs at each gap and once
            // more after the last point, or the final run would be lost.
            const auto flush = [&] {
                painter.polyline(line, colour);
                line.clear();
            };
            for (const auto& [at, values] : points) {
                const auto& value = values.values[static_cast<std::size_t>(series)];
                if (!value) {
                    flush(); // a row without a value leaves a gap
                    continue;
                }
                const PixelPoint pixel{plot_.left + static_cast<int>(std::floor(
                                                        view.pixel(static_cast<double>(values.x)))),
                                       static_cast<int>(std::lround(yPixel(*value)))};
                line.push_back(pixel);
                // Recorded for pointOnScreen() and nearest(), with the pixel exactly as drawn.
                painted_.push_back({at, series, pixel});
                if (mark)
                    painter.fillRect({pixel.x - 2, pixel.y - 2, pixel.x + 3, pixel.y + 3}, colour);
            }
            flush();
        }
    } else {
        for (int series = 0; series < data_->seriesCount(); ++series) {
            const Rgb colour = seriesColour(series);
            const std::vector<Extent<std::int32_t>> spans = envelope(*data_, series, view);
            for (std::size_t column = 0; column < spans.size(); ++column) {
                if (spans[column].empty()) continue;
                const int x = plot_.left + static_cast<int>(column);
                const int top = static_cast<int>(std::lround(yPixel(spans[column].high)));
                const int bottom = static_cast<int>(std::lround(yPixel(spans[column].low)));
                // The rectangle's right and bottom edges lie outside it, so the added 1 makes a
                // column with a single value one pixel high instead of empty.
                painter.fillRect({x, top, x + 1, bottom + 1}, colour);
            }
        }
    }
    painter.clearClip();
}

// Draws how many rows fall into each time interval, in the first series' colour. The y range
// depends on the counts, so it is set here, after counting, and the layout and axes follow.
void ChartView::paintBars(Painter& painter) {
    const XView view = xView();
    const auto low = static_cast<std::int64_t>(std::floor(low_));
    const auto high = static_cast<std::int64_t>(std::ceil(high_));
    // A plot 800 pixels wide passes 200 here, which would give each bar four pixels.
    const TimeStep step = roundTimeStep(low, high, std::max(view.width / 4, 1));
    const std::vector<XValue> bounds = stepBounds(low, high, step);
    const std::vector<std::int64_t> counts = countPerInterval(*data_, bounds);
    // Starting from 1 keeps the y range above zero when all intervals are empty: it is then 0 to
    // 1.05. A highest count of 200 gives 210, leaving room above the bar.
    std::int64_t most = 1;
    for (const std::int64_t count : counts)
        most = std::max(most, count);
    y_ = {0, static_cast<double>(most) * 1.05};
    // Adds back the margins layout() takes off, which recovers the window's size from the plot's
    // edges.
    layout(painter, plot_.right + 2 * kGap, plot_.bottom + kGap + textHeight_ + kGap);
    paintAxes(painter);
    painter.clip(plot_);
    const Rgb colour = seriesColour(0);
    for (std::size_t at = 0; at < counts.size(); ++at) {
        if (counts[at] == 0) continue;
        const int left =
            plot_.left + static_cast<int>(std::floor(view.pixel(static_cast<double>(bounds[at]))));
        // An interval ends where the next begins, so bounds must hold one entry more than counts.
        const int right =
            plot_.left +
            static_cast<int>(std::floor(view.pixel(static_cast<double>(bounds[at + 1]))));
        const int top = static_cast<int>(std::lround(yPixel(static_cast<double>(counts[at]))));
        // Leaves a pixel between neighbours but draws at least one: edges at 10 and 14 fill pixels
        // 10 to 12, edges both at 10 fill pixel 10.
        painter.fillRect({left, top, std::max(right - 1, left + 1), plot_.bottom}, colour);
    }
    painter.clearClip();
}

void ChartView::paintOverlay(Painter& painter) {
    const Rgb text = painter.systemColour(SystemColour::WindowText);
    const Rgb highlight = painter.systemColour(SystemColour::Highlight);
    painter.clip(plot_);
    // The cursor marks values of single rows, which have no place on the bars' axis of counts.
    if (cursor_ && !(choice_.bars && data_->timeAxis())) {
        PointValues values;
        if (data_->read(*cursor_, values)) {
            const int x =
                plot_.left +
                static_cast<int>(std::floor(xView().pixel(static_cast<double>(values.x))));
            painter.line({x, plot_.top}, {x, plot_.bottom - 1}, highlight);
            for (int series = 0; series < data_->seriesCount(); ++series) {
                const auto& value = values.values[static_cast<std::size_t>(series)];
                if (!value) continue;
                const int y = static_cast<int>(std::lround(yPixel(*value)));
                painter.frameRect({x - 4, y - 4, x + 5, y + 5}, highlight);
            }
        }
    }
    // The rectangle appears only once the pointer has left the click's tolerance, so a plain right
    // click does not flash one.
    if (drag_ == Drag::Zoom && dragMoved_) {
        painter.frameRect({std::min(dragFrom_.x, dragTo_.x), std::min(dragFrom_.y, dragTo_.y),
                           std::max(dragFrom_.x, dragTo_.x) + 1,
                           std::max(dragFrom_.y, dragTo_.y) + 1},
                          highlight);
    }
    painter.clearClip();
    // Drawn after the clip is lifted, so the box may reach over the plot's edge, and hidden during
    // a drag.
    if (hover_ && !hoverText_.empty() && drag_ == Drag::None) {
        const int width = painter.textWidth(hoverText_) + 8;
        int left = hoverAt_.x + 12;
        // Near the right edge the box changes to the pointer's left side.
        if (left + width > plot_.right) left = hoverAt_.x - 12 - width;
        const int top = std::max(hoverAt_.y - textHeight_ - 12, plot_.top);
        const PixelRect box{left, top, left + width, top + textHeight_ + 4};
        painter.fillRect(box, painter.systemColour(SystemColour::Window));
        painter.frameRect(box, text);
        painter.text({left + 4, top + 2}, hoverText_, text);
    }
}

// Finds the point and series for a pointer position inside the plot. After an exact paint it
// compares the recorded points; otherwise it asks the data for the extremes within the pointer's
// pixel column.
std::optional<std::pair<std::size_t, int>> ChartView::nearest(PixelPoint at) const {
    if (data_ == nullptr || !plot_.contains(at)) return std::nullopt;
    if (exact_) {
        std::optional<std::pair<std::size_t, int>> best;
        long long bestDistance = 0;
        for (const Painted& painted : painted_) {
            const long long dx = painted.at.x - at.x;
            const long long dy = painted.at.y - at.y;
            // Along x first: the row under the pointer, then the series nearest it.
            const long long distance = dx * dx * 16 + dy * dy;
            if (!best || distance < bestDistance) {
                best = {painted.point, painted.series};
                bestDistance = distance;
            }
        }
        return best;
    }
    // Many points to a pixel column: the extreme of the column nearest the pointer, found
    // through the blocks, so that a spike can be pointed at.
    const XView view = xView();
    const int column = at.x - plot_.left;
    const XView narrow{view.xAt(column), view.xAt(column + 1) - 1e-9, 1};
    // The limit is the whole point count, so a crowded column is not turned down for holding too
    // many.
    const auto ranges = pointsInView(*data_, narrow, data_->pointCount());
    if (!ranges || ranges->empty()) return std::nullopt;
    std::optional<std::pair<std::size_t, int>> best;
    double bestDistance = 0;
    PointValues values;
    for (int series = 0; series < data_->seriesCount(); ++series) {
        for (const auto& [first, last] : *ranges) {
            for (const bool largest : {true, false}) {
                const auto point = extremePoint(*data_, series, first, last, largest);
                if (!point || !data_->read(*point, values)) continue;
                // Only the height is compared, as all candidates share the column. The value is
                // dereferenced unchecked, so extremePoint() must give only points at which this
                // series has one.
                const double distance =
                    std::abs(yPixel(*values.values[static_cast<std::size_t>(series)]) - at.y);
                if (!best || distance < bestDistance) {
                    best = {*point, series};
                    bestDistance = distance;
                }
            }
        }
    }
    return best;
}

// Scales the range around x so that x keeps its place on the screen. With a view from 0 to 100, x
// 25 and factor 0.5, the share is 0.25 and the new range 12.5 to 62.5.
void ChartView::zoomAt(double x, double factor) {
    const double span = high_ - low_;
    const Extent<XValue> range = data_ ? data_->xRange() : Extent<XValue>{};
    const double full = range.empty() ? 1 : static_cast<double>(range.high - range.low) * 1.01 + 1;
    // The span stays between 2 and slightly more than the data's whole width; the inner max keeps
    // the bounds in order for a chart of one point.
    const double newSpan = std::clamp(span * factor, 2.0, std::max(full, 2.0));
    const double share = (x - low_) / span;
    setRange(x - share * newSpan, x - share * newSpan + newSpan);
}

// Centres the view on the point if it lies outside, keeping the zoom. A point already in view
// moves nothing. data_ must be set.
void ChartView::showPoint(std::size_t point) {
    PointValues values;
    if (!data_->read(point, values)) return;
    const auto x = static_cast<double>(values.x);
    if (x < low_ || x > high_) {
        const double span = high_ - low_;
        setRange(x - span / 2, x + span / 2);
    }
}

// The shared end of the cursor keys: sets the cursor, brings it into view and reports the row to
// select. Without a point it returns an empty action, so a key at the end of the data changes
// nothing.
ChartAction ChartView::moveCursor(std::optional<std::size_t> point) {
    ChartAction action;
    if (!point) return action;
    cursor_ = point;
    showPoint(*point);
    action.repaint = true;
    action.selectRow = data_->tableRow(*point);
    action.accessibleChanged = true;
    return action;
}

// Changes of columns or axis are made on a copy and returned as rechart; choice_ takes them over
// only when setData() brings the matching data.
ChartAction ChartView::clickLegend(const LegendItem& item) {
    ChartAction action;
    ChartChoice choice = choice_;
    switch (item.kind) {
    case LegendItem::Series: {
        const auto found = std::find(choice.series.begin(), choice.series.end(), item.column);
        if (found != choice.series.end()) {
            if (choice.series.size() == 1) return action; // a chart shows at least one column
            choice.series.erase(found);
        } else {
            choice.series.push_back(item.column);
            // In the columns' order, the first charted naming the window.
            std::sort(choice.series.begin(), choice.series.end());
        }
        break;
    }
    case LegendItem::Axis: {
        // Round the axes: the row number, then each date-and-time column.
        const auto found = std::find(timeColumns_.begin(), timeColumns_.end(), choice.timeColumn);
        // With time columns 2 and 5 the clicks go from the row number to 2, to 5 and back to the
        // row number. Without time columns the choice stays the same, and the check below returns
        // without a rechart.
        if (choice.timeColumn < 0)
            choice.timeColumn = timeColumns_.empty() ? -1 : timeColumns_.front();
        else if (found == timeColumns_.end() || found + 1 == timeColumns_.end())
            choice.timeColumn = -1;
        else
            choice.timeColumn = *(found + 1);
        // Bars need a time axis, so they end with it.
        if (choice.timeColumn < 0) choice.bars = false;
        if (choice.timeColumn == choice_.timeColumn) return action;
        break;
    }
    case LegendItem::Bars:
        // The data at hand serves both ways of drawing, so this is switched on the spot and needs
        // only a repaint.
        choice_.bars = !choice_.bars;
        action.repaint = true;
        return action;
    case LegendItem::Filter:
        action.filter = rangeFilter();
        return action;
    }
    action.rechart = choice;
    return action;
}

// A drag runs from Press through Move to Release, and its state lives in the drag fields between
// calls. Whether it was a click is decided at Release by dragMoved_.
ChartAction ChartView::pointer(const PointerEvent& event) {
    ChartAction action;
    if (data_ == nullptr) return action;
    const XView view = xView();
    switch (event.kind) {
    case PointerEvent::Wheel:
        if (!plot_.contains(event.at) || event.notches == 0) return action;
        // Each notch forward shows 80 per cent of the span, each notch back 125 per cent, around
        // the x under the pointer.
        zoomAt(view.xAt(event.at.x - plot_.left), std::pow(0.8, event.notches));
        action.repaint = true;
        return action;
    case PointerEvent::Press:
        for (const LegendItem& item : legend_)
            if (item.rect.contains(event.at) && event.button == PointerEvent::Left)
                return clickLegend(item);
        if (!plot_.contains(event.at)) return action;
        drag_ = (event.button == PointerEvent::Right || event.shift) ? Drag::Zoom : Drag::Pan;
        dragFrom_ = dragTo_ = event.at;
        // A pan is reckoned from the range at the press, not from the last move, so rounding does
        // not add up.
        dragLow_ = low_;
        dragHigh_ = high_;
        dragMoved_ = false;
        hover_.reset();
        action.repaint = true;
        return action;
    case PointerEvent::Move:
        if (drag_ != Drag::None) {
            // The corner is held inside the plot, so a zoom rectangle can be pulled past the edge
            // without leaving it.
            dragTo_ = {std::clamp(event.at.x, plot_.left, plot_.right - 1),
                       std::clamp(event.at.y, plot_.top, plot_.bottom - 1)};
            // Once set it stays set: a drag that returns to its start is still no click. Moving 3
            // pixels counts as a click, 4 as a drag.
            dragMoved_ = dragMoved_ || std::abs(event.at.x - dragFrom_.x) > kClickSlop ||
                         std::abs(event.at.y - dragFrom_.y) > kClickSlop;
            if (drag_ == Drag::Pan && dragMoved_) {
                // Moving 50 pixels right in a plot of 500 that shows 0 to 1000 shifts by 100,
                // giving -100 to 900, so the chart follows the pointer.
                const double shift =
                    (event.at.x - dragFrom_.x) * (dragHigh_ - dragLow_) / view.width;
                setRange(dragLow_ - shift, dragHigh_ - shift);
            }
            action.repaint = dragMoved_;
            return action;
        }
        hover_ = nearest(event.at);
        hoverAt_ = event.at;
        hoverText_.clear();
        if (hover_) {
            PointValues values;
            if (data_->read(hover_->first, values)) {
                const auto& value = values.values[static_cast<std::size_t>(hover_->second)];
                hoverText_ = "Row " + numberText_(data_->tableRow(hover_->first) + 1LL);
                if (data_->timeAxis()) hoverText_ += ", " + timeText(values.x);
                hoverText_ +=
                    ", " +
                    captions_[static_cast<std::size_t>(data_->seriesColumn(hover_->second))] + " " +
                    (value ? numberText_(*value) : std::string("none"));
            }
        }
        action.repaint = true;
        return action;
    case PointerEvent::Release: {
        const Drag drag = drag_;
        // Ended before the early returns below, so no path out of a release leaves a drag running.
        drag_ = Drag::None;
        if (drag == Drag::None) return action;
        action.repaint = true;
        if (!dragMoved_) {
            if (drag == Drag::Pan) {
                // A click: the row nearest the pointer, in the table too.
                const auto point = nearest(event.at);
                if (point) {
                    cursor_ = point->first;
                    action.selectRow = data_->tableRow(point->first);
                    action.accessibleChanged = true;
                }
            }
            return action;
        }
        if (drag == Drag::Zoom) {
            const int left = std::min(dragFrom_.x, dragTo_.x) - plot_.left;
            // One more pixel, so that the last column touched belongs to the new range.
            const int right = std::max(dragFrom_.x, dragTo_.x) - plot_.left + 1;
            const double top = yAt(std::min(dragFrom_.y, dragTo_.y));
            const double bottom = yAt(std::max(dragFrom_.y, dragTo_.y));
            setRange(view.xAt(left), view.xAt(right));
            // A level drag gives equal values and zooms along x only, leaving the y axis as it
            // was. A fixed y range lasts through later pans and zooms until home().
            if (top > bottom) fixedY_ = Extent<double>{bottom, top};
        }
        return action;
    }
    // Only the hover ends here; a drag goes on until its release.
    case PointerEvent::Leave:
        if (hover_) action.repaint = true;
        hover_.reset();
        return action;
    }
    return action;
}

ChartAction ChartView::key(PaintedKey key, bool control, bool shift) {
    ChartAction action;
    // Comes before the check for data, so the window can be closed while there is none.
    if (key == PaintedKey::Escape) {
        action.close = true;
        return action;
    }
    if (data_ == nullptr || data_->seriesCount() == 0) return action;
    const XView view = xView();
    switch (key) {
    case PaintedKey::Home:
        home();
        action.repaint = true;
        return action;
    case PaintedKey::Plus:
    case PaintedKey::Minus: {
        double centre = (low_ + high_) / 2;
        // Zooms around the cursor if it is in view, otherwise around the middle.
        PointValues values;
        if (cursor_ && data_->read(*cursor_, values) && values.x >= low_ && values.x <= high_)
            centre = static_cast<double>(values.x);
        zoomAt(centre, key == PaintedKey::Plus ? 0.5 : 2.0);
        action.repaint = true;
        return action;
    }
    case PaintedKey::Left:
    case PaintedKey::Right: {
        const int step = key == PaintedKey::Right ? 1 : -1;
        if (control) {
            // By a screen: the view moves on by its width, the cursor to its first point.
            const double span = high_ - low_;
            setRange(low_ + step * span, high_ + step * span);
            const auto ranges = pointsInView(*data_, xView(), data_->pointCount());
            std::optional<std::size_t> point;
            if (ranges && !ranges->empty()) {
                PointValues values;
                for (const auto& [first, last] : *ranges) {
                    // The ranges may begin before the view, hence the test against low_. The point
                    // must also have a value in the first series, the one the cursor keys follow.
                    for (std::size_t at = first; at < last && !point; ++at)
                        if (data_->read(at, values) && values.x >= low_ && values.values[0])
                            point = at;
                    if (point) break;
                }
            }
            ChartAction moved = moveCursor(point);
            // The view has moved even when no point was found, and moveCursor() would then ask for
            // no repaint.
            moved.repaint = true;
            return moved;
        }
        if (!cursor_) {
            // The first point in view, or the first of all.
            const auto ranges = pointsInView(*data_, view, data_->pointCount());
            const std::size_t from = ranges && !ranges->empty() ? ranges->front().first : 0;
            return moveCursor(nextValuePoint(*data_, 0, from, 1));
        }
        // The point index is unsigned, so a step back from 0 would wrap round to a huge number.
        // From any later point, adding -1 gives the one before.
        if (step < 0 && *cursor_ == 0) return action;
        return moveCursor(nextValuePoint(*data_, 0, *cursor_ + step, step));
    }
    case PaintedKey::C:
        if (control) action.copy = summary();
        return action;
    case PaintedKey::L:
        if (control && !shift) action.filter = rangeFilter();
        return action;
    default:
        return action;
    }
}

} // namespace quillet::chart
