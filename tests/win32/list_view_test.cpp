// The list view shows the log table: read back through the control's own messages, driven by
// the keys a user presses.
#include "tests/win32/window_fixture.h"

#include "fields/field_format.h"
#include "log_view/log_list_model.h"
#include "platform/win32/text.h"

#include <string>
#include <vector>

namespace quillet::test {
namespace {

constexpr std::uint8_t kCounter = 0x1A;
constexpr std::uint8_t kNote = 0x2B;
constexpr std::uint8_t kDump = 0x4C;
constexpr std::uint8_t kUnnamed = 0x7F;

class ListViewTest : public WindowTest {
protected:
    ListViewTest() : form("TMainForm"), view(*form.FindListView("List")) {
        list = form.Window().list().handle();
        view.SetModel(&model);
    }
    ~ListViewTest() override { view.SetModel(nullptr); }

    /// Shows the form and gives the list the keyboard, with `row` selected and focused.
    void showWithSelected(int row) {
        form.Show();
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        SetForegroundWindow(form.Window().handle());
        SetFocus(list);
        ASSERT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
    }

    LogListModel model;
    TForm form;
    TListView& view;
    HWND list = nullptr;
};

/// A hand-made load: four definition columns and three records, one of them with a tag no
/// caption names, text in the ANSI code page, a tab, CR and LF inside a text, and a hex dump
/// longer than the control's own text buffers.
void fillExample(TListView& view, LogListModel& model) {
    LogTable& table = model.table();
    view.BeginUpdate();
    table.addDefinitionColumns({"Counter1A)", "Note 2B) (s", "Dump 4C)"});
    addRecord(table, {{kCounter, {0xFF, 0xFF, 0xFF, 0xFF}},
                      {kNote, textBytes("thirty characters of text, yes")}});
    addRecord(table, {{kNote, textBytes("caf\xE9 \x80")}, {kUnnamed, {5}}});
    addRecord(table,
              {{kNote, textBytes("a\tb\rc\nd")}, {kDump, std::vector<std::uint8_t>(255, 0xAB)}});
    view.EndUpdate();
}

TEST_F(ListViewTest, ShowsCaptionsWidthsAndTextsOfTheTable) {
    ASSERT_EQ(GetACP(), 1252u) << "the expected texts are those of the Western code page";
    fillExample(view, model);

    const std::vector<std::wstring> captions = {L"#", L"Counter1A)", L"Note 2B) (s", L"Dump 4C)",
                                                L"(n7F)"};
    // "#" keeps the default; 10 caption characters; 30 text characters; a 255-byte dump;
    // "(n7F)" with a one-character text stays at the default.
    const std::vector<int> widths = {50, 80, 240, 8 * 765, 50};
    ASSERT_EQ(columnCount(list), static_cast<int>(captions.size()));
    for (int column = 0; column < columnCount(list); ++column) {
        EXPECT_EQ(columnCaption(list, column), captions[column]) << column;
        EXPECT_EQ(columnWidth(list, column), widths[column]) << column;
        EXPECT_EQ(view.Columns()[column].Width(), widths[column]) << column;
    }

    const std::wstring dump = ansiText(model.table().cellText(2, 3));
    ASSERT_EQ(dump.size(), 765u);
    const std::vector<std::vector<std::wstring>> rows = {
        {L"1", L"-1", L"thirty characters of text, yes", L"", L""},
        // Row 1 started before (n7F) existed, so its cell was appended when the column was.
        {L"2", L"", L"caf\u00E9 \u20AC", L"", L"5"},
        {L"3", L"", L"a\tb\rc\nd", dump, L""},
    };
    ASSERT_EQ(itemCount(list), static_cast<int>(rows.size()));
    for (int row = 0; row < itemCount(list); ++row)
        for (int column = 0; column < columnCount(list); ++column)
            EXPECT_EQ(itemText(list, row, column), rows[row][column]) << row << ", " << column;
}

TEST_F(ListViewTest, F2EditsTheFirstColumnOnlyAndEscapeCancels) {
    fillExample(view, model);
    showWithSelected(1);

    pressKey(VK_F2);
    HWND edit = ListView_GetEditControl(list);
    ASSERT_NE(edit, nullptr) << "F2 started no edit";
    EXPECT_EQ(windowText(edit), L"2");
    SetWindowTextW(edit, L"Second \u00E9");
    pressKey(VK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return ListView_GetEditControl(list) == nullptr; }));

    EXPECT_EQ(itemText(list, 1, 0), L"Second \u00E9");
    EXPECT_EQ(model.table().rowCaption(1), "Second \xE9");
    EXPECT_EQ(itemText(list, 1, 2), L"caf\u00E9 \u20AC");
    EXPECT_EQ(itemText(list, 0, 0), L"1");
    EXPECT_EQ(columnWidth(list, 0), 50);

    pressKey(VK_F2);
    edit = ListView_GetEditControl(list);
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"dropped");
    pressKey(VK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return ListView_GetEditControl(list) == nullptr; }));
    EXPECT_EQ(itemText(list, 1, 0), L"Second \u00E9");
}

TEST_F(ListViewTest, CtrlCCopiesTheSelectedRowAsOneLine) {
    fillExample(view, model);
    view.Items()[2].SetCaption("third\trow");
    showWithSelected(2);

    setClipboardText(L"before");
    pressKey('C', {VK_CONTROL});
    const std::wstring dump = ansiText(model.table().cellText(2, 3));
    EXPECT_EQ(clipboardText(), L"third row\t\ta b c d\t" + dump + L"\t\r\n");
    EXPECT_EQ(selectedRow(list), 2);

    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    pressKey('C', {VK_CONTROL});
    EXPECT_EQ(clipboardText(), L"2\t\tcaf\u00E9 \u20AC\t\t5\r\n");

    // Nothing selected, nothing copied.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    setClipboardText(L"before");
    pressKey('C', {VK_CONTROL});
    EXPECT_EQ(clipboardText(), L"before");
}

TEST_F(ListViewTest, AClickAnywhereInARowSelectsItWithTheHighlightOnTheFirstCell) {
    fillExample(view, model);
    showWithSelected(0);
    const auto click = [&](int row, int column) {
        RECT cell{};
        ListView_GetSubItemRect(list, row, column, LVIR_BOUNDS, &cell);
        if (column == 0) cell.right = cell.left + ListView_GetColumnWidth(list, 0);
        const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
        pumpMessages();
    };
    for (const auto& [row, column] : {std::pair{2, 2}, std::pair{1, 4}, std::pair{0, 1}}) {
        click(row, column);
        EXPECT_EQ(selectedRow(list), row) << "a click on column " << column;
        EXPECT_EQ(focusedRow(list), row);
    }
    click(1, 0);
    EXPECT_EQ(selectedRow(list), 1) << "the first cell, as the control takes it";
    EXPECT_EQ(ListView_GetExtendedListViewStyle(list) & LVS_EX_FULLROWSELECT, 0u)
        << "the highlight covers the first cell only";
    click(2, 3);
    setClipboardText(L"before");
    pressKey('C', {VK_CONTROL});
    EXPECT_EQ(clipboardText().substr(0, 2), L"3\t");
}

TEST_F(ListViewTest, WithNothingSelectedTheMovingKeysStartBeforeTheFirstRow) {
    LogTable& table = model.table();
    view.BeginUpdate();
    table.addDefinitionColumns({"Counter1A)"});
    for (int row = 0; row < 60; ++row)
        addRecord(table, {{kCounter, {1, 0, 0, 0}}});
    view.EndUpdate();
    form.Show();
    SetForegroundWindow(form.Window().handle());
    SetFocus(list);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == list; }));
    struct Case {
        const char* name;
        WORD key;
        int row;
    };
    // The control's own keys; Up and Page Down are left out: from no row, wine's list view
    // selects nothing for Up and the last row for Page Down, which the system's control may
    // not share, and the control is left to its own ways.
    const Case cases[] = {
        {"Down", VK_DOWN, 0},
        {"Home", VK_HOME, 0},
        {"End", VK_END, 59},
    };
    for (const Case& c : cases) {
        // As at start: nothing selected and no row focused.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ASSERT_EQ(selectedRow(list), -1);
        pressKey(c.key);
        EXPECT_TRUE(pumpUntil([&] { return selectedRow(list) == c.row; }))
            << c.name << ": row " << selectedRow(list);
    }
}

TEST_F(ListViewTest, CtrlShiftCCopiesTheCaptionsLineFirst) {
    fillExample(view, model);
    showWithSelected(1);
    setClipboardText(L"before");
    pressKey('C', {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(clipboardText(), L"#\tCounter1A)\tNote 2B) (s\tDump 4C)\t(n7F)\r\n"
                               L"2\t\tcaf\u00E9 \u20AC\t\t5\r\n");
    // Without a selected row, the captions alone.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    pressKey('C', {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(clipboardText(), L"#\tCounter1A)\tNote 2B) (s\tDump 4C)\t(n7F)\r\n");
}

TEST_F(ListViewTest, CtrlKeysAreNoTextToLookForAndTheEditorKeepsItsOwn) {
    view.BeginUpdate();
    for (int row = 0; row < 30; ++row)
        addRecord(model.table(), {});
    view.EndUpdate();
    view.Items()[20].SetCaption("\x01 odd caption");
    showWithSelected(3);
    // Ctrl+A makes the character 01, which the list must not look for.
    pressKey('A', {VK_CONTROL});
    pumpMessages();
    EXPECT_EQ(selectedRow(list), 3);

    // In the editor of F2, Ctrl+C copies the editor's text, not the row.
    pressKey(VK_F2);
    HWND edit = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (edit = ListView_GetEditControl(list)) != nullptr; }));
    SetWindowTextW(edit, L"typed here");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    setClipboardText(L"before");
    pressKey('C', {VK_CONTROL});
    EXPECT_EQ(clipboardText(), L"typed here");
    pressKey(VK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return ListView_GetEditControl(list) == nullptr; }));
}

TEST_F(ListViewTest, ACutTextShowsWholeAsATooltip) {
    view.BeginUpdate();
    model.table().addDefinitionColumns({"A caption much too long for its column (s2B)", "N 1A)"});
    addRecord(model.table(), {{0x2B, textBytes("a text far wider than the column that shows it")},
                              {0x1A, {1, 0, 0, 0}}});
    addRecord(model.table(), {{0x2B, textBytes("short")}});
    view.EndUpdate();
    view.Columns()[1].SetWidth(120);
    form.Show();
    pumpMessages();

    backend::ListWindow& window = form.Window().list();
    ASSERT_NE(window.tips(), nullptr);
    EXPECT_EQ(SendMessageW(window.tips(), TTM_GETTOOLCOUNT, 0, 0), 2) << "cells and headings";
    EXPECT_EQ(window.tipText(0, 1), L"a text far wider than the column that shows it");
    EXPECT_EQ(window.tipText(1, 1), L"");
    EXPECT_EQ(window.tipText(0, 2), L"");
    EXPECT_EQ(window.tipText(-1, 1), L"A caption much too long for its column (s2B)");
    EXPECT_EQ(window.tipText(-1, 2), L"");
    // Once the column is fitted, nothing in it is cut.
    doubleClickDivider(list, 1);
    EXPECT_EQ(window.tipText(0, 1), L"");
    EXPECT_EQ(window.tipText(-1, 1), L"");
}

TEST_F(ListViewTest, EndReachesTheLastRowOfAMillion) {
    constexpr int kRows = 1'000'000;
    view.BeginUpdate();
    model.table().addDefinitionColumns({"Counter1A)"});
    for (int row = 0; row < kRows; ++row)
        addRecord(model.table(), {{kCounter, {static_cast<std::uint8_t>(row), 0, 0, 0}}});
    view.EndUpdate();
    ASSERT_EQ(itemCount(list), kRows);
    showWithSelected(0);

    pressKey(VK_END);
    EXPECT_EQ(focusedRow(list), kRows - 1);
    EXPECT_EQ(selectedRow(list), kRows - 1);
    const int top = ListView_GetTopIndex(list);
    EXPECT_GT(top + ListView_GetCountPerPage(list), kRows - 1) << "the last row is not in view";
    EXPECT_EQ(itemText(list, kRows - 1, 0), L"1000000");
    EXPECT_EQ(itemText(list, kRows - 1, 1), std::to_wstring((kRows - 1) % 256));

    pressKey(VK_HOME);
    EXPECT_EQ(selectedRow(list), 0);
    EXPECT_EQ(ListView_GetTopIndex(list), 0);
}

/// Counts the texts the list asks its form for, while it exists.
class TextRequests {
public:
    explicit TextRequests(HWND form) : form_(form) {
        SetWindowSubclass(form_, &TextRequests::watch, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    TextRequests(const TextRequests&) = delete;
    TextRequests& operator=(const TextRequests&) = delete;
    ~TextRequests() { RemoveWindowSubclass(form_, &TextRequests::watch, 0); }

    int count = 0;

private:
    static LRESULT CALLBACK watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR self) {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW)
            ++reinterpret_cast<TextRequests*>(self)->count;
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND form_;
};

TEST_F(ListViewTest, ADoubleClickOnADividerFitsTheColumnAsTheControlWould) {
    view.BeginUpdate();
    model.table().addDefinitionColumns({"Note 2B) (s", "A long caption 1A)", "Last 3C)"});
    for (int row = 0; row < 40; ++row)
        addRecord(model.table(),
                  {{0x2B, textBytes(row == 17 ? "the longest text of all" : "short")},
                   {0x1A, {static_cast<std::uint8_t>(row), 0, 0, 0}}});
    view.EndUpdate();
    view.Items()[5].SetCaption("an edited caption");
    form.Show();

    // On a table this small the control's own fitting, which reads every row, is the measure.
    const auto controlFits = [&](int column, int how) {
        const int before = columnWidth(list, column);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, how);
        const int width = columnWidth(list, column);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, before);
        return width;
    };
    const int texts0 = controlFits(0, LVSCW_AUTOSIZE);
    const int texts1 = controlFits(1, LVSCW_AUTOSIZE);
    const int caption2 = controlFits(2, LVSCW_AUTOSIZE_USEHEADER);
    for (int column = 0; column < 3; ++column)
        doubleClickDivider(list, column);
    EXPECT_EQ(columnWidth(list, 0), texts0) << "the edited caption, whole";
    EXPECT_EQ(columnWidth(list, 1), texts1) << "row 18's text, whole";
    EXPECT_NEAR(columnWidth(list, 2), caption2, 2) << "the caption, longer than any text";
}

TEST_F(ListViewTest, FittingAColumnAsksForNoRowsText) {
    view.BeginUpdate();
    model.table().addDefinitionColumns({"Counter1A)"});
    for (int row = 0; row < 1'000'000; ++row)
        addRecord(model.table(), {{0x1A, {static_cast<std::uint8_t>(row), 0, 0, 0}}});
    view.EndUpdate();
    form.Show();
    pumpMessages();
    const int before = columnWidth(list, 1);

    TextRequests requests(form.Window().handle());
    doubleClickDivider(list, 1);
    SetFocus(list);
    pressKey(VK_ADD, {VK_CONTROL}); // fits every column
    EXPECT_LT(requests.count, 100) << "a pass over the rows";
    EXPECT_NE(columnWidth(list, 1), before);
}

TEST_F(ListViewTest, ADividerDraggedPastItsColumnCollapsesItAndJustRightOfItOpensItAgain) {
    // The control's own ways, which the other system's list matches.
    view.BeginUpdate();
    model.table().addDefinitionColumns({"Sensor (s01)", "Reading 05)"});
    addRecord(model.table(), {{0x01, textBytes("VALVE-A")}});
    view.EndUpdate();
    form.Show();
    pumpMessages();
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT heading{};
    SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&heading));
    const int y = (heading.top + heading.bottom) / 2;
    const int left = heading.left;
    // A drag with the mouse from `from` to `to`, in the headings' coordinates.
    const auto drag = [&](int from, int to) {
        SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(from, y));
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
        SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from + to) / 2, y));
        SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
        SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(to, y));
        pumpMessages();
    };
    const int before = columnWidth(list, 0);
    drag(heading.right - 1, left - 20);
    EXPECT_EQ(columnWidth(list, 1), 0) << "collapsed";
    drag(left + 2, left + 62);
    EXPECT_EQ(columnWidth(list, 1), 60) << "grabbed just right of its divider, opened again";
    EXPECT_EQ(columnWidth(list, 0), before);
    ListView_SetColumnWidth(list, 1, 0);
    drag(left - 2, left + 28);
    EXPECT_EQ(columnWidth(list, 0), before + 30) << "just left of it, the column before";
    EXPECT_EQ(columnWidth(list, 1), 0);
}

class TypeAheadTest : public ListViewTest {
protected:
    TypeAheadTest() {
        view.BeginUpdate();
        for (int row = 0; row < 1000; ++row)
            addRecord(model.table(), {});
        view.EndUpdate();
        view.Items()[9].SetCaption("alpha");
        view.Items()[499].SetCaption("Alarm high");
        view.Items()[599].SetCaption("42nd");
    }

    /// The row the list finds for `text` from `start`, as it asks when the user types.
    int find(const wchar_t* text, int start, UINT flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP) {
        LVFINDINFOW find{};
        find.flags = flags;
        find.psz = text;
        return ListView_FindItem(list, start - 1, &find);
    }
};

TEST_F(TypeAheadTest, DigitsGoToTheRowOfThatNumberOtherTextToAnEditedCaption) {
    struct Case {
        const wchar_t* typed;
        int start;
        int row;
    };
    const Case cases[] = {
        {L"42", 0, 41},          {L"42", 700, 41}, // a number is a row, wherever the search starts
        {L"1000", 0, 999},                         // the last row
        {L"1001", 0, -1},                          // past the last row: nowhere
        {L"99999999999", 0, -1},                   // and no overflow on the way
        {L"0", 0, -1},                             // there is no row 0
        {L"500", 0, 499},                          // by its number, although its caption was edited
        {L"10", 0, 9},                             // likewise
        {L"al", 0, 9},                             // edited captions, ignoring case
        {L"AL", 100, 499},                         // from the start row on
        {L"al", 501, 9},                           // round to the rows before it
        {L"alarm", 0, 499},      {L"42n", 0, 599}, // digits and more: a caption, not a number
        {L"x", 0, -1},           {L"", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.typed, c.start), c.row)
            << "typed \"" << backend::wideToUtf8(c.typed) << "\" from row " << c.start;

    EXPECT_EQ(find(L"alpha", 0, LVFI_STRING), 9);
    EXPECT_EQ(find(L"alp", 0, LVFI_STRING), -1) << "a whole caption was asked for";
    EXPECT_EQ(find(L"al", 501, LVFI_STRING | LVFI_PARTIAL), -1) << "no wrap was asked for";
}

// One key only: how fast keys must follow each other to make one text is the control's rule,
// and a busy machine could split a longer text in two.
TEST_F(TypeAheadTest, ATypedDigitSelectsThatRow) {
    showWithSelected(0);
    typeText(L"7");
    EXPECT_TRUE(pumpUntil([&] { return selectedRow(list) == 6; })) << selectedRow(list);
    EXPECT_EQ(focusedRow(list), 6);
}

} // namespace
} // namespace quillet::test
