#include "platform/qt/painting_threads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace quillet::backend {

namespace {

// Qt's raster painting, image conversion and smooth scaling cut large jobs into pieces for the
// global thread pool and wait for every piece. A thread the pool cannot create still counts as
// running and keeps its piece, which never runs: the wait, and the program's end (which waits
// for the pool), hang for ever. A thread's stack is what fails to fit when the address space is
// nearly full; the default of 8 MiB made the progress window hang under a memory limit.

// A piece needs a few KiB of stack (a line buffer); 256 KiB leaves ample room.
constexpr qsizetype kStackBytes = 256 * 1024;

// Each thread is address space taken at start-up; beyond a few, painting gains little.
constexpr int kMostThreads = 4;

/// True when a thread with the pool's stack can be made now. The stack comes back to the C
/// library's cache when the thread ends, for the pool's thread made next.
bool threadCanStart() {
    std::unique_ptr<QThread> probe(QThread::create([] {}));
    probe->setStackSize(static_cast<uint>(kStackBytes));
    probe->start();
    // A thread that failed to start is neither running nor finished.
    const bool started = probe->isRunning() || probe->isFinished();
    probe->wait();
    return started;
}

} // namespace

void startPaintingThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setStackSize(static_cast<uint>(kStackBytes));
    pool->setExpiryTimeout(-1);
    const int threads = std::clamp(QThread::idealThreadCount(), 1, kMostThreads);
    pool->setMaxThreadCount(threads);

    // Each piece holds its thread until all have started, so that each goes to a thread of its
    // own: a thread that is busy makes the pool start the next. Shared, as a piece may outlive
    // this call when a thread cannot be made.
    auto release = std::make_shared<QSemaphore>();
    int started = 0;
    for (; started < threads && threadCanStart(); ++started)
        pool->start([release] { release->acquire(); });
    release->release(threads);
    if (started < threads) throw std::runtime_error("Cannot start the painting threads");
}

} // namespace quillet::backend
