// quillet-progress-load: the load as the window runs it, with the progress window's host (which
// shows its window once the load has run half a second, on the display-less platform unless
// QT_QPA_PLATFORM says otherwise), or, with --plain, with a host that shows nothing. Like the
// viewer it reads the definition named after its executable in the current directory. Prints
// mode=, seconds= and cpu_seconds= (of the load alone) and rows=.

#include "app/window_load_host.h"
#include "bench/bench_log.h"
#include "load/load_sequence.h"
#include "platform/application.h"
#include "table/log_table.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The progress window writes its numbers as the user's locale does, which the application
    // object knows.
    quillet::TApplication quilletApplication;
    quilletApplication.Initialize(argc, argv);
    const bool plain = argc > 1 && std::strcmp(argv[1], "--plain") == 0;
    const std::string definition =
        quillet::definitionFileName(QCoreApplication::applicationFilePath().toStdString());
    quillet::LogTable table;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    quillet::LoadResult result{};
    if (plain) {
        quillet::bench::RecordingHost host;
        result = quillet::runLoad(definition, table, host);
    } else {
        quillet::WindowLoadHost host;
        result = quillet::runLoad(definition, table, host);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    // Processor time too: on a busy machine it varies far less than the time on the clock.
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    if (result.outcome != quillet::LoadOutcome::Filled) {
        std::fprintf(stderr, "the load did not fill the table\n");
        return 1;
    }
    std::printf("mode=%s seconds=%.4f cpu_seconds=%.4f rows=%d\n", plain ? "plain" : "progress",
                seconds.count(), cpuSeconds, table.rowCount());
    return 0;
}
