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
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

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
    EXPECT_EQ(run.boxes[0].details, "");
    EXPECT_EQ(run.boxes[1].text, "Wrong log version.");
    EXPECT_EQ(run.boxes[1].details,
              "device.log: byte 0: version bytes 58 59, the definition wants 51 4C");
}

TEST_F(LiveLogTest, AFailedOpenOrFollowSaysWhyAndWhereInTheBoxsDetails) {
    TempDir other;
    other.write("bad.def", "other.log\n1b\n1\n0\n255\nName (s01)\n");
    // A log with no record yet, which then gains a field before its first record.
    TempDir empty;
    empty.write("empty.def", definitionText("empty.log", 2, 'Q', 'L', 0xFF, {"Name (s01)"}));
    empty.write("empty.log", Bytes{'Q', 'L'});
    const ViewerRun run = runViewer([&](TMainForm& form) {
        EXPECT_FALSE(form.Live().openDefinition(other.file("bad.def")));
        EXPECT_EQ(form.Model().rowCount(), 5) << "the table shown stays";
        ASSERT_TRUE(form.Live().openDefinition(empty.file("empty.def")));
        form.Live().toggleFollowing();
        const Bytes early = LogBytes().text(0x01, "early").bytes();
        std::ofstream(empty.file("empty.log"), std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(early.data()),
                   static_cast<std::streamsize>(early.size()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Caption() == kTitle; }, 3000))
            << "following stops";
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[0].text, ".DEF or .LOG corrupted");
    EXPECT_EQ(run.boxes[0].details, "bad.def:2: header length is not a number: '1b'");
    EXPECT_EQ(run.boxes[1].text, ".DEF or .LOG corrupted");
    EXPECT_EQ(run.boxes[1].details, "empty.log: byte 2: field before the first record");
}

TEST_F(LiveLogTest, ANameIsShownWithTheBytesThatTakeNoRoomWrittenOut) {
    TempDir other;
    // Saved by an editor with a byte-order mark: the log's name starts with it.
    other.write("marked.def",
                "\xEF\xBB\xBF" + definitionText("device.log", 2, 'Q', 'L', 0xFF, {"Name (s01)"}));
    other.write("device.log", Bytes{'Q', 'L'});
    const ViewerRun run = runViewer([&](TMainForm& form) {
        EXPECT_FALSE(form.Live().openDefinition(other.file("marked.def")));
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "Cannot open \"\\xEF\\xBB\\xBFdevice.log\".");
}

TEST_F(LiveLogTest, AMissingDefinitionTypedInTheOpenDialogIsSaidToBeMissing) {
    const std::string missing = dir.file("missing.def");
    const ViewerRun run = runViewer([&](TMainForm& form) {
        // The name typed into the dialog's file name field, then Enter; a dialog that is still
        // there after that refused the name, and is closed.
        QTimer typing;
        bool typed = false;
        QObject::connect(&typing, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (typed) {
                dialog->close();
                return;
            }
            typed = true;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(missing));
            QTest::keyClick(name, Qt::Key_Return);
        });
        typing.start(10);
        QTest::keyClick(&form.List->Window(), Qt::Key_O, Qt::ControlModifier);
        typing.stop();
        EXPECT_TRUE(typed) << "the Open dialog showed";
        EXPECT_EQ(form.Model().rowCount(), 5) << "the table shown stays";
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 1u) << "the dialog's own \"File not found\" comes first";
    EXPECT_EQ(run.boxes[0].text.toStdString(), "Cannot open \"" + missing + "\".");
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
    EXPECT_EQ(run.boxes[0].text.toStdString(), "Cannot open \"" + dir.file("missing.def") + "\".")
        << "by the path chosen";
}

TEST_F(LiveLogTest, AShownLogThatChangesIsReadAnewBeforeItsRowsAreReadAndNeverMixed) {
    // Not followed: the rows are read from the log when they are shown, so whatever reads them
    // first finds out whether the log still holds them.
    const auto logOf = [](char letter, int rows) {
        Bytes bytes{'Q', 'L'};
        for (int row = 1; row <= rows; ++row) {
            std::string name(1, letter); // appended: GCC 12 warns of + to_string falsely
            name += std::to_string(row);
            const Bytes record = LogBytes().raw({0xFF}).text(0x01, name).bytes();
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        return bytes;
    };
    struct Change {
        const char* name;
        std::function<void()> make;
        int rows;          ///< the table's afterwards
        std::string first; ///< its first cell afterwards
    };
    const Change changes[] = {
        {"appended to", [&] { append(records(6, 2).bytes()); }, 5, "s1"},
        {"cut short", [&] { dir.write(kLogName, logOf('s', 3)); }, 3, "s1"},
        {"written anew to the same size", [&] { dir.write(kLogName, logOf('t', 5)); }, 5, "t1"},
        {"replaced under its name",
         [&] {
             std::filesystem::rename(dir.file(kLogName), dir.file("old.log"));
             dir.write(kLogName, logOf('t', 2));
         },
         5, "s1"},
        {"deleted", [&] { std::filesystem::remove(dir.file(kLogName)); }, 5, "s1"},
    };
    struct Moment {
        const char* name;
        std::function<void(TMainForm&)> act;
    };
    const Moment moments[] = {
        {"the timer's look", [](TMainForm& form) { form.Live().look(); }},
        {"a copy",
         [](TMainForm& form) {
             form.List->SelectRow(0, -1);
             QTest::keyClick(&form.List->Window(), Qt::Key_C, Qt::ControlModifier);
         }},
        {"a find", [](TMainForm& form) { form.Commands().findNext(FindRequest{"1"}); }},
        {"a filter",
         [](TMainForm& form) {
             form.Commands().applyFilter(FilterRequest{"1", -1, false, false});
         }},
        {"a fit",
         [](TMainForm& form) {
             const int columns[] = {1};
             form.Commands().runFitting(columns, [](const auto&) { return true; });
         }},
    };
    for (const Change& change : changes) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(change.name) + ", then " + moment.name);
            dir.write(kLogName, logOf('s', 5));
            const ViewerRun run = runViewer([&](TMainForm& form) {
                change.make();
                moment.act(form);
                const LogTable& table = form.Model().table();
                EXPECT_EQ(table.rowCount(), change.rows);
                EXPECT_EQ(table.cellText(0, 1), change.first);
                EXPECT_FALSE(table.readFailure());
            });
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.boxes.empty());
            std::filesystem::remove(dir.file("old.log"));
        }
    }
}

} // namespace
} // namespace quillet::test
