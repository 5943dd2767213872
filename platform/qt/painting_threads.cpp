#include "platform/qt/painting_threads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <pthread.h>
#include <stdexcept>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

/// True when a thread with the pool's stack can be made now. Once joined, its stack waits in the
/// C library's cache for the next thread that asks the same size: the pool's, made next.
[[nodiscard]] bool threadCanStart() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t probe;
    const bool started =
        pthread_attr_setstacksize(&attributes, static_cast<size_t>(kStackBytes)) == 0 &&
        pthread_create(
            &probe, &attributes, [](void*) -> void* { return nullptr; }, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(probe, nullptr);
    return started;
}

} // namespace

void startPaintingThreads() {
#ifdef __GLIBC__
    // Each thread that allocates would otherwise get a heap of its own, reserving 64 MiB of
    // address space (128 MiB while it is made) that an address-space limit then takes from the
    // load. Few of the window's allocations are made outside the main thread.
    mallopt(M_ARENA_MAX, 1);
#endif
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
