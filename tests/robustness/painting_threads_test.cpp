// Qt's raster painting and its image conversions cut a large job into pieces, hand them to the
// global thread pool and wait until every piece is done. When the pool cannot create a thread
// (the address space is nearly full, so a thread's stack does not fit), the pool still counts
// that thread as running and gives it a piece that never runs: the wait, and the window, hang
// for ever. The viewer makes the pool's threads at start-up, so that painting under memory
// pressure never needs a new one. Here thread creation is refused on request, in a child
// process with a deadline, so that a hang fails the test instead of stalling the run.

#include "child_process.h"
#include "platform/application.h"
#include "platform/qt/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <dlfcn.h>
#include <functional>
#include <pthread.h>

namespace {

std::atomic<bool> refuseThreads{false};
std::atomic<int> threadsAsked{0};

} // namespace

// Every library of the process creates its threads through this one, the executable's own.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    ++threadsAsked;
    if (refuseThreads) return EAGAIN;
    return create(thread, attributes, start, argument);
}

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

// Far longer than any of these jobs takes on a busy machine; a hang is for ever.
constexpr auto kPatience = 60s;

// Statuses of the child, beside a hang and a crash.
constexpr int kDone = 0;
constexpr int kWrongResult = 1;
constexpr int kNothingAsked = 2;
constexpr int kStartUpFailed = 3;

/// What the viewer's windows ask of the raster engine, each large enough to be cut into pieces.
struct PaintingJob {
    const char* name;
    /// Does the job; false when its result is wrong.
    std::function<bool()> run;
};

void PrintTo(const PaintingJob& job, std::ostream* out) {
    *out << job.name;
}

bool convertAnImage() {
    QImage image(1024, 512, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 255));
    const QImage converted = image.convertToFormat(QImage::Format_RGB444);
    return converted.format() == QImage::Format_RGB444 &&
           converted.pixelColor(1023, 511) == QColor(204, 102, 51);
}

bool scaleAnImage() {
    QImage image(1024, 512, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    const QImage scaled = image.scaled(700, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.size() == QSize(700, 300) && scaled.pixel(350, 150) == qRgb(10, 200, 30);
}

bool paintTheProgressWindow() {
    backend::ProgressWindow window(QStringLiteral("Loading a long log"),
                                   QStringLiteral("9,999,999 of 9,999,999 rows read"));
    window.setValue(500);
    const QImage shown = window.grab().toImage();
    return !shown.isNull() && shown.size() == window.size() * shown.devicePixelRatio();
}

const PaintingJob kJobs[] = {
    {"ImageConversion", convertAnImage},
    {"SmoothScaling", scaleAnImage},
    {"ProgressWindow", paintTheProgressWindow},
};

int argc = 1;
char name[] = "quillet";
char* argv[] = {name, nullptr};

class PaintingThreads : public testing::TestWithParam<PaintingJob> {};

// Without a thread made before, the job does hand pieces to the pool: otherwise the tests below
// would prove nothing.
TEST_P(PaintingThreads, JobAsksForThreadsOfItsOwn) {
    const PaintingJob& job = GetParam();
    const int status = runInChildWithin(
        [&] {
            QApplication application(argc, argv);
            threadsAsked = 0;
            if (!job.run()) return kWrongResult;
            return threadsAsked > 0 ? kDone : kNothingAsked;
        },
        kPatience);
    EXPECT_EQ(status, kDone);
}

TEST_P(PaintingThreads, FinishWhenNoThreadCanBeMadeAfterStartUp) {
    const PaintingJob& job = GetParam();
    const int status = runInChildWithin(
        [&] {
            TApplication application;
            application.Initialize(argc, argv);
            refuseThreads = true;
            const bool right = job.run();
            refuseThreads = false;
            return right ? kDone : kWrongResult;
        },
        kPatience);
    EXPECT_EQ(status, kDone) << (status == kChildHung ? "hung" : "");
}

INSTANTIATE_TEST_SUITE_P(, PaintingThreads, testing::ValuesIn(kJobs),
                         [](const auto& info) { return std::string(info.param.name); });

// Threads that cannot be made even at start-up end the start-up with a reason, at once: a pool
// that had taken a thread that never started would hang the first large painting, and the
// program's end, which waits for the pool's threads.
TEST(PaintingThreadsAtStartUp, RefusedEndTheStartUpWithAReason) {
    const int status = runInChildWithin(
        [] {
            refuseThreads = true;
            TApplication application;
            try {
                application.Initialize(argc, argv);
            } catch (const std::exception& error) {
                return std::string_view(error.what()).empty() ? kWrongResult : kStartUpFailed;
            }
            return kDone;
        },
        kPatience);
    EXPECT_EQ(status, kStartUpFailed) << (status == kChildHung ? "hung" : "");
}

} // namespace
} // namespace quillet::test
