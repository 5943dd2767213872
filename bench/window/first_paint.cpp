// quillet-first-paint: the viewer itself, timed from process start until its list view has
// painted the filled table for the first time; then it ends. Like the viewer it reads the
// definition named after its executable (quillet-first-paint.def) in the current directory.
// Prints the moments on the way (application ready, window shown after the load, first paint)
// and the peak resident size; then, in the same window, the time of a repaint after a jump to
// another part of the table and after a change of the window's size.

#include "app/main_form.h"
#include "app/start_up.h"
#include "bench/window/process_clock.h"
#include "platform/list_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

namespace {

/// Notes when the main window is shown and when its list first paints rows, then quits.
class FirstPaintWatch : public QObject {
public:
    double shown = -1;
    double painting = -1;
    double painted = -1;
    int rows = 0;
    long long peakAtPaint = -1;
    double scrollMilliseconds = -1;
    double resizeMilliseconds = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && shown < 0 &&
            qobject_cast<quillet::backend::FormWindow*>(watched) != nullptr) {
            shown = quillet::bench::secondsSinceStart();
        } else if (event->type() == QEvent::Paint && painting < 0 && quillet::MainForm != nullptr &&
                   watched == quillet::MainForm->List->Window().viewport()) {
            rows = quillet::MainForm->List->Window().model()->rowCount();
            painting = quillet::bench::secondsSinceStart();
            // Runs once this paint, and the flush to the screen that follows it, are done.
            QTimer::singleShot(0, this, [this] {
                painted = quillet::bench::secondsSinceStart();
                peakAtPaint = quillet::bench::peakResidentBytes();
                measureRepaints(*quillet::MainForm);
                quillet::MainForm->Close();
            });
        }
        return false;
    }

private:
    /// Average milliseconds of `count` changes, each followed by an immediate repaint.
    template <typename Change>
    static double repaintTime(QWidget& painted, int count, Change&& change) {
        QElapsedTimer timer;
        timer.start();
        for (int step = 0; step < count; ++step) {
            change(step);
            QCoreApplication::processEvents(); // the layout follows a resize through events
            painted.repaint();
        }
        return static_cast<double>(timer.nsecsElapsed()) / 1e6 / count;
    }

    void measureRepaints(quillet::TMainForm& form) {
        constexpr int kSteps = 100;
        QScrollBar& rows = *form.List->Window().verticalScrollBar();
        QWidget& viewport = *form.List->Window().viewport();
        // Jumps spread over the whole table, as dragging the scroll box does.
        scrollMilliseconds = repaintTime(viewport, kSteps, [&](int step) {
            rows.setValue(static_cast<int>(static_cast<long long>(rows.maximum()) *
                                           ((step * 37) % kSteps) / (kSteps - 1)));
        });
        QWidget& window = form.Window();
        const QSize size = window.size();
        resizeMilliseconds = repaintTime(window, kSteps, [&](int step) {
            window.resize(size + QSize(step % 10 * 20, step % 7 * 15));
        });
    }
};

} // namespace

int main(int argc, char** argv) {
    quillet::bench::restartWithClock(argv);
    QApplication application(argc, argv);
    const double ready = quillet::bench::secondsSinceStart();
    FirstPaintWatch watch;
    application.installEventFilter(&watch);
    const int status = quillet::startUp(argc, argv);
    std::printf("mode=window app_ready=%.4f shown=%.4f paint_start=%.4f seconds=%.4f "
                "peak_bytes=%lld rows=%d status=%d scroll_ms=%.3f resize_ms=%.3f\n",
                ready, watch.shown, watch.painting, watch.painted, watch.peakAtPaint, watch.rows,
                status, watch.scrollMilliseconds, watch.resizeMilliseconds);
    return watch.painted < 0 ? 1 : 0;
}
