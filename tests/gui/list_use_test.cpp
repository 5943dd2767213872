// The list as a user works with it beyond looking: copying rows, reading texts that are cut off,
// fitting a column to its texts, and typing to find a row.

#include "app/main_form.h"
#include "platform/list_view.h"
#include "platform/qt/list_model_adapter.h"
#include "platform/qt/list_window.h"
#include "table/log_table.h"
#include "viewer_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionHeader>
#include <QTest>
#include <QToolTip>

namespace quillet::test {
namespace {

using ListUseTest = ViewerTest;

/// A log whose texts hold a tab and line breaks, and one text far wider than its column.
LogBytes awkwardLog() {
    return LogBytes()
        .raw({'Q', 'L', 0xFF})
        .text(0x01, "tab\there")
        .field(0x05, {0xE8, 0x03, 0x00, 0x00})
        .raw({0xFF})
        .text(0x01, "two\r\nlines")
        .raw({0xFF})
        .text(0x01, "a sensor text far wider than the column that shows it");
}

/// Sends the tooltip request a pause of the mouse at `at` makes, and returns the tip shown.
QString tipAt(QWidget& over, QPoint at) {
    // A tip hides after a short delay; the next one must not be taken for it.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    QHelpEvent help(QEvent::ToolTip, at, over.mapToGlobal(at));
    QApplication::sendEvent(&over, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(ListUseTest, CopiesTheSelectedRowAsOneTabSeparatedLine) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, awkwardLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const QAbstractItemModel& model = list.Model();
        QClipboard& clipboard = *QGuiApplication::clipboard();
        const QString captions = "#\tSensor (s01)\tReading (n05)\tLogged at (t02)\n";
        struct Case {
            int row;
            bool withCaptions;
            QString copied;
        };
        const Case cases[] = {
            {0, false, "1\ttab here\t1000\t\n"},
            {1, false, "2\ttwo  lines\t\t\n"},
            {1, true, captions + "2\ttwo  lines\t\t\n"},
        };
        for (const Case& c : cases) {
            list.setCurrentIndex(model.index(c.row, 0));
            clipboard.clear();
            QTest::keyClick(&list, Qt::Key_C,
                            c.withCaptions ? Qt::ControlModifier | Qt::ShiftModifier
                                           : Qt::ControlModifier);
            EXPECT_EQ(clipboard.text(), c.copied) << "row " << c.row;
            EXPECT_EQ(list.selectionModel()->selectedIndexes(),
                      QModelIndexList{model.index(c.row, 0)});
        }
        // The caption as shown, edited or not.
        form.List->Items()[0].SetCaption("Start");
        list.setCurrentIndex(model.index(0, 0));
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard.text(), "Start\ttab here\t1000\t\n");
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, WithNothingSelectedTheMovingKeysStartBeforeTheFirstRow) {
    writeDefinition(sampleDefinition());
    LogBytes log;
    log.raw({'Q', 'L'});
    for (int row = 0; row < 60; ++row) {
        log.raw({0xFF});
        log.text(0x01, "row");
    }
    dir.write(kLogName, log.bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.setFocus();
        ASSERT_EQ(form.List->SelectedRow(), -1) << "nothing selected at start";
        QClipboard& clipboard = *QGuiApplication::clipboard();
        clipboard.setText("before");
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard.text(), "before") << "Ctrl+C with nothing selected copies nothing";

        const int page = list.viewport()->height() / list.rowHeight();
        ASSERT_GT(page, 1);
        ASSERT_LT(page, 60);
        struct Case {
            const char* name;
            Qt::Key key;
            int row;
        };
        const Case cases[] = {
            {"Down", Qt::Key_Down, 0},
            {"Up", Qt::Key_Up, 0},
            {"Home", Qt::Key_Home, 0},
            {"End", Qt::Key_End, 59},
            {"Page Down", Qt::Key_PageDown, page - 1},
        };
        for (const Case& c : cases) {
            // As at start: nothing selected, while Qt keeps a current row of its own.
            list.selectionModel()->clearSelection();
            list.selectionModel()->setCurrentIndex(list.Model().index(5, 0),
                                                   QItemSelectionModel::NoUpdate);
            ASSERT_EQ(form.List->SelectedRow(), -1);
            QTest::keyClick(&list, c.key);
            EXPECT_EQ(form.List->SelectedRow(), c.row) << c.name;
        }
        // Once a row is selected the keys move from it.
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(form.List->SelectedRow(), page);
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, RowNumbersOfSevenDigitsShowWholeInTheDefaultColumn) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const int room = LogTable::kDefaultColumnWidth - list.cellPadding();
        EXPECT_LE(list.fontMetrics().horizontalAdvance(QStringLiteral("9999999")), room)
            << "face " << QFontInfo(list.font()).family().toStdString();
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, TheNumberColumnWidensOnlyWhenTheLastRowNumberWouldBeCut) {
    writeDefinition(sampleDefinition());
    LogBytes log;
    log.raw({'Q', 'L'});
    for (int row = 0; row < 1234; ++row) {
        log.raw({0xFF});
        log.text(0x01, "row");
    }
    dir.write(kLogName, log.bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        EXPECT_EQ(form.List->Columns()[0].Width(), LogTable::kDefaultColumnWidth)
            << "four digits fit the designed width";
        // In a font where they do not, the column widens to the last number whenever the rows
        // are shown afresh.
        QFont large = list.font();
        large.setPixelSize(40);
        list.setFont(large);
        form.Model().showAllRows();
        const int needed =
            QFontMetrics(large).horizontalAdvance(QStringLiteral("1234")) + list.cellPadding();
        EXPECT_EQ(form.List->Columns()[0].Width(), needed);
        EXPECT_EQ(form.Model().columnWidth(0), needed) << "the model keeps the width it shows";
        // A width the program sets is taken as it is.
        form.List->Columns()[0].SetWidth(30);
        EXPECT_EQ(form.List->Columns()[0].Width(), 30);
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, ADividerDraggedPastItsColumnCollapsesItAndJustRightOfItOpensItAgain) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, sampleLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        QHeaderView& header = *list.horizontalHeader();
        const int y = header.height() / 2;
        // A drag with the mouse from `from` to `to`, in the headings' coordinates.
        const auto drag = [&](int from, int to) {
            QTest::mousePress(header.viewport(), Qt::LeftButton, {}, QPoint(from, y));
            QTest::mouseMove(header.viewport(), QPoint((from + to) / 2, y));
            QTest::mouseMove(header.viewport(), QPoint(to, y));
            QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, QPoint(to, y));
        };
        const int left = header.sectionViewportPosition(1);
        const int before = header.sectionSize(0);
        drag(left + header.sectionSize(1) - 1, left - 20);
        EXPECT_EQ(form.List->Columns()[1].Width(), 0) << "collapsed, as the other system does";
        EXPECT_EQ(form.Model().columnWidth(1), 0) << "the model keeps the width shown";
        // Just right of the divider the collapsed column's own divider is grabbed, and it
        // opens again; just left of it the column before is widened instead.
        ASSERT_EQ(header.sectionViewportPosition(2), left);
        drag(left + 2, left + 62);
        EXPECT_EQ(form.List->Columns()[1].Width(), 60);
        EXPECT_EQ(form.List->Columns()[0].Width(), before);
        form.List->Columns()[1].SetWidth(0);
        drag(left - 2, left + 28);
        EXPECT_EQ(form.List->Columns()[0].Width(), before + 30);
        EXPECT_EQ(form.List->Columns()[1].Width(), 0);
        // The program's own widths read back exactly, however small.
        for (const int width : {0, 3, 50}) {
            form.List->Columns()[1].SetWidth(width);
            EXPECT_EQ(form.List->Columns()[1].Width(), width);
        }
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, AHeadingTooLongForItsColumnEndsInAnEllipsis) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, sampleLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        QHeaderView& header = *list.horizontalHeader();
        form.List->Columns()[1].SetWidth(60);
        // The heading painted alone, and the same heading painted with the text "Sen…".
        const auto painted = [&](const QString& text) {
            QPixmap picture(header.sectionSize(1), header.height());
            picture.fill(Qt::white);
            QPainter painter(&picture);
            painter.setFont(header.font());
            QStyleOptionHeader option;
            option.initFrom(&header);
            option.rect = QRect(0, 0, picture.width(), picture.height());
            option.text = text;
            option.textAlignment = header.defaultAlignment();
            option.state |= QStyle::State_Raised;
            header.style()->drawControl(QStyle::CE_HeaderLabel, &option, &painter, &header);
            return picture.toImage();
        };
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        const QString elided =
            header.fontMetrics().elidedText("Sensor (s01)", Qt::ElideRight, 60 - 2 * margin);
        EXPECT_TRUE(elided.endsWith(QChar(0x2026))) << elided.toStdString();
        QPixmap shown =
            header.grab(QRect(header.sectionViewportPosition(1), 0, 60, header.height()));
        // The label's pixels are the elided text's: compare the text's area only.
        const QImage expected = painted(elided);
        const QImage actual = shown.toImage().convertToFormat(expected.format());
        int differing = 0;
        const QRect text(margin, 2, 60 - 2 * margin, header.height() - 4);
        const QImage hardCut = painted("Sensor (s01)");
        int differingFromHardCut = 0;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                const bool dark = qGray(actual.pixel(x, y)) < 128;
                differing += dark != (qGray(expected.pixel(x, y)) < 128);
                differingFromHardCut += dark != (qGray(hardCut.pixel(x, y)) < 128);
            }
        }
        EXPECT_LT(differing, differingFromHardCut) << "the heading looks like its elided text";
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, TextsCutOffShowWholeAsTooltips) {
    writeDefinition(definitionText(kLogName, 2, 'Q', 'L', 0xFF,
                                   {"A caption much too long for its column (s01)", "(n05)"}));
    dir.write(kLogName, awkwardLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const QAbstractItemModel& model = list.Model();
        form.List->Columns()[1].SetWidth(120);
        const QString wide = "a sensor text far wider than the column that shows it";
        EXPECT_EQ(tipAt(*list.viewport(), list.visualRect(model.index(2, 1)).center()), wide);
        EXPECT_EQ(tipAt(*list.viewport(), list.visualRect(model.index(0, 1)).center()), "");
        EXPECT_EQ(tipAt(*list.viewport(), list.visualRect(model.index(0, 2)).center()), "");

        QHeaderView& header = *list.horizontalHeader();
        const auto headingCentre = [&](int column) {
            return QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                          header.height() / 2);
        };
        EXPECT_EQ(tipAt(*header.viewport(), headingCentre(1)),
                  "A caption much too long for its column (s01)");
        EXPECT_EQ(tipAt(*header.viewport(), headingCentre(0)), "");
        EXPECT_EQ(header.textElideMode(), Qt::ElideRight);
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, ADoubleClickOnADividerFitsTheColumnLeftOfIt) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, awkwardLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        QHeaderView& header = *list.horizontalHeader();
        const QFontMetrics cells = list.fontMetrics();
        const QFontMetrics headings = header.fontMetrics();
        const auto doubleClickDivider = [&](int column) {
            const int x = header.sectionViewportPosition(column) + header.sectionSize(column) - 1;
            QTest::mouseDClick(header.viewport(), Qt::LeftButton, {},
                               QPoint(x, header.height() / 2));
        };
        // A fitted column shows its text whole, and a pixel less would cut it: the fit is
        // exact as the list lays texts out.
        const auto fitsExactly = [](const QFontMetrics& font, const QString& text, int room) {
            return font.elidedText(text, Qt::ElideRight, room) == text &&
                   font.elidedText(text, Qt::ElideRight, room - 1) != text;
        };
        // Every divider on screen, as a user finds it.
        form.List->Columns()[1].SetWidth(100);
        // The caption decides column 2, whose one text is short.
        doubleClickDivider(2);
        EXPECT_TRUE(
            fitsExactly(headings, "Reading (n05)", header.sectionSize(2) - list.headingPadding()))
            << header.sectionSize(2);
        // Row captions: the numbers, and an edit longer than all of them.
        form.List->Items()[1].SetCaption("an edited caption");
        doubleClickDivider(0);
        EXPECT_TRUE(
            fitsExactly(cells, "an edited caption", header.sectionSize(0) - list.cellPadding()))
            << header.sectionSize(0);
        // The longest text decides column 1.
        doubleClickDivider(1);
        EXPECT_TRUE(fitsExactly(cells, "a sensor text far wider than the column that shows it",
                                header.sectionSize(1) - list.cellPadding()))
            << header.sectionSize(1);
        // A column no one fitted keeps the width the load gave it (no field widened it).
        EXPECT_EQ(form.List->Columns()[3].Width(), LogTable::kDefaultColumnWidth);
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, CtrlWithTheKeypadsPlusFitsEveryColumn) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, awkwardLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        QHeaderView& header = *list.horizontalHeader();
        for (int column = 0; column < header.count(); ++column)
            header.resizeSection(column, 7);
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        for (int column = 0; column < header.count(); ++column) {
            EXPECT_EQ(header.sectionSize(column), form.Model().fittingWidth(column, list.measure()))
                << "column " << column;
            EXPECT_GT(header.sectionSize(column), 7) << "column " << column;
        }
        // The plus of the main keys types a plus instead.
        header.resizeSection(1, 7);
        QTest::keyClick(&list, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_EQ(header.sectionSize(1), 7);
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(ListUseTest, TypingGoesToTheNumberedRowOrAnEditedCaption) {
    constexpr int kRows = 400;
    LogBytes log;
    log.raw({'Q', 'L'});
    for (int row = 1; row <= kRows; ++row)
        log.raw({0xFF});
    writeDefinition(sampleDefinition());
    dir.write(kLogName, log.bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const QAbstractItemModel& model = list.Model();
        form.List->Items()[250].SetCaption("Pump start");
        form.List->Items()[40].SetCaption("pump stop");
        form.List->Items()[320].SetCaption("Valve");
        list.setFocus();
        const auto row = [&] { return list.currentIndex().row(); };
        // Within the search interval the keys add up; after it a new search starts.
        const auto typeFresh = [&](const char* keys) {
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
            QTest::keyClicks(&list, QString::fromLatin1(keys));
        };
        typeFresh("12");
        EXPECT_EQ(row(), 11);
        typeFresh("399");
        EXPECT_EQ(row(), 398);
        typeFresh("401"); // "40" goes to row 40; past the last row goes nowhere
        EXPECT_EQ(row(), 39);
        typeFresh("0");
        EXPECT_EQ(row(), 39);
        // Edited captions match without case, after the current row and round the end; a
        // search that grows stays on its row while the row still matches.
        typeFresh("pu");
        EXPECT_EQ(row(), 40);
        typeFresh("p");
        EXPECT_EQ(row(), 250);
        typeFresh("PUMP ST");
        EXPECT_EQ(row(), 40);
        typeFresh("pump sta");
        EXPECT_EQ(row(), 250);
        typeFresh("v");
        EXPECT_EQ(row(), 320);
        typeFresh("nothing like it");
        EXPECT_EQ(row(), 320);
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(model.index(320, 0))));
        EXPECT_EQ(list.selectionModel()->selectedIndexes(), QModelIndexList{model.index(320, 0)});
    });
    EXPECT_EQ(run.status, 0);
}

} // namespace
} // namespace quillet::test
