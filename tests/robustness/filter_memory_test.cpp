// A filter that runs out of memory in the window: the program goes on, and the caption names
// the filter only while the rows shown are the filter's.
#include "app/live_log.h"
#include "app/main_form.h"
#include "app/viewer_commands.h"
#include "failing_allocations.h"
#include "platform/list_view.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillet::test {
namespace {

constexpr char kTitle[] = "Tessaro's QM4100 Log Viewer";

class FilterMemoryTest : public ViewerTest {
protected:
    FilterMemoryTest() {
        writeDefinition(sampleDefinition());
        LogBytes log;
        log.raw({'Q', 'L'});
        for (int row = 0; row < kRows; ++row) {
            log.raw({0xFF});
            log.text(0x01, row == kRows / 2 ? "needle" : "hay");
        }
        dir.write(kLogName, log.bytes());
    }

    /// Enough rows that the list of the rows a filter keeps grows past kLargeList, and that
    /// letting the previous filter's list go gives the failure's message room.
    static constexpr int kRows = 80'000;
    static constexpr std::size_t kLargeList = std::size_t{1} << 18;
};

TEST_F(FilterMemoryTest, AFilterThatRanOutOfMemoryShowsEveryRowAndNamesNoFilter) {
    bool ranOut = false;
    const ViewerRun run = runViewer([&](TMainForm& form) {
        form.Commands().applyFilter(FilterRequest{"hay", -1, false, false});
        ASSERT_EQ(form.Model().rowCount(), kRows - 1);
        ASSERT_EQ(form.Caption(), std::string(kTitle) + " [hay: 79,999 of 80,000 rows]");
        form.List->SelectRow(kRows / 2, -1); // the row after the needle's

        Allocations::startRunningOutAtSize(kLargeList);
        form.Commands().applyFilter(FilterRequest{"a", -1, false, false});
        ranOut = Allocations::ranOut();
        Allocations::stop();

        EXPECT_EQ(form.Model().rowCount(), kRows) << "every row shows";
        EXPECT_EQ(form.Caption(), kTitle) << "so the caption names no filter";
        EXPECT_EQ(form.List->SelectedRow(), kRows / 2 + 1) << "the selected row stays selected";
        // Off and on again is the last filter that worked.
        form.List->OnCommand(ListCommand::ToggleFilter);
        EXPECT_EQ(form.Model().rowCount(), kRows - 1);
        EXPECT_EQ(form.Caption(), std::string(kTitle) + " [hay: 79,999 of 80,000 rows]");
    });
    EXPECT_TRUE(ranOut);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "There is not enough memory for this filter.");
}

TEST_F(FilterMemoryTest, AFollowedRowThatTheFilterHasNoMemoryForShowsEveryRowAndNamesNoFilter) {
    bool ranOut = false;
    const ViewerRun run = runViewer([&](TMainForm& form) {
        form.Commands().applyFilter(FilterRequest{"hay", -1, false, false});
        form.Live().toggleFollowing();
        ASSERT_EQ(form.Caption(),
                  std::string(kTitle) + " [hay: 79,999 of 80,000 rows] [following]");
        // A row more: the list of the rows the filter keeps, exactly as long as it needed to be,
        // must grow for it.
        {
            const Bytes row = LogBytes().raw({0xFF}).text(0x01, "hay").bytes();
            std::ofstream(kLogName, std::ios::binary | std::ios::app)
                .write(reinterpret_cast<const char*>(row.data()),
                       static_cast<std::streamsize>(row.size()));
        }
        // Beyond the read buffer of a look at the log, which a filtered list that long is.
        Allocations::startRunningOutAtSize(2 * kLargeList);
        form.Live().look();
        ranOut = Allocations::ranOut();
        Allocations::stop();

        EXPECT_EQ(form.Model().table().rowCount(), kRows + 1) << "the row was read";
        EXPECT_EQ(form.Model().rowCount(), kRows + 1) << "every row shows";
        EXPECT_EQ(form.Caption(), std::string(kTitle) + " [following]")
            << "so the caption names no filter";
        EXPECT_EQ(form.List->Items()[kRows].Caption(), std::to_string(kRows + 1))
            << "the list shows the new row as well";
        // Following goes on, and the filter comes back on again.
        form.Commands().applyFilter(FilterRequest{"hay", -1, false, false});
        EXPECT_EQ(form.Model().rowCount(), kRows);
    });
    EXPECT_TRUE(ranOut);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "There is not enough memory for this filter.");
}

} // namespace
} // namespace quillet::test
