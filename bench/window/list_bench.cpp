// quillet-list-bench: what the list costs a user per action on big tables, on Qt's display-less
// platform: a key press of type-ahead on a table of 10 million rows, and fitting each column of
// a loaded log to its texts (a double click on a divider). The fit benchmark loads the log that
// the definition QUILLET_LIST_BENCH_DEFINITION names, as the viewer would in its directory; it is
// skipped without one. bench/window/fit.sh sets it against the export of the same log.

#include "bench/bench_log.h"
#include "load/load_sequence.h"
#include "log_view/log_list_model.h"
#include "platform/qt/list_model_adapter.h"
#include "platform/qt/list_window.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using quillet::backend::ListWindow;

constexpr int kTypeAheadRows = 10'000'000;

/// A list window with the log table it shows.
struct ShownTable {
    quillet::LogListModel model;
    std::unique_ptr<ListWindow> list = std::make_unique<ListWindow>();
    ShownTable() { list->showModel(&model); }
    ~ShownTable() { list->showModel(nullptr); }
    ListWindow* get() const { return list.get(); }
};

// Built once for all runs of a benchmark and closed before the application ends.
std::unique_ptr<ShownTable> typeAheadList;
std::unique_ptr<ShownTable> fitList;

/// A shown list of `rows` empty rows, a thousand of them with edited captions.
std::unique_ptr<ShownTable> bigList(int rows) {
    auto list = std::make_unique<ShownTable>();
    list->list->beginUpdate();
    quillet::LogTable& table = list->model.table();
    for (int row = 0; row < rows; ++row)
        table.startRow();
    for (int row = 0; row < rows; row += rows / 1000)
        table.setRowCaption(row, "edited " + std::to_string(row));
    list->list->endUpdate();
    list->list->resize(404, 189);
    list->list->show();
    list->list->setFocus();
    return list;
}

void typeAhead(benchmark::State& state, Qt::Key key) {
    if (typeAheadList == nullptr) typeAheadList = bigList(kTypeAheadRows);
    ListWindow* list = typeAheadList->get();
    // Every press starts a fresh search, the most a press can cost.
    QApplication::setKeyboardInputInterval(-1);
    for (auto _ : state)
        QTest::keyClick(list, key);
    state.counters["rows"] = list->Model().rowCount();
}

/// Digits go straight to their row; a letter matching nothing looks at every edited caption and
/// every row on screen.
BENCHMARK_CAPTURE(typeAhead, digit, Qt::Key_7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeAhead, letter_without_match, Qt::Key_Z)->Unit(benchmark::kMillisecond);

/// The list of the log QUILLET_LIST_BENCH_DEFINITION names, loaded once; null without one.
ShownTable* loadedList(benchmark::State& state) {
    const char* definition = std::getenv("QUILLET_LIST_BENCH_DEFINITION");
    if (definition == nullptr) {
        state.SkipWithError("QUILLET_LIST_BENCH_DEFINITION names no definition");
        return nullptr;
    }
    std::unique_ptr<ShownTable>& list = fitList;
    if (list == nullptr) {
        list = std::make_unique<ShownTable>();
        const std::filesystem::path path = std::filesystem::absolute(definition);
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(path.parent_path());
        quillet::bench::RecordingHost host;
        list->list->beginUpdate();
        quillet::runLoad(path.filename().string(), list->model.table(), host);
        list->list->endUpdate();
        std::filesystem::current_path(previous);
        list->list->resize(1000, 700);
        list->list->show();
        list->list->setFocus();
    }
    return list.get();
}

/// A row far away shown: End, Home and a row in the middle (as Go To brings it), each from the
/// key to the end of the paint, the rows read from the log when they are painted.
void jumpAndPaint(benchmark::State& state) {
    ShownTable* shown = loadedList(state);
    if (shown == nullptr) return;
    ListWindow* list = shown->get();
    const int rows = list->Model().rowCount();
    int step = 0;
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        switch (step++ % 3) {
        case 0:
            QTest::keyClick(list, Qt::Key_End);
            break;
        case 1:
            QTest::keyClick(list, Qt::Key_Home);
            break;
        default:
            list->selectRow(rows / 2 + step, 0);
            break;
        }
        // Rendered into a picture: on a display-less platform a repaint may draw nothing.
        (void)list->viewport()->grab();
        slowest = std::max(
            slowest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = rows;
    state.counters["slowest_ms"] = slowest * 1000;
}
BENCHMARK(jumpAndPaint)->Unit(benchmark::kMillisecond);

void fitColumns(benchmark::State& state) {
    ShownTable* shown = loadedList(state);
    if (shown == nullptr) return;
    std::unique_ptr<ShownTable>& list = fitList;
    (void)shown;
    const int columns = list->list->Model().columnCount();
    // Columns differ: a text column is rendered row by row, a number column mostly passed over.
    double slowestSeconds = 0;
    int slowest = 0;
    for (auto _ : state) {
        for (int column = 0; column < columns; ++column) {
            const auto start = std::chrono::steady_clock::now();
            list->list->fitColumn(column);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (seconds > slowestSeconds) {
                slowestSeconds = seconds;
                slowest = column;
            }
        }
    }
    state.counters["slowest_column"] = slowest;
    state.counters["slowest_column_ms"] = slowestSeconds * 1000;
    state.counters["rows"] = list->list->Model().rowCount();
    state.counters["columns"] = columns;
    // What one double click costs at worst: the slowest column is at most this.
    state.counters["ms_per_column"] = benchmark::Counter(
        static_cast<double>(columns),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(fitColumns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    typeAheadList.reset();
    fitList.reset();
    return 0;
}
