/*
 * Drives the viewer's main window with resizes, mouse clicks and key presses and compares what Qt
 * then reports or paints with fixed expectations. A test that needs a table writes the definition
 * and the log first, because runViewer loads them during the run. The callback given to runViewer
 * works on the live form; the returned run carries the exit status, the message boxes and the
 * shown table, which are checked afterwards. A failed ASSERT inside a callback leaves just that
 * callback, so the checks after the run still execute. Failed loads go through one parameterized
 * test, and the icon test reads its images without a form.
 */
#include "app/main_form.h"
#include "platform/application.h"
#include "platform/list_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_model_adapter.h"
#include "platform/qt/list_window.h"
#include "viewer_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include <set>

namespace quillet::test {
namespace {

// At namespace scope, so the callbacks can use it without capturing anything.
const QString kCaption = QStringLiteral("Tessaro's QM4100 Log Viewer");

using MainWindowTest = ViewerTest;

// Writes neither definition nor log, so this also pins what an empty start looks like: one column,
// no rows, no error box and status 0.
TEST_F(MainWindowTest, HasItsDesignedLookAndTheListFollowsTheWindowsSize) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::FormWindow& window = form.Window();
        EXPECT_EQ(window.windowTitle(), kCaption);
        EXPECT_EQ(qText(Application->Title()), kCaption);
        EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0.9"));
        EXPECT_EQ(window.frameGeometry().size(), QSize(427, 238));
        // The expected place is the centre of the whole virtual desktop, with negative coordinates
        // held at 0. On a 1920 by 1080 desktop at the origin that is x = (1920 - 427) / 2 = 746
        // and y = (1080 - 238) / 2 = 421; a desktop 400 wide would give a negative x and so 0.
        const QRect desktop = window.screen()->virtualGeometry();
        EXPECT_EQ(window.frameGeometry().topLeft(),
                  QPoint(std::max(0, desktop.x() + (desktop.width() - 427) / 2),
                         std::max(0, desktop.y() + (desktop.height() - 238) / 2)));
        // The palette colour is painted behind the children just when auto-fill is on, so both the
        // flag and the button-coloured Window role are needed for the look.
        EXPECT_TRUE(window.autoFillBackground());
        EXPECT_EQ(window.palette().color(QPalette::Window),
                  window.palette().color(QPalette::Button));
        // The font's family is the name that was asked for, so this holds even where that font is
        // not installed. QFontInfo below tells which family the system really uses, and that one
        // need not match.
        EXPECT_EQ(window.font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(window.font().pointSize(), 8);
        EXPECT_FALSE(QFontInfo(window.font()).family().isEmpty());
        EXPECT_EQ(window.windowIcon().availableSizes(), QList<QSize>{QSize(16, 16)});

        backend::ListWindow& list = form.List->Window();
        EXPECT_EQ(list.objectName(), QStringLiteral("List"));
        // Starting at 8, 8, these sizes leave a margin of 7 pixels at the right (8 + width - 15)
        // and 14 at the bottom (8 + height - 22).
        EXPECT_EQ(list.geometry(), QRect(8, 8, window.width() - 15, window.height() - 22));
        const QSize before = list.size();
        window.resize(window.size() + QSize(100, 50));
        // The list may follow the resize only once events have been handled, so the test waits for
        // the size instead of reading it at once. Growing by exactly the window's 100 by 50 keeps
        // the margins, and the position checked next must stay put.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.size() == before + QSize(100, 50); }))
            << "the list is " << list.width() << " by " << list.height();
        EXPECT_EQ(list.pos(), QPoint(8, 8));

        EXPECT_TRUE(list.gridLines());
        EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list.editTriggers(),
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        EXPECT_FALSE(list.horizontalHeader()->sectionsClickable());
        EXPECT_FALSE(list.horizontalHeader()->isSortIndicatorShown());
        EXPECT_FALSE(list.horizontalHeader()->isHidden());
        EXPECT_EQ(list.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        EXPECT_FALSE(list.horizontalHeader()->stretchLastSection());
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
    // No definition file in the current directory: the column "#" alone.
    ASSERT_TRUE(run.shown);
    EXPECT_EQ(run.shown->columns, QStringList{"#"});
    EXPECT_EQ(run.shown->widths, QList<int>{50});
    EXPECT_TRUE(run.shown->rows.isEmpty());
}

TEST_F(MainWindowTest, TheCaptionNamesTheTablesSpecialStates) {
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::FormWindow& window = form.Window();
        TableState state;
        state.following = true;
        state.stopped = TableState::Stopped{41, 2'338'331};
        form.SetState(state);
        // Grouped as the user's locale groups digits, also where it would write none by default.
        QLocale locale = QLocale::system();
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        const QString rows = locale.toString(2'338'331LL);
        // The seven digits alone make 7 characters, so a longer text proves that the locale's
        // separators are in it. Without this check the caption could match an ungrouped number.
        EXPECT_GT(rows.size(), 7);
        EXPECT_EQ(window.windowTitle(),
                  kCaption + " [stopped at 41 %: " + rows + " rows] [following]");
        EXPECT_EQ(qText(form.Caption()), window.windowTitle());
        // An empty state must take both bracketed notes away again, leaving no trace of the
        // earlier ones.
        form.SetState({});
        EXPECT_EQ(window.windowTitle(), kCaption);
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(MainWindowTest, IconsAreSixteenColourImagesOfTheirSizes) {
    // The paths point into the Qt resources built into the program; a missing resource gives a
    // null image, which ends the test before its pixels are read.
    for (const auto& [path, size] :
         {std::pair{":/icons/quillet-16.xpm", 16}, std::pair{":/icons/quillet-32.xpm", 32}}) {
        const QImage icon(path);
        ASSERT_FALSE(icon.isNull()) << path;
        EXPECT_EQ(icon.size(), QSize(size, size)) << path;
        // Counts distinct values with their alpha, so a transparent pixel takes up one of the 16
        // colours too.
        std::set<QRgb> colours;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x)
                colours.insert(icon.pixel(x, y));
        }
        EXPECT_LE(colours.size(), 16u) << path;
    }
}

TEST_F(MainWindowTest, ShowsTheLoadedTableAndHighlightsOnlyTheSelectedRowsFirstCell) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, sampleLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const QAbstractItemModel& model = list.Model();
        // A click anywhere in a row selects it; one row at a time.
        for (const int row : {2, 0}) {
            // The clicks land in column 2, yet the selection and the current cell must end up in
            // column 0. Row 2 is clicked first so that row 0 has an earlier selection to replace.
            const QRect cell = list.visualRect(model.index(row, 2));
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
        }
        EXPECT_EQ(list.selectionModel()->selectedIndexes(), QModelIndexList{model.index(0, 0)});
        EXPECT_EQ(list.currentIndex(), model.index(0, 0));

        const QImage shown = list.viewport()->grab().toImage();
        // A point of each cell that no text covers: just inside its right edge.
        const auto background = [&](int row, int column) {
            const QRect cell = list.visualRect(model.index(row, column));
            return shown.pixelColor(cell.right() - 2, cell.center().y());
        };
        const QPalette& palette = list.palette();
        // Whether the test's window is active depends on the desktop it runs on, so either
        // highlight colour is accepted.
        const std::set<QRgb> highlights{
            palette.color(QPalette::Active, QPalette::Highlight).rgb(),
            palette.color(QPalette::Inactive, QPalette::Highlight).rgb()};
        EXPECT_TRUE(highlights.contains(background(0, 0).rgb()))
            << background(0, 0).name().toStdString();
        for (const int column : {1, 2}) // the columns on screen
            EXPECT_EQ(background(0, column), palette.color(QPalette::Base)) << "column " << column;
        EXPECT_EQ(background(1, 0), palette.color(QPalette::Base));
        // Grid lines just outside each cell.
        QStyleOptionViewItem option;
        option.initFrom(&list);
        // The style hint returns the colour as an int; the cast restores the unsigned ARGB value
        // that fromRgba takes.
        const QColor grid = QColor::fromRgba(static_cast<QRgb>(
            list.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &list)));
        const QRect cell = list.visualRect(model.index(1, 1));
        // QRect's bottom and right are the last pixels inside the cell, so the line is one
        // further: a cell 17 high from y = 20 has its bottom at 36 and its line at 37.
        EXPECT_EQ(shown.pixelColor(cell.center().x(), cell.bottom() + 1), grid);
        EXPECT_EQ(shown.pixelColor(cell.right() + 1, cell.center().y()), grid);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
    ASSERT_TRUE(run.shown);
    // The definition yields the first four columns, as the failure cases below show; "(n7F)" joins
    // them when the log is loaded.
    EXPECT_EQ(run.shown->columns,
              QStringList({"#", "Sensor (s01)", "Reading (n05)", "Logged at (t02)", "(n7F)"}));
    // 8 pixels a character of the longer of caption and text, 50 at least.
    EXPECT_EQ(run.shown->widths, QList<int>({50, 96, 104, 152, 72}));
    EXPECT_EQ(run.shown->rows,
              QList<QStringList>({{"1", "\u201CHi\u201D \u20AC", "1000", "17.10.2004, 9:05:42", ""},
                                  {"2", "Grüß", "", "", "AA BB CC "},
                                  {"3", "", "", "", ""}}));
}

// The header, the list's column object and the model's table must agree on a width, whichever side
// changes it. The drag to 33 also goes below the 50 pixels that loading gives at least.
TEST_F(MainWindowTest, ColumnWidthsFollowTheUserAndCanBeSet) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, sampleLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        list.horizontalHeader()->resizeSection(2, 33); // as a drag of the divider does
        EXPECT_EQ(form.Model().table().columnWidth(2), 33);
        TListColumn column = form.List->Columns()[3];
        column.SetWidth(200);
        EXPECT_EQ(column.Width(), 200);
        EXPECT_EQ(list.horizontalHeader()->sectionSize(3), 200);
        EXPECT_EQ(form.Model().table().columnWidth(3), 200);
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(MainWindowTest, InPlaceEditChangesOnlyTheShownCaption) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, sampleLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const QAbstractItemModel& model = list.Model();
        const ShownTable before = shownTable(*form.List);
        // Looked up afresh on each call, since every edit has its own editor and a kept pointer
        // could outlive it.
        const auto editor = [&] { return list.findChild<QLineEdit*>(); };

        // F2 edits the caption even when the current cell is further right.
        list.setCurrentIndex(model.index(1, 3));
        QTest::keyClick(&list, Qt::Key_F2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }));
        EXPECT_EQ(editor()->text(), QStringLiteral("2"));
        // The old text "2" is replaced, not extended: the editor opens with it selected, so the
        // first key typed overwrites it.
        QTest::keyClicks(editor(), QStringLiteral("Pump start"));
        QTest::keyClick(editor(), Qt::Key_Return);
        // Qt may hide a finished editor before it deletes it, so a hidden one counts as closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr || !editor()->isVisible(); }));

        ShownTable expected = before;
        expected.rows[1][0] = QStringLiteral("Pump start");
        EXPECT_EQ(shownTable(*form.List).rows, expected.rows);
        EXPECT_EQ(shownTable(*form.List).columns, expected.columns);
        EXPECT_EQ(shownTable(*form.List).widths, expected.widths);

        // A second click on the selected row's first cell edits it too; Escape keeps the text.
        const QPoint first = list.visualRect(model.index(0, 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first);
        // Two clicks within the double-click interval would count as a double click, which is not
        // among the edit triggers. Waiting 50 ms beyond it makes the second one a plain click on a
        // selected cell.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr && editor()->isVisible(); }));
        QTest::keyClicks(editor(), QStringLiteral("dropped"));
        QTest::keyClick(editor(), Qt::Key_Escape);
        // Still the rows from the first edit: "Pump start" stays in row 1, and row 0 keeps its
        // "1".
        EXPECT_EQ(shownTable(*form.List).rows, expected.rows);

        // Cells never take an edit.
        EXPECT_FALSE(model.flags(model.index(1, 1)).testFlag(Qt::ItemIsEditable));
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(MainWindowTest, KeysAndScrollingFindEveryRowWhereItIsDrawn) {
    constexpr int kRows = 300;
    LogBytes log;
    log.raw({'Q', 'L'});
    // Texts count from 1 while model rows count from 0, so the last row, 299, holds "sensor 300".
    for (int row = 1; row <= kRows; ++row)
        log.raw({0xFF}).text(0x01, "sensor " + std::to_string(row));
    writeDefinition(sampleDefinition());
    dir.write(kLogName, log.bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        const QAbstractItemModel& model = list.Model();
        const QRect viewport = list.viewport()->rect();
        // Every row on screen is found again at the place it is drawn.
        const auto checkRowsInPlace = [&] {
            const int top = list.indexAt(QPoint(1, 1)).row();
            // The division drops a row that is cut off at the bottom, which could not pass the
            // containment check. With a viewport 200 high and rows of 17, 11 rows are checked. The
            // top row must be drawn whole, even after End.
            for (int row = top; row < top + viewport.height() / list.rowHeight(); ++row) {
                const QRect cell = list.visualRect(model.index(row, 1));
                ASSERT_TRUE(viewport.contains(cell)) << "row " << row;
                EXPECT_EQ(list.indexAt(cell.center()), model.index(row, 1));
            }
        };
        list.setFocus();
        // With no current row yet, the first Down goes to row 0 and not past it.
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(list.currentIndex(), model.index(0, 0));
        QTest::keyClick(&list, Qt::Key_End);
        EXPECT_EQ(list.currentIndex(), model.index(kRows - 1, 0));
        EXPECT_TRUE(viewport.contains(list.visualRect(list.currentIndex())));
        checkRowsInPlace();
        QTest::keyClick(&list, Qt::Key_PageUp);
        const int page = viewport.height() / list.rowHeight();
        // A page is the number of whole rows that fit: with 11 of them, Page Up from row 299 lands
        // on 288.
        EXPECT_EQ(list.currentIndex(), model.index(kRows - 1 - page, 0));
        QTest::keyClick(&list, Qt::Key_Home);
        EXPECT_EQ(list.indexAt(QPoint(1, 1)), model.index(0, 0));

        // The vertical scroll bar counts rows, not pixels, so its value is the number of the top
        // row.
        list.verticalScrollBar()->setValue(123);
        EXPECT_EQ(list.indexAt(QPoint(1, 1)).row(), 123);
        checkRowsInPlace();
        // Right and Left scroll the columns and keep the current row.
        form.List->Columns()[3].SetWidth(600);
        QTest::keyClick(&list, Qt::Key_Right);
        EXPECT_GT(list.horizontalScrollBar()->value(), 0);
        EXPECT_EQ(list.currentIndex(), model.index(0, 0));
        const int firstColumnAt = list.visualRect(model.index(0, 0)).left();
        // Sideways the bar counts pixels: at a value of 20 the first column starts at -20. The
        // header has to shift by the same amount, or captions would stand over the wrong cells.
        EXPECT_EQ(firstColumnAt, -list.horizontalScrollBar()->value());
        EXPECT_EQ(list.horizontalHeader()->sectionViewportPosition(0), firstColumnAt);
        QTest::keyClick(&list, Qt::Key_Left);
        EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(run.shown);
    EXPECT_EQ(run.shown->rows.size(), kRows);
    EXPECT_EQ(run.shown->rows.last()[1], QStringLiteral("sensor 300"));
}

// One way a load can fail: the two input files, and the box and columns expected from them.
struct FailureCase {
    const char* name;
    std::string definition;
    LogBytes log;
    QString message;
    QStringList columns; ///< what the window shows meanwhile
    QString details;     ///< why and where; "DEF" stands for the definition's name
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in
// messages, where it would otherwise dump the object's bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadFailureTest : public ViewerTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailureTest, ShowsItsErrorBoxThenTheProgramEndsByItselfWithStatusZero) {
    const FailureCase& c = GetParam();
    writeDefinition(c.definition);
    dir.write(kLogName, c.log.bytes());
    const ViewerRun run = runViewer(nullptr);
    ASSERT_EQ(run.boxes.size(), 1u);
    const SeenBox& box = run.boxes.front();
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QString details = c.details;
    // The definition is named after the running program: for gui_tests.exe, "DEF:2:" becomes
    // "gui_tests.def:2:". The replacement is case-sensitive, so the word "definition" in a message
    // is left alone.
    details.replace(QStringLiteral("DEF"),
                    QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                        QStringLiteral(".def"));
    EXPECT_EQ(box.details, details) << "the message stays; why and where are its details";
    ASSERT_TRUE(run.shown) << "the window shows for a moment";
    EXPECT_EQ(run.shown->columns, c.columns);
    EXPECT_TRUE(run.shown->rows.isEmpty());
    EXPECT_TRUE(run.endedByItself);
    EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    testing::Values(
        FailureCase{"WrongVersion", sampleDefinition('Q', 'X'), sampleLog(),
                    QStringLiteral("Wrong log version."),
                    QStringList({"#", "Sensor (s01)", "Reading (n05)", "Logged at (t02)"}),
                    QStringLiteral("device.log: byte 0: version bytes 51 4C, the definition "
                                   "wants 51 58")},
        FailureCase{"FieldBeforeTheFirstRecord", sampleDefinition(),
                    LogBytes().raw({'Q', 'L'}).text(0x01, "early").raw({0xFF}),
                    QStringLiteral(".DEF or .LOG corrupted"),
                    QStringList({"#", "Sensor (s01)", "Reading (n05)", "Logged at (t02)"}),
                    QStringLiteral("device.log: byte 2: field before the first record")},
        FailureCase{"DefinitionNotANumber", "device.log\nsixteen\n1\n4\n255\nSensor (s01)\n",
                    sampleLog(), QStringLiteral(".DEF or .LOG corrupted"), QStringList({"#"}),
                    QStringLiteral("DEF:2: header length is not a number: 'sixteen'")}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet::test
