// The report of an exception that escaped the start-up, when the memory that ran out for it is
// still short: a box when one can be made, else standard error and a status that says so.
#include "app/start_up.h"
#include "failing_allocations.h"
#include "platform/application.h"
#include "test_support.h"

#ifdef _WIN32
#include "tests/win32/window_test_support.h"
#else
#include "viewer_probe.h"
#endif

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillet::test {
namespace {

/// Accepts every message box of this thread while it exists and counts them.
class Boxes {
public:
#ifdef _WIN32
    /// Each box seen so far; a box takes a moment to be seen from the watching thread.
    int count() {
        if (watcher_ && watcher_->stop().found) ++count_;
        watcher_.emplace();
        return count_;
    }

private:
    std::optional<BoxWatcher> watcher_{std::in_place};
    int count_ = 0;
#else
    [[nodiscard]] int count() const {
        return static_cast<int>(watcher_.seen().size());
    }

private:
    BoxWatcher watcher_;
#endif
};

class ExceptionReport : public testing::Test {
protected:
    ExceptionReport() {
        application.Initialize(argc_, argv_);
        application.SetTitle("Viewer title");
    }

    int argc_ = 1;
    char name_[8] = "quillet";
    char* argv_[2] = {name_, nullptr};
    TApplication application;
};

TEST_F(ExceptionReport, WhenNotEvenItsBoxCanBeMadeGoesToStandardErrorAndSaysSo) {
    Boxes boxes;
    testing::internal::CaptureStderr();
    // Not even the room set aside for the report makes room: every allocation fails.
    Allocations::startRefusing();
    const bool shown = application.ShowException(std::bad_alloc());
    Allocations::stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "std::bad_alloc.\n");
    EXPECT_FALSE(shown);
    EXPECT_EQ(boxes.count(), 0);

    // With memory again, the report is a box as ever, and writes nothing of itself (the window
    // system may).
    testing::internal::CaptureStderr();
    EXPECT_TRUE(application.ShowException(std::runtime_error("Disk full")));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Disk full"), std::string::npos);
    EXPECT_EQ(boxes.count(), 1);
}

TEST(StartUpReport, AStartThatRanOutOfMemoryAndCannotShowItsBoxEndsWithStatus1) {
    TempDir dir;
    ScopedCurrentDirectory current(dir.path());
    Boxes boxes;
    int argc = 1;
    char name[] = "quillet";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    // The memory runs out at the start's first large block, the room set aside for the report,
    // and stays short: nothing is given back before the box is made.
    Allocations::startRunningOutAtSize(std::size_t{1} << 20);
    const int status = startUp(argc, argv);
    const bool ranOut = Allocations::ranOut();
    Allocations::stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "std::bad_alloc.\n");
    EXPECT_TRUE(ranOut);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
} // namespace quillet::test
