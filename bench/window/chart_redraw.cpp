// The chart window's redraw on a large table, timed in the window's own process around the
// paint: the whole chart, zoomed in step by step down to fewer rows than pixels, panned and
// resized. The table is made in memory: a slow wave with noise, a spike now and then, and gaps.
//
// Usage: quillet-chart-redraw [ROWS] (default 36000000); on a display, or
// QT_QPA_PLATFORM=offscreen.

#include "chart/chart_view.h"
#include "platform/application.h"
#include "platform/painted_window.h"
#include "platform/qt/painted_window.h"

#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3. No values give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    using namespace quillet;
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 36'000'000LL;
    int qtArgc = 1;
    TApplication application;
    application.Initialize(qtArgc, argv);

    const auto filling = Clock::now();
    LogTable table;
    table.addDefinitionColumns({"Reading (n05)"});
    // A fixed seed makes every run fill the table with the same values.
    std::uint32_t noise = 12345;
    for (long long row = 0; row < rows; ++row) {
        table.startRow();
        // Wraps modulo 2^32 by unsigned arithmetic. It steps before the gap test, so gap rows use
        // up a number too.
        noise = noise * 1664525u + 1013904223u;
        // The row is already started, so it counts as a row but holds no field: rows 999, 1999 and
        // so on.
        if (row % 1000 == 999) continue; // a gap
        // The wave spans -1000 to 1000 and repeats about every 18.8 million rows. The top byte of
        // the noise adds 0 to 255, as the low bits of such a generator repeat quickly.
        auto value = static_cast<std::int32_t>(1000 * std::sin(static_cast<double>(row) / 3e6) +
                                               static_cast<int>(noise >> 24));
        // Rows 12,345, 7,012,348 and so on, six in the default table, rise far above the wave's
        // highest value of about 1255.
        if (row % 7'000'003 == 12'345) value = 5000; // a spike
        const auto bits = static_cast<std::uint32_t>(value);
        // Low byte first: 5000 is 0x1388 and is stored as 88 13 00 00.
        const std::uint8_t field[4] = {
            static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
        table.addField(0x05, field);
    }
    const auto building = Clock::now();
    auto data = std::make_unique<chart::ChartData>(table, std::vector<int>{1}, -1);
    (void)data->add({table.rowCount(), {}});
    const auto built = Clock::now();
    std::printf("rows=%lld fill_seconds=%.2f chart_seconds=%.2f chart_bytes=%zu "
                "bytes_per_row=%.3f\n",
                rows, milliseconds(building - filling) / 1000,
                milliseconds(built - building) / 1000, data->bytes(),
                static_cast<double>(data->bytes()) / static_cast<double>(rows));

    chart::ChartView view({"#", "Reading (n05)"}, {1}, {},
                          [&](long long number) { return application.NumberText(number); });
    // The view takes over the data here, so its size had to be printed before this.
    view.setData(std::move(data), chart::ChartChoice{{1}, -1, false});

    TPaintedWindow window("Chart");
    std::vector<double> paints;
    // Times the chart's drawing alone; the repaint time taken in the loop below also holds the
    // window's share.
    window.OnPaint = [&](Painter& painter, int width, int height) {
        const auto start = Clock::now();
        view.paint(painter, width, height);
        paints.push_back(milliseconds(Clock::now() - start));
    };
    window.Show();
    QApplication::processEvents();

    const double all = static_cast<double>(rows);
    const double centre = all * 0.6180339;
    struct Step {
        const char* name;
        std::function<void(int)> apply;
    };
    const auto zoomed = [&](double span) {
        // The span is copied because the parameter is gone once zoomed returns. The round is
        // ignored, so each round sets the same range again.
        return [&, span](int) { view.setRange(centre - span / 2, centre + span / 2); };
    };
    const std::vector<Step> steps = {
        {"everything", [&](int) { (void)view.key(PaintedKey::Home, false, false); }},
        {"a tenth", zoomed(all / 10)},
        {"a thousandth", zoomed(all / 1000)},
        {"100,000 rows", zoomed(1e5)},
        {"3,000 rows", zoomed(3000)},
        {"500 rows (each row read)", zoomed(500)},
        {"pan over a tenth",
         [&](int round) {
             // Each round moves by a hundredth of the visible span. The last round, 24, ends near
             // 0.742 of the table, so the view never runs past the last row.
             const double low = centre + round * all / 1000;
             view.setRange(low, low + all / 10);
         }},
        {"resize, everything",
         [&](int round) {
             (void)view.key(PaintedKey::Home, false, false);
             // The two cycles of 8 and 5 repeat together only after 40 rounds, so all 25 sizes
             // differ, from 700x420 up to at most 980x500.
             window.Window().resize(700 + 40 * (round % 8), 420 + 20 * (round % 5));
         }},
    };
    constexpr int kRounds = 25;
    std::printf("%-26s %10s %10s %12s\n", "view", "paint ms", "max ms", "repaint ms");
    double worst = 0;
    for (const Step& step : steps) {
        // Drops the paints of the step before, and for the first step those made while the window
        // was shown.
        paints.clear();
        std::vector<double> repaints;
        for (int round = 0; round < kRounds; ++round) {
            step.apply(round);
            // Starts after the change is applied, so its cost is left out of the repaint time.
            const auto start = Clock::now();
            // Paints within the call instead of queueing a paint for the event loop, so the clock
            // covers it.
            window.Window().repaint();
            repaints.push_back(milliseconds(Clock::now() - start));
            // Paints caused by waiting events still join the paint times, but not the repaint
            // times.
            QApplication::processEvents();
        }
        const double most = paints.empty() ? 0 : *std::max_element(paints.begin(), paints.end());
        worst = std::max(worst, most);
        std::printf("%-26s %10.2f %10.2f %12.2f\n", step.name, median(paints), most,
                    median(repaints));
    }
    // On Linux ru_maxrss is in KiB, hence the division by 1024. The peak covers the whole run,
    // filling the table included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("worst paint %.2f ms; peak resident %ld MiB; window %dx%d\n", worst,
                usage.ru_maxrss / 1024, window.ClientWidth(), window.ClientHeight());
    return 0;
}
