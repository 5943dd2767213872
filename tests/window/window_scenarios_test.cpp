// What the user does in the main window, written once over the window layer's facade and run on
// each window system through its driver: the command keys, dialogs, the boxes, the caption,
// copying, find, filter, fitting, long work and what it holds back, and following.
//
// A new scenario is a TEST_F of WindowScenario: give the log (writeLog), make the form, show it
// through the driver, act through the driver (keys as the context menu writes them) or the
// form's commands, and read back through the driver. A new command's key comes from
// kListCommands, so a scenario presses what the menu shows.
#include "tests/window/window_driver.h"

#include "app/busy_work.h"
#include "app/chart_window.h"
#include "app/live_log.h"
#include "app/main_form.h"
#include "app/viewer_commands.h"
#include "platform/application.h"
#include "platform/list_commands.h"
#include "platform/list_view.h"
#include "platform/painted_window.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

const std::string kTitle = "Tessaro's QM4100 Log Viewer";

/// The key the context menu shows for `command`: what a user learns to press.
std::string keysOf(ListCommand command) {
    const std::optional<KeyChord> chord = shownKeyOf(command);
    return chord ? keyText(*chord) : std::string();
}

/// An application as start-up makes it, a fresh current directory, and the driver.
class WindowScenario : public testing::Test {
protected:
    WindowScenario() {
        application.Initialize(argc_, argv_);
        application.SetTitle(kTitle);
        CommandLineDefinition = "scenario.def";
        loadProgressDelay = std::chrono::hours(1);
    }
    ~WindowScenario() override {
        CommandLineDefinition.reset();
        commandProgressDelay = DelayedProgress::kDelay;
    }

    /// Writes a log of one text column, "Sensor (s01)", a record for each of `sensors`.
    void writeLog(const std::vector<std::string>& sensors, bool emptyLast = false) const {
        LogBytes log;
        log.raw({'Q', 'L'});
        for (const std::string& sensor : sensors) {
            log.raw({0xFF});
            log.text(0x01, sensor);
        }
        if (emptyLast) log.raw({0xFF});
        dir.write("device.log", log.bytes());
        dir.write("scenario.def",
                  definitionText("device.log", 2, 'Q', 'L', 0xFF, {"Sensor (s01)"}));
    }

    /// The main form, loaded and shown with its list holding the keyboard.
    TMainForm& showForm() {
        form = std::make_unique<TMainForm>();
        driver->show(*form);
        return *form;
    }

    int argc_ = 1;
    char name_[8] = "quillet";
    char* argv_[2] = {name_, nullptr};
    TApplication application;
    TempDir dir;
    ScopedCurrentDirectory current{dir.path()};
    std::unique_ptr<WindowDriver> driver = makeWindowDriver();
    std::unique_ptr<TMainForm> form;
};

/// Two records, "one" and "two", the first selected; the commands the list passes on are
/// recorded instead of carried out.
class CommandKeysScenario : public WindowScenario {
protected:
    CommandKeysScenario() {
        writeLog({"one", "two"});
        TMainForm& shown = showForm();
        TListView& list = *shown.List;
        list.OnCommand = [this](ListCommand command) { seen = command; };
        list.BeforeCopy = [this] { copied = true; };
        list.RunFitting = [this](std::span<const int>, const TListView::RowWork& work) {
            seen = ListCommand::FitAllColumns;
            return work([](double) { return false; });
        };
        list.SelectRow(0, -1);
    }

    /// Presses `keys` and returns the command they gave, if any: a command the list carries
    /// out itself by what it did (an editor it opened is closed again), any other as it came.
    std::optional<ListCommand> press(std::string_view keys) {
        seen.reset();
        copied = false;
        driver->press(keys);
        if (driver->editingCaption()) {
            driver->press("Esc");
            EXPECT_FALSE(driver->editingCaption());
            EXPECT_FALSE(seen);
            return ListCommand::EditCaption;
        }
        if (copied) {
            EXPECT_FALSE(seen);
            // The captions' line starts with the row captions' heading.
            return driver->clipboardText().starts_with("#\t") ? ListCommand::CopyWithCaptions
                                                              : ListCommand::Copy;
        }
        return seen;
    }

    std::optional<ListCommand> seen;
    bool copied = false;
};

TEST_F(CommandKeysScenario, EachKeyOfTheTableGivesItsCommand) {
    for (const CommandKey& key : kCommandKeys) {
        SCOPED_TRACE(keyText(key.chord));
        EXPECT_EQ(press(keyText(key.chord)), key.command);
        EXPECT_EQ(driver->selectedRow(), 0) << "a command moved the selection";
    }
}

TEST_F(CommandKeysScenario, KeysWithOtherModifiersGiveNoCommand) {
    // The table's keys with a modifier more or fewer, and the plus of the main keys.
    for (const char* keys : {"C", "Shift+F", "Ctrl+Shift+F", "Ctrl+F3", "G", "Ctrl+Shift+T",
                             "Ctrl+Alt+F", "Ctrl+Plus"}) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(press(keys), std::nullopt);
    }
}

/// Six records: VALVE-A, VALVE-B, pump, valve-b, VALVE-B, and one without fields.
class FindScenario : public WindowScenario {
protected:
    FindScenario() { writeLog({"VALVE-A", "VALVE-B", "pump", "valve-b", "VALVE-B"}, true); }
};

TEST_F(FindScenario, FindNextGoesRoundTheEndOnceAndSaysWhenNothingMatches) {
    TMainForm& main = showForm();
    // Nothing looked for yet: F3 opens the Find window.
    driver->press(keysOf(ListCommand::FindNext));
    TFindWindow* find = main.Commands().findWindow();
    ASSERT_NE(find, nullptr);
    driver->findInWindow(*find, "valve-b");
    EXPECT_EQ(driver->selectedRow(), 1) << "the first match from row 1 on";

    // From the main window F3 goes on after the selected row, Shift+F3 back.
    driver->show(main);
    for (const int expected : {3, 4, 1}) {
        driver->press(keysOf(ListCommand::FindNext));
        EXPECT_EQ(driver->selectedRow(), expected);
    }
    EXPECT_EQ(driver->findNote(*find), "Continued from the top");
    driver->press(keysOf(ListCommand::FindPrevious));
    EXPECT_EQ(driver->selectedRow(), 4) << "Shift+F3 goes up, round the start";
    EXPECT_EQ(driver->findNote(*find), "Continued from the bottom");

    // Nothing matches: a box says so and the selection stays.
    main.Commands().findNext(FindRequest{"zz", false, true});
    EXPECT_EQ(driver->selectedRow(), 4);
    driver->press(keysOf(ListCommand::FindNext));
    EXPECT_EQ(driver->selectedRow(), 4);
    const SeenMessage nothing{kTitle, "Cannot find \"zz\"."};
    EXPECT_EQ(driver->messages(), (std::vector<SeenMessage>{nothing, nothing}));
}

TEST_F(FindScenario, TheFindWindowMovesOffTheRowFound) {
    TMainForm& main = showForm();
    driver->press(keysOf(ListCommand::Find));
    ASSERT_TRUE(driver->waitFor([&] { return main.Commands().findWindow() != nullptr; }, 5s));
    TFindWindow& find = *main.Commands().findWindow();
    const auto covers = [&](const ScreenRect& row) {
        const ScreenRect frame = driver->findWindowFrame(find);
        return frame.left < row.right && row.left < frame.right && frame.top < row.bottom &&
               row.top < frame.bottom;
    };
    // Over the row the text is in, as the window system's placing of the window can put it.
    const ScreenRect row = main.List->RowOnScreen(2);
    ASSERT_GT(row.bottom, row.top);
    driver->moveFindWindow(find, row.left + 20, row.top - 10);
    ASSERT_TRUE(covers(row));
    driver->findInWindow(find, "pump");
    ASSERT_TRUE(driver->waitFor([&] { return driver->selectedRow() == 2; }, 5s))
        << driver->selectedRow();
    EXPECT_FALSE(covers(main.List->RowOnScreen(2))) << "the row found shows";
    const ScreenRect frame = driver->findWindowFrame(find);
    EXPECT_GT(frame.right, frame.left) << "Find stays open";
}

TEST_F(FindScenario, GoToTakesARowsOwnNumberAndSaysWhereNumbersRun) {
    showForm();
    // A number past the last row is refused with the reason, and the dialog stays for another.
    driver->answerDialog("Go To Row", {"9", "3"});
    driver->press(keysOf(ListCommand::GoToRow));
    EXPECT_EQ(driver->selectedRow(), 2);
    EXPECT_EQ(driver->refusedAnswers(), std::vector<std::string>{"9"});
    EXPECT_EQ(driver->messages(),
              (std::vector<SeenMessage>{{kTitle, "Row numbers run from 1 to 6."}}));
    // Cancelled, it goes nowhere.
    driver->answerDialog("Go To Row", {});
    driver->press(keysOf(ListCommand::GoToRow));
    EXPECT_EQ(driver->selectedRow(), 2);
}

TEST_F(FindScenario, AFilterShowsTheMatchingRowsWithTheirNumbersAndNamesItselfInTheCaption) {
    TMainForm& main = showForm();
    main.List->SelectRow(3, -1);
    driver->answerDialog("Filter", {"valve-b"});
    driver->press(keysOf(ListCommand::Filter));
    ASSERT_EQ(driver->rowCount(), 3);
    EXPECT_EQ(driver->cellText(0, 0), "2");
    EXPECT_EQ(driver->cellText(2, 0), "5");
    EXPECT_EQ(driver->selectedRow(), 1) << "row 4 stays selected";
    EXPECT_EQ(driver->caption(), kTitle + " [valve-b: 3 of 6 rows]");

    // Go To finds a hidden row hidden.
    driver->answerDialog("Go To Row", {"1"});
    driver->press(keysOf(ListCommand::GoToRow));
    EXPECT_EQ(driver->refusedAnswers(), std::vector<std::string>{"1"});
    EXPECT_EQ(driver->messages(),
              (std::vector<SeenMessage>{{kTitle, "Row 1 is hidden by the filter."}}));

    // Off, and on again with the last text.
    driver->press(keysOf(ListCommand::ToggleFilter));
    EXPECT_EQ(driver->rowCount(), 6);
    EXPECT_EQ(driver->caption(), kTitle);
    EXPECT_EQ(driver->selectedRow(), 3);
    driver->press(keysOf(ListCommand::ToggleFilter));
    EXPECT_EQ(driver->rowCount(), 3);
    EXPECT_EQ(driver->caption(), kTitle + " [valve-b: 3 of 6 rows]");
}

/// Five records of a sensor and its reading: pump 90, valve 80, pump 7, valve 130, fan 3.
class ConditionScenario : public WindowScenario {
protected:
    ConditionScenario() {
        dir.write("device.log", records().bytes());
        dir.write("scenario.def", definitionText("device.log", 2, 'Q', 'L', 0xFF,
                                                 {"Sensor (s01)", "Reading (n02)"}));
    }

    static LogBytes records() {
        LogBytes log;
        log.raw({'Q', 'L'});
        const std::pair<const char*, std::uint8_t> rows[] = {
            {"pump", 90}, {"valve", 80}, {"pump", 7}, {"valve", 130}, {"fan", 3}};
        for (const auto& [sensor, reading] : rows) {
            log.raw({0xFF});
            log.text(0x01, sensor);
            log.field(0x02, {reading});
        }
        return log;
    }
};

TEST_F(ConditionScenario, AConditionFiltersByValuesAndAnErrorStaysInTheDialog) {
    showForm();
    // A condition with an error keeps the dialog open, says why under the box and selects what
    // it is about; nothing is filtered.
    driver->answerFilter(true, {"Reading > 80x", "Temp > 80", "Reading >"});
    driver->press(keysOf(ListCommand::Filter));
    WindowDriver::FilterDialogSeen seen = driver->filterDialogSeen();
    EXPECT_FALSE(seen.conditionChosen);
    EXPECT_EQ(seen.refusals, (std::vector<std::pair<std::string, std::string>>{
                                 {"\"80x\" is not a number", "80x"},
                                 {"no column is named \"Temp\" (columns: Sensor, Reading)", "Temp"},
                                 {"a value is missing after \">\" at character 10", ""}}));
    EXPECT_EQ(driver->rowCount(), 5);
    EXPECT_EQ(driver->caption(), kTitle);

    // Taken, it shows the rows it holds for, with their numbers, and names itself.
    const std::string condition = "Reading > 80 or Sensor = FAN";
    driver->answerFilter(true, {condition});
    driver->press(keysOf(ListCommand::Filter));
    ASSERT_EQ(driver->rowCount(), 3);
    EXPECT_EQ(driver->cellText(0, 0), "1");
    EXPECT_EQ(driver->cellText(1, 0), "4");
    EXPECT_EQ(driver->cellText(2, 0), "5");
    EXPECT_EQ(driver->caption(), kTitle + " [" + condition + ": 3 of 5 rows]");

    // Go To finds a hidden row hidden.
    driver->answerDialog("Go To Row", {"2"});
    driver->press(keysOf(ListCommand::GoToRow));
    EXPECT_EQ(driver->messages(),
              (std::vector<SeenMessage>{{kTitle, "Row 2 is hidden by the filter."}}));

    // Off and on again, and kept over a reread that found more rows.
    driver->press(keysOf(ListCommand::ToggleFilter));
    EXPECT_EQ(driver->rowCount(), 5);
    EXPECT_EQ(driver->caption(), kTitle);
    driver->press(keysOf(ListCommand::ToggleFilter));
    EXPECT_EQ(driver->rowCount(), 3);
    LogBytes more = records();
    more.raw({0xFF}).text(0x01, "fan").field(0x02, {200});
    dir.write("device.log", more.bytes());
    driver->press(keysOf(ListCommand::Reload));
    EXPECT_EQ(driver->rowCount(), 4);
    EXPECT_EQ(driver->caption(), kTitle + " [" + condition + ": 4 of 6 rows]");

    // The dialog opens with the condition chosen and the filters used in its drop-down; a text
    // taken from it is a text again.
    driver->answerFilter(false, {"valve"});
    driver->press(keysOf(ListCommand::Filter));
    seen = driver->filterDialogSeen();
    EXPECT_TRUE(seen.conditionChosen);
    EXPECT_EQ(seen.recent, std::vector<std::string>{condition});
    EXPECT_EQ(driver->rowCount(), 2);
    EXPECT_EQ(driver->caption(), kTitle + " [valve: 2 of 6 rows]");
    driver->answerFilter(true, {});
    driver->press(keysOf(ListCommand::Filter));
    seen = driver->filterDialogSeen();
    EXPECT_FALSE(seen.conditionChosen);
    EXPECT_EQ(seen.recent, (std::vector<std::string>{"valve", condition}));
    EXPECT_EQ(driver->rowCount(), 2) << "cancelled, the filter stays";
}

TEST_F(FindScenario, CopyTakesTheSelectedRowAndWithCaptionsTheHeadingsToo) {
    TMainForm& main = showForm();
    main.List->SelectRow(2, -1);
    driver->press(keysOf(ListCommand::Copy));
    const std::string end = driver->lineEnd();
    EXPECT_EQ(driver->clipboardText(), "3\tpump" + end);
    driver->press(keysOf(ListCommand::CopyWithCaptions));
    EXPECT_EQ(driver->clipboardText(), "#\tSensor (s01)" + end + "3\tpump" + end);
}

TEST_F(FindScenario, TheContextMenuListsEveryCommandWithItsKeyAndItsState) {
    TMainForm& main = showForm();
    // Nothing selected, nothing looked for, no filter yet, not following.
    std::vector<std::string> expected;
    for (const ListCommandEntry& entry : kListCommands) {
        std::string shown = menuText(entry);
        if (entry.command == ListCommand::Copy || entry.command == ListCommand::EditCaption ||
            entry.command == ListCommand::FindNext || entry.command == ListCommand::FindPrevious ||
            entry.command == ListCommand::ToggleFilter || entry.command == ListCommand::Chart)
            shown += " -"; // a log of text alone has nothing to chart
        expected.push_back(shown);
    }
    EXPECT_EQ(driver->contextMenu(-1), expected);

    // A right click selects the row under the pointer first.
    main.Commands().findNext(FindRequest{"pump", false, true});
    main.Commands().applyFilter(FilterRequest{"VALVE", -1, false, false});
    EXPECT_EQ(driver->selectedRow(), -1) << "the row found is hidden by the filter";
    driver->press(keysOf(ListCommand::Follow));
    EXPECT_EQ(driver->caption(), kTitle + " [VALVE: 4 of 6 rows] [following]");
    const std::vector<std::string> seen = driver->contextMenu(2);
    EXPECT_EQ(driver->selectedRow(), 2);
    ASSERT_EQ(seen.size(), kListCommands.size());
    EXPECT_EQ(seen[0], "Copy\tCtrl+C");
    EXPECT_EQ(seen[2], "Edit caption\tF2");
    EXPECT_EQ(seen[4], "Find next\tF3");
    EXPECT_EQ(seen[8], "Filter on/off\tCtrl+Shift+L +");
    EXPECT_EQ(seen[9], "Chart\u2026\tCtrl+H -");
    EXPECT_EQ(seen[13], "Follow\tCtrl+T +");
    main.Commands().removeFilter();
    EXPECT_EQ(driver->contextMenu(-1)[8], "Filter on/off\tCtrl+Shift+L")
        << "off, and can be turned on again";
    EXPECT_TRUE(driver->messages().empty());
}

/// A long log: "hay" in every row but the last, which holds "needle"; progress shows at once.
class LongWorkScenario : public WindowScenario {
protected:
    LongWorkScenario() {
        std::vector<std::string> sensors(kRows - 1, "hay");
        sensors.emplace_back("needle");
        writeLog(sensors);
        commandProgressDelay = 0ms;
    }

    static constexpr int kRows = 40'000;
};

TEST_F(LongWorkScenario, AFindShowsProgressTakesNoOtherInputAndEscStopsIt) {
    TMainForm& main = showForm();
    // What the user does while the rows are looked at: a key that would move the selection,
    // then Esc.
    std::string progress;
    driver->queueCall([&] { progress = driver->progressCaption(); });
    driver->queueKey("End");
    driver->queueKey("Esc");
    main.Commands().findNext(FindRequest{"needle", false, true});
    EXPECT_EQ(progress, "Finding \u2013 needle");
    EXPECT_EQ(driver->selectedRow(), -1) << "stopped: nothing found, End held back";
    EXPECT_EQ(driver->progressCaption(), "") << "the progress window goes with the work";

    // Left alone, the same find goes to its row; after the work the list takes its keys again.
    main.Commands().findNext(FindRequest{"needle", false, true});
    EXPECT_EQ(driver->selectedRow(), kRows - 1);
    driver->press("Home");
    EXPECT_EQ(driver->selectedRow(), 0);
    EXPECT_TRUE(driver->messages().empty()) << "a stopped find says nothing";
}

TEST_F(LongWorkScenario, NothingTheUserGivesStartsOtherWorkInsideALongFind) {
    TempDir other;
    other.write("dropped.def", definitionText("dropped.log", 2, 'Q', 'L', 0xFF, {"Name (s01)"}));
    other.write("dropped.log", LogBytes().raw({'Q', 'L', 0xFF}).text(0x01, "dropped").bytes());
    TMainForm& main = showForm();
    main.Commands().applyFilter(FilterRequest{"hay", -1, false, false});
    main.Commands().removeFilter();
    main.Live().toggleFollowing();
    const std::filesystem::path before = std::filesystem::current_path();
    // Each way in, once the work has begun: a drop as the window system brings it, which the
    // hold refuses; then a drop, the commands that start work and the follower's look as they
    // would reach the program by any other way, which the program refuses.
    bool running = false;
    driver->queueDrop(other.file("dropped.def"));
    driver->queueCall([&] {
        running = BusyWork::Running();
        main.OnFileDropped(other.file("dropped.def"));
        for (const ListCommand command :
             {ListCommand::FindNext, ListCommand::ToggleFilter, ListCommand::Reload})
            main.List->OnCommand(command);
        main.Live().look();
    });
    EXPECT_NO_THROW(main.Commands().findNext(FindRequest{"needle", false, true}));
    EXPECT_TRUE(running) << "the user's input came while the find ran";
    EXPECT_EQ(driver->selectedRow(), kRows - 1) << "the find went on to its row";
    EXPECT_EQ(driver->rowCount(), kRows) << "no filter came on";
    EXPECT_EQ(driver->cellText(0, 1), "hay") << "no other definition opened";
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(driver->caption(), kTitle + " [following]");
    EXPECT_TRUE(driver->messages().empty());
}

TEST_F(LongWorkScenario, AStoppedFilterLeavesTheTableAsItWas) {
    TMainForm& main = showForm();
    driver->queueKey("Esc");
    main.Commands().applyFilter(FilterRequest{"needle", -1, false, false});
    EXPECT_EQ(driver->rowCount(), kRows);
    EXPECT_EQ(driver->caption(), kTitle) << "no filter named";
    main.Commands().applyFilter(FilterRequest{"needle", -1, false, false});
    EXPECT_EQ(driver->rowCount(), 1);
    EXPECT_EQ(driver->caption(),
              kTitle + " [needle: 1 of " + application.NumberText(kRows) + " rows]");
}

TEST_F(LongWorkScenario, AFitShowsProgressAndAStoppedFitLeavesEveryWidthAsItWas) {
    TMainForm& main = showForm();
    struct Case {
        const char* name;
        std::function<void()> whileInputWaits; // fits with the user's input queued
        std::function<void()> fit;
        std::vector<int> fitted; // the columns it fits
        std::string caption;
    };
    const Case cases[] = {
        {"a divider double click",
         [&] { driver->doubleClickDivider(1); },
         [&] { driver->doubleClickDivider(1); },
         {1},
         "Fitting – Sensor (s01)"},
        {"Ctrl+Num+",
         [&] { driver->giveCommand(ListCommand::FitAllColumns); },
         [&] { driver->press(keysOf(ListCommand::FitAllColumns)); },
         {0, 1},
         "Fitting all columns"},
    };
    ASSERT_EQ(driver->columnCount(), 2);
    for (const Case& c : cases) {
        // Narrow enough that every fit widens each column it fits.
        for (int column = 0; column < 2; ++column)
            driver->setColumnWidth(column, 20 + column);
        // Home would select row 1 were it not held back; Esc stops the fit.
        std::string progress;
        bool busy = false;
        driver->queueCall([&] {
            progress = driver->progressCaption();
            busy = BusyWork::Running();
        });
        driver->queueKey("Home");
        driver->queueKey("Esc");
        c.whileInputWaits();
        EXPECT_EQ(progress, c.caption) << c.name;
        EXPECT_TRUE(busy) << c.name << ": the follower's timer must wait";
        EXPECT_EQ(driver->selectedRow(), -1) << c.name << ": Home held back";
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(driver->columnWidth(column), 20 + column)
                << c.name << ": stopped, column " << column << " keeps its width";

        // Left alone, the same fit widens the columns it fits.
        c.fit();
        for (const int column : c.fitted)
            EXPECT_GT(driver->columnWidth(column), 20 + column) << c.name << ", column " << column;
    }
    EXPECT_FALSE(BusyWork::Running());
    EXPECT_TRUE(driver->messages().empty()) << "a stopped fit says nothing";
    (void)main;
}

/// A log of sensors named after their numbers ("s1", "s2", ...), which grows as a device writes
/// it.
class FollowScenario : public WindowScenario {
protected:
    /// The names of `rows` sensors from `first`.
    static std::vector<std::string> sensors(int first, int rows) {
        std::vector<std::string> names;
        for (int row = first; row < first + rows; ++row) {
            // Appended rather than "s" + the number, which GCC 12 at -O3 wrongly warns of.
            std::string name = "s";
            name += std::to_string(row);
            names.push_back(name);
        }
        return names;
    }

    /// The records of `rows` sensors from `first`.
    static Bytes records(int first, int rows) {
        LogBytes log;
        for (const std::string& name : sensors(first, rows))
            log.raw({0xFF}).text(0x01, name);
        return log.bytes();
    }

    /// Appends `bytes` to the log, as the device writing it does.
    void append(const Bytes& bytes) const {
        std::ofstream log(dir.file("device.log"), std::ios::binary | std::ios::app);
        log.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    /// Waits until the list shows `rows` rows, as a look at the followed log brings them.
    bool waitForRows(int rows) {
        return driver->waitFor([&] { return driver->rowCount() == rows; }, 5s);
    }
};

TEST_F(FollowScenario, FollowingTakesTheRowsAsTheyComeAndF5ReadsAgainKeepingTheSelection) {
    writeLog(sensors(1, 5));
    TMainForm& main = showForm();
    driver->press(keysOf(ListCommand::Follow));
    ASSERT_TRUE(driver->waitFor([&] { return main.State().following; }, 5s));
    EXPECT_EQ(driver->caption(), kTitle + " [following]");
    driver->press("End");
    ASSERT_EQ(driver->selectedRow(), 4);
    // A record cut in the middle of its field: the row comes, and gains its cell later.
    const Bytes next = records(6, 2);
    append(Bytes(next.begin(), next.end() - 2));
    ASSERT_TRUE(waitForRows(7));
    EXPECT_EQ(driver->selectedRow(), 6) << "the selection went on to the new last row";
    EXPECT_EQ(driver->cellText(5, 1), "s6");
    EXPECT_EQ(driver->cellText(6, 1), "") << "its field is not there whole yet";
    append(Bytes(next.end() - 2, next.end()));
    EXPECT_TRUE(driver->waitFor([&] { return driver->cellText(6, 1) == "s7"; }, 5s));

    // Off: the table stays as it is however the log grows, until F5 reads it again.
    driver->press(keysOf(ListCommand::Follow));
    ASSERT_TRUE(driver->waitFor([&] { return !main.State().following; }, 5s));
    EXPECT_EQ(driver->caption(), kTitle);
    append(records(8, 1));
    (void)driver->waitFor([] { return false; }, 2 * LiveLog::kFollowInterval);
    EXPECT_EQ(driver->rowCount(), 7);
    driver->press("Home");
    driver->press(keysOf(ListCommand::Reload));
    EXPECT_TRUE(waitForRows(8));
    EXPECT_EQ(driver->selectedRow(), 0) << "the selected row stays";
    EXPECT_TRUE(driver->messages().empty());
}

TEST_F(FollowScenario, FollowingKeepsTheNewLastRowInSightUnlessTheUserLooksElsewhere) {
    writeLog(sensors(1, 50));
    TMainForm& main = showForm();
    const auto inSight = [&](int row) {
        const int top = main.List->Scrolled().topRow;
        return top <= row && row < top + main.List->RowsOnScreen();
    };
    driver->press("End");
    driver->press(keysOf(ListCommand::Follow));
    ASSERT_TRUE(driver->waitFor([&] { return main.State().following; }, 5s));
    ASSERT_FALSE(inSight(79)) << "the window must be shorter than the log will be";
    append(records(51, 30));
    ASSERT_TRUE(waitForRows(80));
    driver->processEvents();
    EXPECT_EQ(driver->selectedRow(), 79);
    EXPECT_TRUE(inSight(79)) << "the new last row shows, as a tail of the log does";
    driver->press(keysOf(ListCommand::Copy));
    EXPECT_EQ(driver->clipboardText(), "80\ts80" + driver->lineEnd());

    // Scrolled away from the last row: the selection goes on, the view stays.
    main.List->ScrollTo({0, 0});
    append(records(81, 5));
    ASSERT_TRUE(waitForRows(85));
    driver->processEvents();
    EXPECT_EQ(driver->selectedRow(), 84);
    EXPECT_EQ(main.List->Scrolled().topRow, 0);

    // Another row selected: nothing moves.
    driver->press("End");
    driver->press("Up");
    ASSERT_TRUE(driver->waitFor([&] { return driver->selectedRow() == 83; }, 5s));
    const int top = main.List->Scrolled().topRow;
    append(records(86, 5));
    ASSERT_TRUE(waitForRows(90));
    driver->processEvents();
    EXPECT_EQ(driver->selectedRow(), 83);
    EXPECT_EQ(main.List->Scrolled().topRow, top);
    EXPECT_TRUE(driver->messages().empty());
}

TEST_F(FollowScenario, ADefinitionDroppedOnTheWindowOpensFreshInItsOwnFolder) {
    writeLog(sensors(1, 5));
    TempDir other;
    other.write("dropped.def", definitionText("dropped.log", 2, 'Q', 'L', 0xFF, {"Name (s01)"}));
    Bytes log{'Q', 'L'};
    const Bytes body = records(7, 3);
    log.insert(log.end(), body.begin(), body.end());
    other.write("dropped.log", log);
    TMainForm& main = showForm();
    main.List->SelectRow(1, -1);
    driver->drop(other.file("dropped.def"));
    EXPECT_TRUE(waitForRows(3));
    EXPECT_EQ(driver->cellText(0, 1), "s7");
    EXPECT_EQ(driver->selectedRow(), -1) << "a row of the table before is none of this";
    EXPECT_EQ(std::filesystem::current_path(), other.path());
    EXPECT_TRUE(driver->messages().empty());
}

// ---------------------------------------------------------------------------------------------
// The chart

/// A number column beside the text: Reading 10, 50, 20, none, 40, 30 in rows 1 to 6.
class ChartScenario : public WindowScenario {
protected:
    ChartScenario() { writeReadings({10, 50, 20, -1, 40, 30}); }

    /// A record a reading, -1 for none.
    void writeReadings(const std::vector<int>& readings) const {
        LogBytes log;
        log.raw({'Q', 'L'});
        for (std::size_t at = 0; at < readings.size(); ++at) {
            log.raw({0xFF});
            log.text(0x01, "sensor-" + std::to_string(at + 1));
            if (readings[at] >= 0)
                log.field(0x05, {static_cast<std::uint8_t>(readings[at]), 0, 0, 0});
        }
        dir.write("device.log", log.bytes());
        dir.write("scenario.def", definitionText("device.log", 2, 'Q', 'L', 0xFF,
                                                 {"Sensor (s01)", "Reading (n05)"}));
    }
};

TEST_F(WindowScenario, ChartSaysSoWhenNoColumnHoldsNumbers) {
    writeLog({"VALVE-A", "pump"});
    TMainForm& main = showForm();
    driver->press(keysOf(ListCommand::Chart));
    EXPECT_FALSE(main.Chart().isOpen());
    EXPECT_EQ(driver->messages(),
              (std::vector<SeenMessage>{{kTitle, "No column holds numbers to chart."}}));
}

TEST_F(ChartScenario, CtrlHChartsTheNumbersAndAClickOrTheCursorSelectsTheRow) {
    TMainForm& main = showForm();
    driver->press(keysOf(ListCommand::Chart));
    ChartWindow& chart = main.Chart();
    ASSERT_TRUE(chart.isOpen());
    TPaintedWindow& window = *chart.window();
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(window.Caption(), "Chart \u2013 Reading (n05)");
    const std::string summary =
        "Reading (n05): 5 values, minimum 10 (row 1), maximum 50 (row 2), mean 30, from 1 to 6";
    EXPECT_EQ(driver->accessibleText(window), (std::pair<std::string, std::string>{summary, ""}));

    // A click on row 5's point selects it in the table.
    driver->paint(window);
    const std::optional<PixelPoint> fifth = chart.view()->pointOnScreen(4, 0);
    ASSERT_TRUE(fifth.has_value());
    driver->clickIn(window, *fifth);
    EXPECT_EQ(driver->selectedRow(), 4);

    // The cursor goes from value to value, passing row 4, which has none; the table and the
    // screen reader follow.
    driver->press("Right");
    EXPECT_EQ(driver->selectedRow(), 5);
    driver->press("Left");
    driver->press("Left");
    EXPECT_EQ(driver->selectedRow(), 2);
    EXPECT_EQ(driver->accessibleText(window).second, "Row 3, Reading (n05) 20");

    // Ctrl+C copies the summary; Ctrl+H again keeps the one chart; Esc closes it.
    driver->press("Ctrl+C");
    EXPECT_EQ(driver->clipboardText(), summary);
    driver->press(keysOf(ListCommand::Chart));
    EXPECT_EQ(main.Chart().window(), &window);
    driver->press("Esc");
    EXPECT_FALSE(window.Visible());
    EXPECT_FALSE(chart.isOpen());
    EXPECT_TRUE(driver->messages().empty());
}

TEST_F(ChartScenario, TheChartFollowsTheTablesFilter) {
    TMainForm& main = showForm();
    driver->press(keysOf(ListCommand::Chart));
    ASSERT_TRUE(main.Chart().isOpen());
    main.Commands().applyFilter(FilterRequest{"sensor-5", -1, false, true});
    ASSERT_TRUE(main.Chart().isOpen());
    EXPECT_EQ(main.Chart().view()->summary(),
              "Reading (n05): 4 values, minimum 10 (row 1), maximum 50 (row 2), mean 27.5, from 1 "
              "to 6")
        << "inverted: every row but the fifth";
}

TEST_F(ChartScenario, F5ChartsTheLogAnewAndAnotherDefinitionClosesTheChart) {
    TMainForm& main = showForm();
    driver->press(keysOf(ListCommand::Chart));
    ASSERT_TRUE(main.Chart().isOpen());
    // The log gained a row; F5, pressed in the chart, reads it and charts it.
    writeReadings({10, 50, 20, -1, 40, 30, 99});
    driver->press(keysOf(ListCommand::Reload));
    ASSERT_TRUE(main.Chart().isOpen());
    EXPECT_EQ(main.Chart().view()->summary(),
              "Reading (n05): 6 values, minimum 10 (row 1), maximum 99 (row 7), mean 41.5, from 1 "
              "to 7");
    EXPECT_TRUE(main.Chart().window()->Visible());
    // Another definition opened (as Ctrl+O or a drop opens it) closes the chart.
    ASSERT_TRUE(main.Live().openDefinition((dir.path() / "scenario.def").string()));
    EXPECT_FALSE(main.Chart().isOpen());
    EXPECT_FALSE(main.Chart().window()->Visible());
    EXPECT_TRUE(driver->messages().empty());
}

TEST_F(WindowScenario, APaintedSpikeLandsInItsPixelColumn) {
    // A hundred thousand rows of small values and one spike, painted by the window system's
    // painter: the spike's pixel column is the only one that reaches the plot's top.
    LogTable table;
    table.addDefinitionColumns({"Reading (n05)"});
    constexpr int kSpikeRow = 61234;
    for (int row = 0; row < 100000; ++row) {
        table.startRow();
        const std::uint8_t value = row == kSpikeRow ? 250 : static_cast<std::uint8_t>(row % 10);
        const std::uint8_t field[1] = {value};
        table.addField(0x05, field);
    }
    auto data = std::make_unique<chart::ChartData>(table, std::vector<int>{1}, -1);
    ASSERT_TRUE(data->add({table.rowCount(), {}}));
    chart::ChartView view({"#", "Reading (n05)"}, {1}, {},
                          [](long long number) { return std::to_string(number); });
    view.setData(std::move(data), chart::ChartChoice{{1}, -1, false});
    const PixelImage image =
        paintImage(640, 400, [&](Painter& painter) { view.paint(painter, 640, 400); });
    const PixelRect plot = view.plot();
    const chart::XView xView{view.low(), view.high(), plot.right - plot.left};
    const int expected = plot.left + static_cast<int>(xView.column(kSpikeRow + 1));
    const Rgb colour = chart::ChartView::seriesColour(0);
    std::vector<int> reaching;
    // The spike reaches the top of the plot, below the margin of its values' range.
    const int top = plot.top + (plot.bottom - plot.top) / 8;
    for (int x = plot.left + 1; x < plot.right - 1; ++x)
        if (image.at(x, top) == colour) reaching.push_back(x);
    // The smallest block of rows holding the spike may straddle two pixel columns, which both
    // then show its span.
    ASSERT_FALSE(reaching.empty());
    EXPECT_LE(reaching.size(), 2u);
    EXPECT_LE(reaching.back() - reaching.front(), 1);
    EXPECT_NE(std::find(reaching.begin(), reaching.end(), expected), reaching.end());
    // And the columns beside it are drawn, low down.
    for (const int x : {expected - 3, expected + 3}) {
        bool drawn = false;
        for (int y = (plot.top + plot.bottom) / 2; y < plot.bottom; ++y)
            drawn = drawn || image.at(x, y) == colour;
        EXPECT_TRUE(drawn) << "column " << x;
    }
}

} // namespace
} // namespace quillet::test
