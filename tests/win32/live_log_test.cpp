// Following, reloading and opening in the main window on Windows, read back through the window
// system.
#include "tests/win32/window_fixture.h"

#include "app/live_log.h"
#include "app/main_form.h"
#include "platform/list_view.h"
#include "tests/test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

/// `rows` records, each with a sensor named after its number, from `first`.
Bytes records(int first, int rows) {
    // Gives the records alone, each a 0xFF byte and then field 0x01 with the name, and no version
    // bytes. The result can therefore go on the end of a log already on disk, while a whole log
    // needs 'Q', 'L' put in front. records(6, 2) holds s6 and s7.
    LogBytes log;
    for (int row = first; row < first + rows; ++row) {
        std::string name = "s";
        name += std::to_string(row);
        log.raw({0xFF});
        log.text(0x01, name);
    }
    return log.bytes();
}

// Starts each test with a five-record log and its definition in a directory of its own. The order
// of the two members matters: current takes its path from dir, so dir must be built first and is
// destroyed last.
class LiveLogTest : public WindowTest {
protected:
    LiveLogTest() {
        Bytes log{'Q', 'L'};
        const Bytes body = records(1, 5);
        log.insert(log.end(), body.begin(), body.end());
        dir.write("device.log", log);
        dir.write("live.def", definitionText("device.log", 2, 'Q', 'L', 0xFF, {"Sensor (s01)"}));
        CommandLineDefinition = "live.def";
        // An hour outlasts the loads made here, so the delay does not run out during a test.
        loadProgressDelay = std::chrono::hours(1);
    }
    ~LiveLogTest() override { CommandLineDefinition.reset(); }

    // Append mode keeps the records already there, and binary mode keeps a 0x0A byte from becoming
    // two. The stream closes on return, so the bytes have left its buffer before the caller looks
    // at the list.
    void append(const Bytes& bytes) const {
        std::ofstream log(dir.file("device.log"), std::ios::binary | std::ios::app);
        log.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    TempDir dir;
    ScopedCurrentDirectory current{dir.path()};
};

TEST_F(LiveLogTest, CtrlTFollowsAndF5ReadsAgainKeepingTheSelection) {
    TMainForm main;
    main.Show();
    const HWND list = main.Window().list().handle();
    SetForegroundWindow(main.Window().handle());
    SetFocus(list);
    // Keys go to the window with the focus, so none is pressed before the list has it.
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
    pressKey('T', {VK_CONTROL});
    ASSERT_TRUE(pumpUntil([&] { return main.State().following; }));
    EXPECT_EQ(windowText(main.Window().handle()), L"Tessaro's QM4100 Log Viewer [following]");
    pressKey(VK_END);
    // The last of five rows must be selected before the log grows, since the selection moves on
    // from the last row and from no other.
    ASSERT_TRUE(pumpUntil([&] { return selectedRow(list) == 4; }));
    append(records(6, 2));
    // Nothing here tells the window of the write. It has five seconds to find the two new records
    // by itself: 5 + 2 = 7 rows.
    EXPECT_TRUE(pumpUntil([&] { return ListView_GetItemCount(list) == 7; }, 5s));
    EXPECT_TRUE(pumpUntil([&] { return selectedRow(list) == 6; }))
        << "the selection went on to the new last row";

    pressKey('T', {VK_CONTROL});
    ASSERT_TRUE(pumpUntil([&] { return !main.State().following; }));
    append(records(8, 1));
    // Moves the selection off the last row, so that a reload which jumped to the end would show.
    // The record added while following was off comes in with F5: 7 + 1 = 8 rows.
    pressKey(VK_HOME);
    ASSERT_TRUE(pumpUntil([&] { return selectedRow(list) == 0; }));
    pressKey(VK_F5);
    EXPECT_TRUE(pumpUntil([&] { return ListView_GetItemCount(list) == 8; }));
    EXPECT_EQ(selectedRow(list), 0) << "the selected row stays";
}

TEST_F(LiveLogTest, FollowingKeepsTheNewLastRowInSightUnlessTheUserLooksElsewhere) {
    Bytes log{'Q', 'L'};
    const Bytes body = records(1, 50);
    log.insert(log.end(), body.begin(), body.end());
    dir.write("device.log", log);
    TMainForm main;
    main.Show();
    const HWND list = main.Window().list().handle();
    // Asks the list anew at each call. With row 60 on top and 20 rows to a page, rows 60 to 79 are
    // in sight and row 80 is not.
    const auto inSight = [&](int row) {
        const int top = ListView_GetTopIndex(list);
        return top <= row && row < top + ListView_GetCountPerPage(list);
    };
    SetForegroundWindow(main.Window().handle());
    SetFocus(list);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
    pressKey(VK_END);
    pressKey('T', {VK_CONTROL});
    ASSERT_TRUE(pumpUntil([&] { return main.State().following; }));
    // A window with room for 80 rows would show row 79 without scrolling, and the check after the
    // append would prove nothing.
    ASSERT_FALSE(inSight(79)) << "the window must be shorter than the log will be";
    append(records(51, 30));
    ASSERT_TRUE(pumpUntil([&] { return ListView_GetItemCount(list) == 80; }, 5s));
    // The count can change before the selection and the view do, so waiting messages are handled
    // before those two are read.
    pumpMessages();
    EXPECT_EQ(selectedRow(list), 79);
    EXPECT_TRUE(inSight(79)) << "the new last row shows, as a tail of the log does";

    // Scrolled away from the last row: the selection goes on, the view stays.
    main.List->ScrollTo({0, 0});
    append(records(81, 5));
    ASSERT_TRUE(pumpUntil([&] { return ListView_GetItemCount(list) == 85; }, 5s));
    pumpMessages();
    EXPECT_EQ(selectedRow(list), 84);
    EXPECT_EQ(ListView_GetTopIndex(list), 0);

    // Another row selected: nothing moves.
    pressKey(VK_END);
    pressKey(VK_UP);
    ASSERT_TRUE(pumpUntil([&] { return selectedRow(list) == 83; }));
    // Taken after the two keys, which can scroll the list themselves, so a difference later comes
    // from the append.
    const int top = ListView_GetTopIndex(list);
    append(records(86, 5));
    ASSERT_TRUE(pumpUntil([&] { return ListView_GetItemCount(list) == 90; }, 5s));
    pumpMessages();
    EXPECT_EQ(selectedRow(list), 83);
    EXPECT_EQ(ListView_GetTopIndex(list), top);
}

TEST_F(LiveLogTest, ADefinitionDroppedOnTheWindowOpens) {
    TempDir other;
    other.write("dropped.def", definitionText("dropped.log", 2, 'Q', 'L', 0xFF, {"Name (s01)"}));
    Bytes log{'Q', 'L'};
    const Bytes body = records(7, 3);
    log.insert(log.end(), body.begin(), body.end());
    other.write("dropped.log", log);
    TMainForm main;
    main.Show();
    // Gives the first table a selection, so that the -1 expected below shows it was dropped with
    // that table.
    main.List->SelectRow(1, -1);
    const HGLOBAL memory = droppedFile((other.path() / "dropped.def").wstring());
    ASSERT_NE(memory, nullptr);
    SendMessageW(main.Window().handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    const HWND list = main.Window().list().handle();
    EXPECT_TRUE(pumpUntil([&] { return ListView_GetItemCount(list) == 3; }));
    // Column 0 holds the row number, so the sensor is in column 1. Names from s7 on, and three
    // rows in place of five, tell the dropped log from the first one.
    EXPECT_EQ(main.Model().text(0, 1), "s7");
    EXPECT_EQ(selectedRow(list), -1) << "a row of the table before is none of this";
    EXPECT_EQ(std::filesystem::current_path(), other.path());
}

} // namespace
} // namespace quillet::test
