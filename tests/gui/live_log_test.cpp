// The log after the start-up load: following it while it grows, reading it again, opening
// another definition, as a user sees them in the window.
#include "app/live_log.h"
#include "app/main_form.h"
#include "app/viewer_commands.h"
#include "platform/application.h"
#include "platform/list_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_window.h"
#include "viewer_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fstream>

namespace quillet::test {
namespace {

const std::string kTitle = "Tessaro's QM4100 Log Viewer";

/// `rows` records, each with a sensor named after its number ("s1", "s2", ...), from `first`.
LogBytes records(int first, int rows) {
    LogBytes log;
    for (int row = first; row < first + rows; ++row) {
        log.raw({0xFF});
        std::string name = "s";
        name += std::to_string(row);
        log.text(0x01, name);
    }
    return log;
}

class LiveLogTest : public ViewerTest {
protected:
    LiveLogTest() {
        writeDefinition(sampleDefinition());
        LogBytes log;
        log.raw({'Q', 'L'});
        Bytes bytes = log.bytes();
        const Bytes body = records(1, 5).bytes();
        bytes.insert(bytes.end(), body.begin(), body.end());
        dir.write(kLogName, bytes);
    }

    /// Appends `bytes` to the log, as the device writing it does.
    void append(const Bytes& bytes) const {
        std::ofstream log(dir.file(kLogName), std::ios::binary | std::ios::app);
        log.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(LiveLogTest, CtrlTFollowsTheLogAsItGrowsAndTheSelectionOnTheLastRowGoesAlong) {
    const ViewerRun run = runViewer([&](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(form.Caption(), kTitle + " [following]");
        QTest::keyClick(&list, Qt::Key_End);
        ASSERT_EQ(form.List->SelectedRow(), 4);
        // A record cut in the middle of its field: the row comes, and gains its cell later.
        Bytes next = records(6, 2).bytes();
        const Bytes cut(next.begin(), next.end() - 2);
        append(cut);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Model().rowCount() == 7; }, 3000));
        EXPECT_EQ(form.List->SelectedRow(), 6) << "the selection went on to the new last row";
        EXPECT_EQ(form.Model().text(5, 1), "s6");
        EXPECT_EQ(form.Model().text(6, 1), "") << "its field is not there whole yet";
        append(Bytes(next.end() - 2, next.end()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Model().text(6, 1) == "s7"; }, 3000));

        // Off: the table stays as it is however the log grows.
        QTest::keyClick(&list, Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(form.Caption(), kTitle);
        append(records(8, 1).bytes());
        QTest::qWait(2 * static_cast<int>(LiveLog::kFollowInterval.count()));
        EXPECT_EQ(form.Model().rowCount(), 7);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
}

TEST_F(LiveLogTest, FollowingKeepsTheNewLastRowInSightUnlessTheUserLooksElsewhere) {
    Bytes log{'Q', 'L'};
    const Bytes body = records(1, 50).bytes();
    log.insert(log.end(), body.begin(), body.end());
    dir.write(kLogName, log);
    const ViewerRun run = runViewer([&](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        const auto inSight = [&](int row) {
            const int top = form.List->Scrolled().topRow;
            return top <= row && row < top + form.List->RowsOnScreen();
        };
        QTest::keyClick(&list, Qt::Key_End);
        QTest::keyClick(&list, Qt::Key_T, Qt::ControlModifier);
        ASSERT_FALSE(inSight(79)) << "the window must be shorter than the log will be";
        append(records(51, 30).bytes());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Model().rowCount() == 80; }, 3000));
        EXPECT_EQ(form.List->SelectedRow(), 79);
        EXPECT_TRUE(inSight(79)) << "the new last row shows, as a tail of the log does";
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "80\ts80\t\t\n");

        // Scrolled away from the last row: the selection goes on, the view stays.
        form.List->ScrollTo({0, 0});
        append(records(81, 5).bytes());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Model().rowCount() == 85; }, 3000));
        EXPECT_EQ(form.List->SelectedRow(), 84);
        EXPECT_EQ(form.List->Scrolled().topRow, 0);

        // Another row selected: nothing moves.
        QTest::keyClick(&list, Qt::Key_End);
        QTest::keyClick(&list, Qt::Key_Up);
        const TListView::ScrollPlace before = form.List->Scrolled();
        append(records(86, 5).bytes());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Model().rowCount() == 90; }, 3000));
        EXPECT_EQ(form.List->SelectedRow(), 83);
        EXPECT_EQ(form.List->Scrolled().topRow, before.topRow);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
}

/// Looks at the log for a moment only, as a look does at a burst that takes longer to read.
class ShortLookTest : public LiveLogTest {
protected:
    ShortLookTest() { followLookTime = std::chrono::milliseconds(0); }
    ~ShortLookTest() override { followLookTime = LiveLog::kLookTime; }
};

/// `rows` records from `first`, each with a text long enough that a few thousand fill more
/// than one piece of reading.
LogBytes longRecords(int first, int rows) {
    LogBytes log;
    const std::string filler(240, 'x');
    for (int row = first; row < first + rows; ++row) {
        log.raw({0xFF});
        std::string text = "s";
        text += std::to_string(row);
        text += filler;
        log.text(0x01, text);
    }
    return log;
}

TEST_F(ShortLookTest, ALookShowsTheRowsReadInItsTimeAndTheNextReadsOn) {
    const ViewerRun run = runViewer([&](TMainForm& form) {
        form.Live().toggleFollowing();
        append(longRecords(6, 3000).bytes());
        form.Live().look();
        const int shown = form.Model().rowCount();
        EXPECT_GT(shown, 5) << "a look reads some, and what it read shows";
        EXPECT_LT(shown, 3005) << "the look stopped when its time was up";
        for (int look = 0; look < 100 && form.Model().rowCount() < 3005; ++look)
            form.Live().look();
        ASSERT_EQ(form.Model().rowCount(), 3005);
        EXPECT_EQ(form.Model().text(3004, 1).substr(0, 6), "s3005x");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
}

TEST_F(ShortLookTest, ALogThatGainedMuchIsReadToItsEndAsLongWork) {
    const ViewerRun run = runViewer([&](TMainForm& form) {
        form.Live().toggleFollowing();
        // More than a look leaves for the next: the rest is read at once, with progress.
        const int rows = static_cast<int>(LiveLog::kCatchUpBytes / 240) + 2000;
        const LogBytes burst = longRecords(6, rows);
        ASSERT_GT(burst.bytes().size(), LiveLog::kCatchUpBytes + (std::size_t{1} << 18));
        append(burst.bytes());
        form.Live().look();
        EXPECT_EQ(form.Model().rowCount(), 5 + rows);
        EXPECT_EQ(form.Caption(), kTitle + " [following]");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
}

TEST_F(LiveLogTest, NewRowsAreFilteredAsTheyComeAndTheCountsFollow) {
    const ViewerRun run = runViewer([&](TMainForm& form) {
        form.Commands().applyFilter(FilterRequest{"s1", -1, false, false});
        EXPECT_EQ(form.Caption(), kTitle + " [s1: 1 of 5 rows]");
        form.Live().toggleFollowing();
        append(records(6, 6).bytes()); // s6 ... s11
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Model().table().rowCount() == 11; }, 3000));
        EXPECT_EQ(form.Model().rowCount(), 3) << "s1, s10, s11";
        EXPECT_EQ(form.Model().text(2, 0), "11");
        EXPECT_EQ(form.Caption(), kTitle + " [s1: 3 of 11 rows] [following]");
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(LiveLogTest, AFollowedLogIsNotReadAgainWhileABoxWaitsForTheUser) {
    const ViewerRun run = runViewer([&](TMainForm& form) {
        form.Live().toggleFollowing();
        // Written anew, shorter: the next look reads it again, but not under the box.
        Bytes shorter{'Q', 'L'};
        const Bytes body = records(1, 3).bytes();
        shorter.insert(shorter.end(), body.begin(), body.end());
        dir.write(kLogName, shorter);
        int rowsUnderTheBox = -1;
        QTimer::singleShot(0, &form.Window(), [&] {
            form.Live().look();
            rowsUnderTheBox = form.Model().rowCount();
        });
        Application->MessageBox("Waiting.", kTitle, MB_OK);
        EXPECT_EQ(rowsUnderTheBox, 5);
        form.Live().look();
        EXPECT_EQ(form.Model().rowCount(), 3) << "read again once the box has gone";
        EXPECT_EQ(form.Caption(), kTitle + " [following]");
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "Waiting.");
}

TEST_F(LiveLogTest, F5ReadsTheLogAgainAndKeepsThePlace) {
    const ViewerRun run = runViewer([&](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        form.List->Items()[1].SetCaption("checked");
        form.List->SetColumnWidth(1, 140);
        form.Commands().applyFilter(FilterRequest{"s", -1, false, false});
        form.List->SelectRow(3, -1);
        append(records(6, 2).bytes());
        QTest::keyClick(&list, Qt::Key_F5);
        EXPECT_EQ(form.Model().table().rowCount(), 7);
        EXPECT_EQ(form.Model().text(1, 0), "checked") << "the edited caption stays";
        EXPECT_EQ(form.List->ColumnWidth(1), 140) << "the dragged width stays";
        EXPECT_EQ(form.List->SelectedRow(), 3) << "the selected row stays";
        EXPECT_EQ(form.Caption(), kTitle + " [s: 7 of 7 rows]") << "the filter stays";
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
}

TEST_F(LiveLogTest, AReloadThatFailsSaysWhyAndKeepsTheTableAndTheProgram) {
    const ViewerRun run = runViewer([&](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        std::filesystem::rename(dir.file(kLogName), dir.file("elsewhere.log"));
        QTest::keyClick(&list, Qt::Key_F5);
        EXPECT_EQ(form.Model().rowCount(), 5);
        // A log whose version is not the definition's.
        dir.write(kLogName, Bytes{'X', 'Y', 0xFF});
        QTest::keyClick(&list, Qt::Key_F5);
        EXPECT_EQ(form.Model().rowCount(), 5);
        EXPECT_EQ(form.Model().text(4, 1), "s5");
    });
    EXPECT_EQ(run.status, 0) << "the program went on";
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[0].text, "Cannot open \"device.log\".");
    EXPECT_EQ(run.boxes[0].caption, "Error");
    EXPECT_EQ(run.boxes[1].text, "Wrong log version.");
}

TEST_F(LiveLogTest, AnotherDefinitionOpensFreshInItsOwnFolder) {
    TempDir other;
    other.write("other.def", definitionText("other.log", 2, 'Q', 'L', 0xFF, {"Name (s01)"}));
    LogBytes log;
    log.raw({'Q', 'L'});
    const Bytes head = log.bytes();
    Bytes bytes = head;
    const Bytes body = records(100, 2).bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    other.write("other.log", bytes);
    const ViewerRun run = runViewer([&](TMainForm& form) {
        form.List->Items()[0].SetCaption("edited");
        form.Commands().applyFilter(FilterRequest{"s", -1, false, false});
        form.List->SelectRow(1, -1);
        EXPECT_TRUE(form.Live().openDefinition(other.file("other.def")));
        EXPECT_EQ(form.List->SelectedRow(), -1) << "a row of the table before is none of this";
        EXPECT_EQ(std::filesystem::current_path(), other.path());
        EXPECT_EQ(form.Model().rowCount(), 2);
        EXPECT_EQ(form.Model().columnCaption(1), "Name (s01)");
        EXPECT_EQ(form.Model().text(0, 0), "1") << "no edits carried over";
        EXPECT_EQ(form.Caption(), kTitle) << "no filter carried over";
        // One that cannot be opened leaves the table and the folder as they were.
        EXPECT_FALSE(form.Live().openDefinition(dir.file("missing.def")));
        EXPECT_EQ(std::filesystem::current_path(), other.path());
        EXPECT_EQ(form.Model().rowCount(), 2);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "Cannot open \"missing.def\".");
}

TEST_F(LiveLogTest, ADefinitionDroppedOnTheWindowOpens) {
    TempDir other;
    other.write("dropped.def", definitionText("dropped.log", 2, 'Q', 'L', 0xFF, {"Name (s01)"}));
    Bytes bytes{'Q', 'L'};
    const Bytes body = records(7, 3).bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    other.write("dropped.log", bytes);
    const ViewerRun run = runViewer([&](TMainForm& form) {
        QWidget& window = form.Window();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other.file("dropped.def")))});
        const QPoint at = window.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "a definition file may be dropped";
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        EXPECT_EQ(form.Model().rowCount(), 3);
        EXPECT_EQ(form.Model().text(0, 1), "s7");
        EXPECT_EQ(std::filesystem::current_path(), other.path());
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
}

} // namespace
} // namespace quillet::test
