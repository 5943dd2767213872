// Find, go to, filter and fitting as a user gives them: keys, dialogs, the selection, boxes and
// caption, and the long work they run.
#include "app/busy_work.h"
#include "app/live_log.h"
#include "app/main_form.h"
#include "app/viewer_commands.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/list_view.h"
#include "platform/qt/find_window.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_model_adapter.h"
#include "platform/qt/list_window.h"
#include "viewer_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace quillet::test {
namespace {

// The caption without a filter. The filter tests add the bracketed part to it, and the message
// boxes must carry it unchanged.
const QString kTitle = QStringLiteral("Tessaro's QM4100 Log Viewer");

/// Six records: sensors VALVE-A, VALVE-B, pump, valve-b, VALVE-B, and one without fields.
LogBytes findLog() {
    LogBytes log;
    log.raw({'Q', 'L'});
    // Ignoring case, "valve-b" matches at indexes 1, 3 and 4. The tests build on these places, so
    // a sensor added or moved here shifts their expected rows.
    for (const char* sensor : {"VALVE-A", "VALVE-B", "pump", "valve-b", "VALVE-B"}) {
        log.raw({0xFF});
        log.text(0x01, sensor);
    }
    // A record started but given no field: it still counts as row 6, and has no sensor text for a
    // filter to find.
    log.raw({0xFF});
    return log;
}

/// Answers the next modal dialog (not a message box) with `answer`, once it shows.
void answerDialog(const std::function<void(QDialog&)>& answer) {
    // The dialog runs its own event loop inside the key press that opens it, so the answer must be
    // arranged beforehand and given from a timer. The timer is on the heap because it outlives
    // this function.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A message box is a QDialog too; without the second test a box would be answered in place
        // of the dialog.
        if (dialog == nullptr || qobject_cast<QMessageBox*>(dialog) != nullptr) return;
        // Stopped before answering: an answer may itself bring up a box with its own event loop,
        // where a timer still running would fire again and answer the dialog a second time.
        poll->stop();
        // The timer is still inside its own signal here, so it is deleted later, not at once.
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start(10);
}

/// Types `number` in the Go To dialog and presses OK; when the dialog refuses it and stays, with
/// the number selected for another, cancels it and returns false.
bool typeRowNumber(QDialog& dialog, const QString& number) {
    auto* field = dialog.findChild<QLineEdit*>();
    field->setText(number);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // OK is handled within click(), so by now the dialog has either closed with the number taken
    // or stayed open with it refused.
    if (!dialog.isVisible()) return true;
    EXPECT_EQ(field->selectedText(), number) << "the refused number is selected";
    // The dialog has to be closed here, or the key press that opened it would not return to the
    // test.
    dialog.reject();
    return false;
}

// The log is on disk before a test body starts, since runViewer opens the viewer on the files it
// finds there.
class FindTest : public ViewerTest {
protected:
    FindTest() {
        writeDefinition(sampleDefinition());
        dir.write(kLogName, findLog().bytes());
    }
};

// The matches lie at indexes 1, 3 and 4. The test walks them downwards and round the end, then
// upwards round the start, and last looks for a text no row holds. Going round is told in the
// window's note, a failed search in a box.
TEST_F(FindTest, FindNextGoesRoundTheEndOnceAndSaysWhenNothingMatches) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        // F3 with nothing looked for yet opens the Find window.
        QTest::keyClick(&list, Qt::Key_F3);
        TFindWindow* find = form.Commands().findWindow();
        ASSERT_NE(find, nullptr);
        EXPECT_TRUE(find->IsShown());
        // The reference is used on after close() below: a closed Find window is hidden, not
        // destroyed, and keeps its text and its note.
        backend::FindDialog& window = find->Window();
        window.textField().setText("valve-b");
        QTest::keyClick(&window.textField(), Qt::Key_Return);
        EXPECT_EQ(form.List->SelectedRow(), 1) << "the first match from row 1 on";
        EXPECT_EQ(list.markedCell(), list.Model().index(1, 1)) << "the matching cell is marked";
        // F3 from the main window goes on after the selected row, also once it is closed.
        window.close();
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_F3);
        EXPECT_EQ(form.List->SelectedRow(), 3);
        QTest::keyClick(&list, Qt::Key_F3);
        EXPECT_EQ(form.List->SelectedRow(), 4);
        QTest::keyClick(&list, Qt::Key_F3);
        EXPECT_EQ(form.List->SelectedRow(), 1) << "round the end";
        EXPECT_EQ(window.note().text(), "Continued from the top");
        QTest::keyClick(&list, Qt::Key_F3, Qt::ShiftModifier);
        // Upwards from index 1 only VALVE-A is left, which does not match, so the search goes on
        // from the end and stops at index 4.
        EXPECT_EQ(form.List->SelectedRow(), 4) << "Shift+F3 goes up, round the start";
        EXPECT_EQ(window.note().text(), "Continued from the bottom");
        // Match case: only the rows written in capitals.
        window.matchCase().setChecked(true);
        window.textField().setText("VALVE-B");
        QTest::mouseClick(&window.findNextButton(), Qt::LeftButton);
        EXPECT_EQ(form.List->SelectedRow(), 1) << "down from row 5, past row 4's small letters";
        EXPECT_EQ(window.note().text(), "Continued from the top");

        // Nothing matches: a box says so and the selection stays.
        window.textField().setText("zz");
        QTest::mouseClick(&window.findNextButton(), Qt::LeftButton);
        EXPECT_EQ(form.List->SelectedRow(), 1);
        // Moving the selection ends the cell's mark.
        list.setFocus();
        // The mark was on the cell found last, in row 1; a key that moves the selection is enough
        // to clear it.
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_FALSE(list.markedCell().isValid());
    });
    EXPECT_EQ(run.status, 0);
    // Exactly one box in the whole run: going round the end or the start must not raise one.
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "Cannot find \"zz\".");
    EXPECT_EQ(run.boxes[0].caption, kTitle);
}

// The colours are read from a picture of the list, because the mark exists only in what is
// painted; the selection model knows nothing of a single matching cell.
TEST_F(FindTest, TheMatchShowsInTheSelectionsColoursBesideTheHighlightedFirstCell) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        form.Commands().findNext(FindRequest{"pump", false, true});
        ASSERT_EQ(form.List->SelectedRow(), 2);
        const QImage shown = list.viewport()->grab().toImage();
        // Beside the texts, at the top of each cell.
        const auto background = [&](int row, int column) {
            // Sampled 3 pixels in from the right edge and 2 down from the top, clear of the text,
            // so the pixel shows the cell's background.
            const QRect cell = list.visualRect(list.Model().index(row, column));
            return shown.pixelColor(cell.right() - 3, cell.top() + 2);
        };
        // The style shades a selection a little by where it lies.
        const auto near = [](const QColor& one, const QColor& other) {
            // Each colour channel may differ by up to 11 of 255; a selected and a plain background
            // must be further apart than that in at least one channel.
            return std::abs(one.red() - other.red()) < 12 &&
                   std::abs(one.green() - other.green()) < 12 &&
                   std::abs(one.blue() - other.blue()) < 12;
        };
        EXPECT_FALSE(near(background(2, 0), background(1, 0)))
            << "the first cell shows the selection";
        EXPECT_TRUE(near(background(2, 1), background(2, 0))) << "the match in the same colours";
        // Compared exactly, unlike the selected cells: a plain background has no shading that
        // would need a tolerance.
        EXPECT_EQ(background(2, 2), background(1, 2)) << "the rest of the row as it was";
        // Gone once the selection moves on.
        QTest::keyClick(&list, Qt::Key_Down);
        const QImage after = list.viewport()->grab().toImage();
        const QRect cell = list.visualRect(list.Model().index(2, 1));
        // background() still reads the first picture, where row 1 was neither selected nor marked,
        // so its cell gives the plain colour to compare with.
        EXPECT_EQ(after.pixelColor(cell.right() - 3, cell.top() + 2), background(1, 1));
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(FindTest, GoToTakesARowsOwnNumberAndSaysWhereNumbersRun) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        // Row 2 gets a caption that is no number. Typing "2" must still reach it, so Go To cannot
        // be searching the captions.
        form.List->Items()[1].SetCaption("renamed");
        QStringList refused;
        // "2" leads to index 1, "7" is refused because there are six rows, and "6" leads to index
        // 5. The refusal comes between two good numbers to show that it leaves the selection at
        // index 1.
        for (const char* typed : {"2", "7", "6"}) {
            answerDialog([&refused, typed](QDialog& dialog) {
                if (!typeRowNumber(dialog, typed)) refused << typed;
            });
            QTest::keyClick(&list, Qt::Key_G, Qt::ControlModifier);
            if (QString(typed) == "7") {
                EXPECT_EQ(form.List->SelectedRow(), 1) << "row 7 does not exist";
            }
        }
        EXPECT_EQ(refused, QStringList{"7"});
        EXPECT_EQ(form.List->SelectedRow(), 5);
        // A cancelled dialog changes nothing and raises no box, so the single box counted below is
        // the one for "7".
        answerDialog([](QDialog& dialog) { dialog.reject(); });
        QTest::keyClick(&list, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(form.List->SelectedRow(), 5);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "Row numbers run from 1 to 6.");
    EXPECT_EQ(run.boxes[0].caption, kTitle);
}

TEST_F(FindTest, AFilterShowsTheMatchingRowsWithTheirNumbersAndNamesItselfInTheCaption) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const backend::FormWindow& window = form.Window();
        list.setFocus();
        // Index 3 is row 4, "valve-b", a row the filter keeps. The test follows this record
        // through the filter and back.
        form.List->SelectRow(3, -1);
        answerDialog([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>()->setText("valve-b");
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::keyClick(&list, Qt::Key_L, Qt::ControlModifier);
        // Rows 2, 4 and 5 remain, captioned by their own numbers and not by 1 to 3.
        ASSERT_EQ(form.List->Items().Count(), 3);
        EXPECT_EQ(form.List->Items()[0].Caption(), "2");
        EXPECT_EQ(form.List->Items()[2].Caption(), "5");
        // The selection belongs to the record, not to the place: row 4 moves from index 3 to index
        // 1 while filtered, and is at index 3 again once the filter is off.
        EXPECT_EQ(form.List->SelectedRow(), 1) << "row 4 stays selected";
        EXPECT_EQ(window.windowTitle(), kTitle + " [valve-b: 3 of 6 rows]");
        // A screen reader hears the rows shown, by their own numbers.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&list);
        ASSERT_TRUE(table != nullptr && table->tableInterface() != nullptr);
        EXPECT_EQ(table->tableInterface()->rowCount(), 3);
        EXPECT_EQ(table->tableInterface()->cellAt(2, 0)->text(QAccessible::Name), "5");
        // Go To finds a hidden row hidden.
        bool taken = true;
        answerDialog([&taken](QDialog& dialog) { taken = typeRowNumber(dialog, "1"); });
        QTest::keyClick(&list, Qt::Key_G, Qt::ControlModifier);
        // Row 1 exists but is filtered out, so the number is refused like one out of range, though
        // with a text of its own in the box.
        EXPECT_FALSE(taken);
        // Off, and on again with the last text.
        QTest::keyClick(&list, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(form.List->Items().Count(), 6);
        EXPECT_EQ(window.windowTitle(), kTitle);
        EXPECT_EQ(form.List->SelectedRow(), 3);
        // The same keys switch the filter off and on again, so the text of the last filter must
        // outlive the filter itself.
        QTest::keyClick(&list, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(form.List->Items().Count(), 3);
        // The rows that do not hold it, in one column.
        answerDialog([](QDialog& dialog) {
            // The box's entries run one ahead of the list's columns: the sensor is column 1 of the
            // list and entry 2 here.
            dialog.findChild<QComboBox*>("filterColumn")->setCurrentIndex(2); // "Sensor (s01)"
            // The check box is found by its label, as a user would find it. The text is not set
            // again: the dialog still holds "valve-b", as the caption below confirms.
            for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
                if (box->text().contains("not")) box->setChecked(true);
            }
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::keyClick(&list, Qt::Key_L, Qt::ControlModifier);
        ASSERT_EQ(form.List->Items().Count(), 3);
        // Rows 1, 3 and 6 remain. Row 6 has no sensor at all, and a missing text counts as not
        // holding the one looked for.
        EXPECT_EQ(form.List->Items()[1].Caption(), "3");
        EXPECT_EQ(window.windowTitle(), kTitle + " [not valve-b in Sensor (s01): 3 of 6 rows]");
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "Row 1 is hidden by the filter.");
}

TEST_F(FindTest, EditCaptionFromTheMenuEditsTheSelectedRowsCaption) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        form.List->SelectRow(1, -1);
        // The command is given directly, without opening a menu; what is tested is that it acts on
        // the selected row.
        list.giveCommand(ListCommand::EditCaption);
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            editor = list.findChild<QLineEdit*>();
            return editor != nullptr && editor->isVisible();
        }));
        EXPECT_EQ(editor->text(), "2");
        editor->setText("checked");
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter puts the text into the model from the event loop, so the model is polled and not
        // read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Model().text(1, 0) == "checked"; }));
    });
    EXPECT_EQ(run.status, 0);
}

/// A long log: `rows` records of "hay" and one of "needle" last.
LogBytes longLog(int rows) {
    LogBytes log;
    log.raw({'Q', 'L'});
    // Counting starts at 1, so there are rows - 1 records of "hay" and the needle completes the
    // number: longLog(20) has 20 rows, with the needle at index 19.
    for (int row = 1; row < rows; ++row) {
        log.raw({0xFF});
        log.text(0x01, "hay");
    }
    log.raw({0xFF});
    log.text(0x01, "needle");
    return log;
}

/// The progress window on screen, if one shows.
QProgressDialog* shownProgress() {
    // A progress window may exist before its delay has passed or after the work has ended; only a
    // visible one counts as shown.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<QProgressDialog*>(window);
            progress != nullptr && progress->isVisible())
            return progress;
    }
    return nullptr;
}

class LongWorkTest : public ViewerTest {
protected:
    LongWorkTest() {
        writeDefinition(sampleDefinition());
        dir.write(kLogName, longLog(kRows).bytes());
        // The delay is a global setting. At zero the progress window shows at once, so a test need
        // not depend on how long the work takes; the destructor puts the usual delay back for the
        // tests that follow.
        commandProgressDelay = std::chrono::milliseconds(0);
    }
    ~LongWorkTest() override { commandProgressDelay = DelayedProgress::kDelay; }

    // Enough rows that the work looks after the windows while it runs, which is the only moment
    // the tests' timers can step in.
    static constexpr int kRows = 40'000;
};

TEST_F(LongWorkTest, AStoppedFilterLeavesTheTableAsItWas) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, &user, [&] {
            if (QProgressDialog* progress = shownProgress()) progress->cancel();
        });
        // An interval of 0 fires whenever events are handled, so the user acts as soon as the
        // filter lets events through.
        user.start(0);
        form.Commands().applyFilter(FilterRequest{"needle", -1, false, false});
        user.stop();
        EXPECT_EQ(form.Model().rowCount(), kRows);
        EXPECT_EQ(form.Caption(), kTitle.toStdString()) << "no filter named";
        // The same request without the user finds its one row. This shows that the first one
        // failed to change the table because it was stopped, not because it matched nothing.
        form.Commands().applyFilter(FilterRequest{"needle", -1, false, false});
        EXPECT_EQ(form.Model().rowCount(), 1);
    });
    EXPECT_EQ(run.status, 0);
}

// Both ways of fitting are run twice: first with a user who presses End and then Esc, where no
// width may change, and then undisturbed, where each fitted column must get the width the model
// works out for it.
TEST_F(LongWorkTest, AFitShowsProgressAndAStoppedFitLeavesEveryWidthAsItWas) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        QHeaderView& header = *list.horizontalHeader();
        const auto doubleClickDivider = [&](int column) {
            // The last pixel of the section, where the header takes a double click as one on the
            // divider. With the widths set below, column 1 starts at 20 and is 21 wide, so x is
            // 40.
            const int x = header.sectionViewportPosition(column) + header.sectionSize(column) - 1;
            QTest::mouseDClick(header.viewport(), Qt::LeftButton, {},
                               QPoint(x, header.height() / 2));
        };
        struct Case {
            const char* name;
            std::function<void()> fit;
            std::vector<int> fitted; // the columns it fits
            QString caption;
            QString lineStart; // the progress window's line at its first look
        };
        const Case cases[] = {
            {"a divider double click",
             [&] { doubleClickDivider(1); },
             {1},
             QString::fromUtf8("Fitting \u2013 Sensor (s01)"),
             ""},
            {"Ctrl+Num+",
             [&] {
                 list.setFocus();
                 QTest::keyClick(&list, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
             },
             // "#" looks at no row, so the first look is into column 2's.
             {0, 1, 2, 3},
             "Fitting all columns",
             "Column 2 of 4: "},
        };
        // The number is written by the application's own formatting, so the expected line follows
        // its way of grouping digits.
        const QString lineEnd =
            QString::fromStdString(" of " + Application->NumberText(kRows) + " rows looked at");
        ASSERT_EQ(header.count(), 4);
        for (const Case& c : cases) {
            // Narrow enough that every fit widens each column it fits.
            for (int column = 0; column < header.count(); ++column)
                header.resizeSection(column, 20 + column);
            // The user, each time the windows are looked after while the rows are measured: a
            // key that would move the selection, then Esc.
            int looks = 0;
            QString caption;
            QString line;
            bool busy = false;
            QTimer user;
            QObject::connect(&user, &QTimer::timeout, &user, [&] {
                ++looks;
                // Only the first look is kept, as the line changes while the work goes on and
                // lineStart describes how it begins.
                if (QProgressDialog* progress = shownProgress(); progress && caption.isEmpty()) {
                    caption = progress->windowTitle();
                    line = progress->labelText();
                }
                busy = busy || BusyWork::Running();
                // The keys go to the list, not to the progress window. End must be swallowed while
                // the work runs, and Esc must reach the work and stop it; so at least two looks
                // are needed, which is checked below.
                QTest::keyClick(&list, looks == 1 ? Qt::Key_End : Qt::Key_Escape);
            });
            user.start(0);
            c.fit();
            user.stop();
            EXPECT_GE(looks, 2) << c.name;
            EXPECT_TRUE(busy) << c.name << ": the follower's timer must wait";
            EXPECT_EQ(caption.toStdString(), c.caption.toStdString()) << c.name;
            EXPECT_TRUE(line.startsWith(c.lineStart) && line.endsWith(lineEnd))
                << c.name << ": " << line.toStdString();
            // No row was ever selected, so -1 shows that End neither acted during the work nor was
            // kept and acted on afterwards.
            EXPECT_EQ(form.List->SelectedRow(), -1) << c.name << ": End held back";
            EXPECT_EQ(shownProgress(), nullptr) << c.name << ": the window goes with the work";
            for (int column = 0; column < header.count(); ++column)
                EXPECT_EQ(header.sectionSize(column), 20 + column)
                    << c.name << ": stopped, column " << column << " keeps its width";

            // Left alone, the same fit widens the columns it fits, each to its fitting width.
            c.fit();
            for (const int column : c.fitted)
                EXPECT_EQ(header.sectionSize(column),
                          form.Model().fittingWidth(column, list.measure()))
                    << c.name << ", column " << column;
        }
        // Neither a stopped nor a finished fit may leave the busy state behind, since whatever
        // waits for it would go on waiting.
        EXPECT_FALSE(BusyWork::Running());
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty()) << "a stopped fit says nothing";
}

class TypeAheadTest : public ViewerTest {
protected:
    TypeAheadTest() {
        writeDefinition(sampleDefinition());
        // Twenty rows give captions "1" to "20", so both "1" and "12" name a row.
        dir.write(kLogName, longLog(20).bytes());
        // Room for the dialogs to come and go between two typed digits on a loaded machine.
        QApplication::setKeyboardInputInterval(5000);
    }
    ~TypeAheadTest() override { QApplication::setKeyboardInputInterval(interval_); }

private:
    // Read before the constructor's body sets 5000, because members are initialised first; the
    // destructor therefore puts back the interval that was in force before the test.
    int interval_ = QApplication::keyboardInputInterval();
};

TEST_F(TypeAheadTest, TheDialogsKeysLeaveTheSelectionAndATypeAheadUnderWayAlone) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const auto cancelled = [](QDialog& dialog) { dialog.reject(); };
        struct Case {
            const char* name;
            std::function<void()> open;
        };
        const Case cases[] = {
            {"Ctrl+G",
             [&] {
                 answerDialog(cancelled);
                 QTest::keyClick(&list, Qt::Key_G, Qt::ControlModifier);
             }},
            {"Ctrl+L",
             [&] {
                 answerDialog(cancelled);
                 QTest::keyClick(&list, Qt::Key_L, Qt::ControlModifier);
             }},
            {"Ctrl+F",
             [&] {
                 // The Find window is not modal: the key press returns with it open, so it is
                 // closed directly and needs no answer arranged beforehand.
                 QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
                 form.Commands().findWindow()->Window().close();
             }},
        };
        for (const Case& c : cases) {
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_Home);
            // A fresh type-ahead: the digits of the case before have gone.
            QApplication::setKeyboardInputInterval(0);
            // With the interval at 0, a short wait makes the next digit start a new search.
            // Otherwise the "12" typed in the case before would go on as "121".
            QTest::qWait(5);
            QTest::keyClick(&list, Qt::Key_1);
            QApplication::setKeyboardInputInterval(5000);
            ASSERT_EQ(form.List->SelectedRow(), 0) << c.name;
            c.open();
            EXPECT_EQ(form.List->SelectedRow(), 0) << c.name << " moved the selection";
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_2);
            // The "2" must join the "1" typed before the dialog. Had the dialog's keys ended the
            // type-ahead, "2" alone would go to row 2, at index 1.
            EXPECT_EQ(form.List->SelectedRow(), 11) << c.name << ": \"12\" goes to row 12";
        }
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
}

} // namespace
} // namespace quillet::test
