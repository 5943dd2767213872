// The list as a screen reader sees it, through Qt's accessibility interfaces in this process.

#include "app/main_form.h"
#include "platform/list_view.h"
#include "platform/qt/list_model_adapter.h"
#include "platform/qt/list_window.h"
#include "viewer_fixture.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <tuple>

namespace quillet::test {
namespace {

using AccessibilityTest = ViewerTest;

// Throws instead of using ASSERT, which can only leave a function returning void; in return,
// callers get a reference they need not check. The interface belongs to Qt's accessibility cache,
// so nobody here deletes it.
QAccessibleInterface& tableOf(backend::ListWindow& list) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&list);
    if (table == nullptr || table->tableInterface() == nullptr)
        throw std::runtime_error("the list has no accessible table");
    return *table;
}

TEST_F(AccessibilityTest, TheListReadsAsATableOfHeadingsAndCells) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, sampleLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        QAccessibleInterface& table = tableOf(list);
        QAccessibleTableInterface& cells = *table.tableInterface();
        EXPECT_EQ(table.role(), QAccessible::Table);
        // The caption without what the window adds to it.
        EXPECT_EQ(table.text(QAccessible::Name), QString::fromUtf8(kApplicationTitle));
        // The counts are asserted, not just expected, because the loops below use 5 and 3 as
        // bounds. A failed ASSERT leaves only this lambda; the run's status is still checked after
        // it.
        ASSERT_EQ(cells.columnCount(), 5);
        ASSERT_EQ(cells.rowCount(), 3);
        // The headings are children too: one row of 5 headings and 3 rows of 5 cells make 20.
        EXPECT_EQ(table.childCount(), 5 * 4);

        // The expected texts are read from the list itself, so the test compares what a reader
        // hears with what the list shows, not with a second copy of the sample log.
        const ShownTable shown = shownTable(*form.List);
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE(column);
            QAccessibleInterface* cell = cells.cellAt(0, column);
            ASSERT_NE(cell, nullptr);
            // The heading is reached through the cell, the way a reader gets from a cell to the
            // name of its column. The cell of row 0 stands for its whole column here.
            const QList<QAccessibleInterface*> headings =
                cell->tableCellInterface()->columnHeaderCells();
            ASSERT_EQ(headings.size(), 1);
            EXPECT_EQ(headings.front()->role(), QAccessible::ColumnHeader);
            EXPECT_EQ(headings.front()->text(QAccessible::Name), shown.columns[column]);
            EXPECT_EQ(cells.columnDescription(column), shown.columns[column]);
            // A heading is as wide as its column, which tells a reader the column's width.
            EXPECT_EQ(headings.front()->rect().width(), form.List->Columns()[column].Width());
            for (int row = 0; row < 3; ++row) {
                QAccessibleInterface* shownCell = cells.cellAt(row, column);
                EXPECT_EQ(shownCell->role(), QAccessible::Cell);
                EXPECT_EQ(shownCell->text(QAccessible::Name), shown.rows[row][column]);
                EXPECT_EQ(shownCell->tableCellInterface()->rowIndex(), row);
                EXPECT_EQ(shownCell->tableCellInterface()->columnIndex(), column);
                // indexOfChild and child must be each other's inverse, down to the same pointer: a
                // reader gets a child index in an event and turns it back into a cell.
                EXPECT_EQ(table.child(table.indexOfChild(shownCell)), shownCell);
            }
        }
        // Rows are indexed from 0 but captioned from 1, so the row at index 1 is described as "2".
        EXPECT_EQ(cells.rowDescription(1), QStringLiteral("2"));
        // An accessible rectangle is in screen coordinates, while visualRect counts from the
        // viewport's corner; hence mapToGlobal before the two are compared.
        EXPECT_EQ(
            cells.cellAt(0, 2)->rect().topLeft(),
            list.viewport()->mapToGlobal(list.visualRect(list.Model().index(0, 2)).topLeft()));

        // The selected row, and a selection made by a reader.
        list.setCurrentIndex(list.Model().index(2, 0));
        EXPECT_EQ(cells.selectedRows(), QList<int>{2});
        EXPECT_TRUE(cells.cellAt(2, 0)->state().selected);
        // Selecting through the interface has to move the view's own current index, not merely the
        // state a reader is told, so both are checked.
        EXPECT_TRUE(cells.selectRow(1));
        EXPECT_EQ(list.currentIndex().row(), 1);
        EXPECT_TRUE(cells.isRowSelected(1));

        // While a caption is edited, a reader is on a text holding it.
        QTest::keyClick(&list, Qt::Key_F2);
        QWidget* editor = nullptr;
        // The wait's lambda also fills in `editor`, so after it passes the pointer is the visible
        // editor and can be used without another search.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            editor = list.findChild<QLineEdit*>();
            return editor != nullptr && editor->isVisible();
        }));
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(editor);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->role(), QAccessible::EditableText);
        // The editor is named by its column's heading and its row's number counted from 1: the
        // selected index 1 gives ", row 2".
        EXPECT_EQ(text->text(QAccessible::Name), shown.columns[0] + QStringLiteral(", row 2"));
        ASSERT_NE(text->textInterface(), nullptr);
        EXPECT_EQ(text->textInterface()->text(0, text->textInterface()->characterCount()),
                  QStringLiteral("2"));
        // Escape closes the editor without taking its text, so the run does not end in the middle
        // of an edit.
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    EXPECT_EQ(run.status, 0);
}

// A request outside the table must still return an interface, since a reader may ask about a place
// that has just gone. What it gets says it is invalid, has no name and no rectangle, and belongs
// to no child index.
TEST_F(AccessibilityTest, ACellThatDoesNotExistHasAStandInWithoutTextOrPlace) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, sampleLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        QAccessibleInterface& table = tableOf(list);
        QAccessibleTableInterface& cells = *table.tableInterface();
        const ShownTable shown = shownTable(*form.List);
        struct Case {
            int row;
            int column;
            bool hasHeading;
        };
        // The table has rows 0 to 2 and columns 0 to 4, so row 3 and column 5 are the first ones
        // past the end. A missing row in an existing column keeps that column's heading; a missing
        // column has none to give.
        for (const Case& missing : {Case{3, 1, true}, Case{-1, 2, true}, Case{1000000, 0, true},
                                    Case{0, 5, false}, Case{0, -1, false}}) {
            SCOPED_TRACE(testing::Message() << missing.row << ", " << missing.column);
            QAccessibleInterface* standIn = cells.cellAt(missing.row, missing.column);
            ASSERT_NE(standIn, nullptr);
            EXPECT_FALSE(standIn->isValid());
            EXPECT_TRUE(standIn->state().invalid);
            EXPECT_TRUE(standIn->text(QAccessible::Name).isEmpty());
            EXPECT_TRUE(standIn->rect().isEmpty());
            EXPECT_EQ(table.indexOfChild(standIn), -1);
            QAccessibleTableCellInterface* place = standIn->tableCellInterface();
            ASSERT_NE(place, nullptr);
            EXPECT_FALSE(place->isSelected());
            EXPECT_EQ(place->rowIndex(), -1);
            const QList<QAccessibleInterface*> headings = place->columnHeaderCells();
            if (missing.hasHeading) {
                ASSERT_EQ(headings.size(), 1);
                EXPECT_EQ(headings.front()->text(QAccessible::Name), shown.columns[missing.column]);
                // The column is checked only where it exists; shown.columns could not be indexed
                // with 5 or -1 either.
                EXPECT_EQ(place->columnIndex(), missing.column);
            } else {
                EXPECT_TRUE(headings.isEmpty());
            }
        }
        // Rows 7 and 8 both lie past the end and give the same pointer, so asking for ever more
        // missing rows does not make ever more objects.
        EXPECT_EQ(cells.cellAt(7, 1), cells.cellAt(8, 1)) << "one stand-in a column";
        EXPECT_EQ(table.childCount(), 5 * 4) << "no stand-in is a child";
        EXPECT_TRUE(cells.cellAt(2, 1)->isValid());
    });
    EXPECT_EQ(run.status, 0);
}

TEST_F(AccessibilityTest, CellsExistOnlyOnRequestAndGoWithAChangeOfTheTable) {
    writeDefinition(sampleDefinition());
    dir.write(kLogName, sampleLog().bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        backend::ListWindow& list = form.List->Window();
        QAccessibleTableInterface& cells = *tableOf(list).tableInterface();
        QAccessibleInterface* cell = cells.cellAt(1, 1);
        EXPECT_EQ(cells.cellAt(1, 1), cell) << "asked twice, made once";
        // The cell is remembered by its id because the pointer must not be used once the table has
        // dropped the cell. Looking the id up afterwards gives null when the interface is gone.
        const QAccessible::Id id = QAccessible::uniqueId(cell);
        // An empty update changes no row, yet it counts as a change of the whole table, after
        // which cells made earlier must not survive.
        form.List->BeginUpdate();
        form.List->EndUpdate();
        if (!QAccessible::isActive()) {
            // Without a listening reader the view's news of the change goes nowhere; the table
            // must still drop its cells once told.
            QAccessibleTableModelChangeEvent reset(&list,
                                                   QAccessibleTableModelChangeEvent::ModelReset);
            cells.modelChange(&reset);
        }
        EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
        // Dropping the cells does not end the table's service: the next request makes a cell anew.
        EXPECT_NE(cells.cellAt(1, 1), nullptr);
    });
    EXPECT_EQ(run.status, 0);
}

/// Events reach a reader only while one listens: on the display-less platform none can, so the
/// test runs where the desktop tests give it an accessibility bus, and skips elsewhere unless
/// QUILLET_REQUIRE_ACCESSIBILITY says a bus is there.
std::vector<std::pair<QAccessible::Event, int>>* heard = nullptr;

// Qt takes a plain function as update handler, so the events go out through `heard`. Events of
// other objects, such as the caption's editor, are left out, and the child index is kept because
// it tells which cell was meant.
void hear(QAccessibleEvent* event) {
    if (heard != nullptr && event->object() != nullptr &&
        qobject_cast<backend::ListWindow*>(event->object()) != nullptr)
        heard->emplace_back(event->type(), event->child());
}

// Each key must report the focus on the new cell and a selection change on both the new and the
// old one. The events are taken from Qt's update handler, as a bridge to a reader would get them.
TEST_F(AccessibilityTest, MovingTheSelectionTellsTheReaderWhichCell) {
    constexpr int kRows = 100;
    LogBytes log;
    log.raw({'Q', 'L'});
    for (int row = 1; row <= kRows; ++row)
        log.raw({0xFF}).text(0x01, "row " + std::to_string(row));
    writeDefinition(sampleDefinition());
    dir.write(kLogName, log.bytes());
    const ViewerRun run = runViewer([](TMainForm& form) {
        // The bridge to the bus connects while the event loop runs.
        const bool promised = std::getenv("QUILLET_REQUIRE_ACCESSIBILITY") != nullptr;
        // The wait's result is dropped because isActive is asked again just below, where a missing
        // bus becomes a failure if one was promised and a skip if not.
        if (promised) (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
        if (!QAccessible::isActive()) {
            if (std::getenv("QUILLET_REQUIRE_ACCESSIBILITY") != nullptr)
                FAIL() << "no accessibility bus, yet one was promised";
            GTEST_SKIP() << "no screen-reader bus in this session";
        }
        backend::ListWindow& list = form.List->Window();
        const int columns = list.Model().columnCount();
        std::vector<std::pair<QAccessible::Event, int>> events;
        heard = &events;
        QAccessible::installUpdateHandler(hear);
        // A widget has the keyboard focus only in an active window, so the window is activated and
        // waited for before the list is given the focus.
        list.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list.window()));
        list.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }));
        // The headings take the first `columns` child indexes, so the first cell of row r is child
        // (r + 1) * columns. With 5 columns, row 0 starts at 5 and row 1 at 10.
        const auto cellChild = [&](int row) { return (row + 1) * columns; };
        const auto has = [&](QAccessible::Event kind, int row) {
            return std::find(events.begin(), events.end(), std::pair{kind, cellChild(row)}) !=
                   events.end();
        };
        list.setCurrentIndex(list.Model().index(0, 0));
        // Each step starts where the one before ended: Down goes from 0 to 1, End from 1 to 99,
        // Home from 99 to 0. The order of the three therefore matters.
        for (const auto& [key, left, row] :
             {std::tuple{Qt::Key_Down, 0, 1}, std::tuple{Qt::Key_End, 1, kRows - 1},
              std::tuple{Qt::Key_Home, kRows - 1, 0}}) {
            // Cleared before each key, so that an event of an earlier step cannot satisfy this
            // one's checks.
            events.clear();
            QTest::keyClick(&list, key);
            EXPECT_TRUE(has(QAccessible::Focus, row)) << "key " << key;
            EXPECT_TRUE(has(QAccessible::Selection, row)) << "key " << key;
            // The row left is told too: the reader asks it and hears it is no longer selected.
            EXPECT_TRUE(has(QAccessible::Selection, left)) << "key " << key;
            EXPECT_FALSE(has(QAccessible::Focus, left)) << "key " << key;
        }

        // Closing the caption's editor, either way, puts the reader back on the cell.
        for (const Qt::Key closing : {Qt::Key_Escape, Qt::Key_Return}) {
            // The last key above was Home, so the editor opens on row 0 both times, and
            // cellChild(0) is the cell to come back to.
            QTest::keyClick(&list, Qt::Key_F2);
            QLineEdit* editor = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                editor = list.findChild<QLineEdit*>();
                return editor != nullptr && editor->hasFocus();
            }));
            // Cleared only once the editor has the focus, so what is left was caused by closing
            // it.
            events.clear();
            QTest::keyClick(editor, closing);
            // Enter closes the editor from the event loop.
            ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); })) << "key " << closing;
            ASSERT_FALSE(events.empty());
            // The last event counts, not just its presence: whatever else closing reports, the
            // reader must end up on the cell.
            EXPECT_EQ(events.back(), std::pair(QAccessible::Focus, cellChild(0)))
                << "key " << closing;
        }
        QAccessible::installUpdateHandler(nullptr);
        heard = nullptr;
    });
    EXPECT_EQ(run.status, 0);
}

} // namespace
} // namespace quillet::test
