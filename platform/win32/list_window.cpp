#include "platform/win32/list_window.h"

#include "platform/type_ahead.h"
#include "platform/win32/dpi.h"
#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quillet::backend {

namespace {

constexpr int kMaxColumnWidth =
    LogTable::kPixelsPerCharacter * static_cast<int>(kMaxFieldTextLength);
// What the control adds to a text's width in a cell, at 96 dpi.
constexpr int kTextPadding = 12;

/// One line of text for the clipboard: a tab, CR or LF inside a text would split the row.
void appendOneLine(std::string& line, std::string_view text) {
    for (const char c : text)
        line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
}

[[nodiscard]] bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix,
                                          bool whole) {
    if (text.size() < prefix.size() || (whole && text.size() != prefix.size())) return false;
    if (prefix.size() > INT_MAX) return false;
    const int length = static_cast<int>(prefix.size());
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.data(), length, prefix.data(),
                          length) == CSTR_EQUAL;
}

} // namespace

ListWindow::ListWindow(HWND parent, const ListViewDesign& design, int dpi)
    : design_(design), dpi_(dpi) {
    // The highlight stays on the first cell (no full-row select); headings are not buttons, so
    // a click on one sorts nothing.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                  LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
    if (!design.readOnly) style |= LVS_EDITLABELS;
    window_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, 0, 0, 0, 0, parent,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) throwLastError("CreateWindowEx (list view)");
    // The control would fit a column by asking for every row's text, which on a log of millions
    // of rows takes minutes: the list fits columns itself.
    SetWindowSubclass(window_, &ListWindow::listProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    DWORD extended = LVS_EX_DOUBLEBUFFER;
    if (design.gridLines) extended |= LVS_EX_GRIDLINES;
    ListView_SetExtendedListViewStyleEx(window_, extended, extended);
    // Rows are found by index in ints, and the control holds no more than kMaxRows: a longer
    // log fails its load like any exhausted resource.
    table_.setLimits(kMaxRows, INT_MAX / kMaxColumnWidth);
    showTable();
}

void ListWindow::beginUpdate() {
    SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
}

void ListWindow::endUpdate() {
    showTable();
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
}

void ListWindow::showTable() {
    for (int column = 0; column < table_.columnCount(); ++column) {
        std::wstring caption = ansiToWide(table_.columnCaption(column));
        LVCOLUMNW heading{};
        heading.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        heading.fmt = LVCFMT_LEFT;
        heading.pszText = caption.data();
        heading.cx = scaled(table_.columnWidth(column), dpi_);
        if (column < shownColumns_) {
            ListView_SetColumn(window_, column, &heading);
        } else {
            heading.mask |= LVCF_SUBITEM;
            heading.iSubItem = column;
            if (ListView_InsertColumn(window_, column, &heading) != column)
                throw std::runtime_error("the list view refused a column");
            shownColumns_ = column + 1;
        }
    }
    if (!ListView_SetItemCountEx(window_, table_.rowCount(), LVSICF_NOSCROLL))
        throw std::length_error("the list view refused the rows");
}

int ListWindow::columnWidth(int column) const {
    if (column >= shownColumns_) return table_.columnWidth(column);
    return unscaled(ListView_GetColumnWidth(window_, column), dpi_);
}

void ListWindow::setColumnWidth(int column, int width) {
    table_.setColumnWidth(column, width);
    if (column < shownColumns_) ListView_SetColumnWidth(window_, column, scaled(width, dpi_));
}

void ListWindow::setRowCaption(int row, std::string caption) {
    table_.setRowCaption(row, std::move(caption));
    ListView_RedrawItems(window_, row, row);
}

void ListWindow::setDpi(int dpi) {
    // Scaled from what the columns show now, so that widths the user dragged stay as dragged.
    for (int column = 0; column < shownColumns_; ++column)
        ListView_SetColumnWidth(window_, column,
                                MulDiv(ListView_GetColumnWidth(window_, column), dpi, dpi_));
    dpi_ = dpi;
}

ListWindow::~ListWindow() {
    if (window_ != nullptr) RemoveWindowSubclass(window_, &ListWindow::listProcedure, 0);
}

LRESULT CALLBACK ListWindow::listProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self) {
    auto& list = *reinterpret_cast<ListWindow*>(self);
    try {
        if (message == WM_NOTIFY) {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.hwndFrom == ListView_GetHeader(window) &&
                (header.code == HDN_DIVIDERDBLCLICKW || header.code == HDN_DIVIDERDBLCLICKA)) {
                list.fitColumn(reinterpret_cast<const NMHEADERW&>(header).iItem);
                return 0;
            }
        } else if (message == WM_KEYDOWN && wParam == VK_ADD && GetKeyState(VK_CONTROL) < 0) {
            // Ctrl with the keypad's plus fits every column.
            for (int column = 0; column < list.shownColumns_; ++column)
                list.fitColumn(column);
            return 0;
        } else if (message == WM_NCDESTROY) {
            RemoveWindowSubclass(window, &ListWindow::listProcedure, 0);
            list.window_ = nullptr;
        }
    } catch (...) {
        keepWindowError(std::current_exception());
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

int ListWindow::textWidth(const std::string& text) const {
    const std::wstring shown = ansiToWide(text);
    return static_cast<int>(
        SendMessageW(window_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(shown.c_str())));
}

int ListWindow::fittingWidth(int column) const {
    int widest = textWidth(table_.columnCaption(column));
    if (column == 0) {
        // The last row has the longest number; an edited caption may be longer still.
        if (table_.rowCount() > 0)
            widest = std::max(widest, textWidth(std::to_string(table_.rowCount())));
        for (const auto& [row, caption] : table_.editedCaptions())
            widest = std::max(widest, textWidth(caption));
    } else if (const int row = table_.longestTextRow(column); row >= 0) {
        // The load kept the row of the column's longest text.
        widest = std::max(widest, textWidth(table_.cellText(row, column)));
    }
    return widest + scaled(kTextPadding, dpi_);
}

void ListWindow::fitColumn(int column) {
    if (column < 0 || column >= shownColumns_) return;
    ListView_SetColumnWidth(window_, column, fittingWidth(column));
}

LRESULT ListWindow::notify(NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW:
        showText(reinterpret_cast<NMLVDISPINFOW&>(header));
        return 0;
    case LVN_ODFINDITEMW:
        return findRow(reinterpret_cast<NMLVFINDITEMW&>(header));
    case LVN_BEGINLABELEDITW:
        return design_.readOnly ? TRUE : FALSE; // TRUE refuses the edit
    case LVN_ENDLABELEDITW: {
        const LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
        // Null when the user cancelled. The control keeps no text of its own (owner data), so
        // the caption is stored here and FALSE tells it to set nothing.
        if (item.pszText != nullptr) setRowCaption(item.iItem, wideToAnsi(item.pszText));
        return FALSE;
    }
    case LVN_KEYDOWN:
        onKey(reinterpret_cast<NMLVKEYDOWN&>(header).wVKey);
        return 0;
    default:
        return 0;
    }
}

void ListWindow::showText(NMLVDISPINFOW& request) {
    LVITEMW& item = request.item;
    if ((item.mask & LVIF_TEXT) == 0) return;
    const int row = item.iItem;
    const int column = item.iSubItem;
    std::string text;
    if (row >= 0 && row < table_.rowCount() && column >= 0 && column < table_.columnCount())
        text = column == 0 ? table_.rowCaption(row) : table_.cellText(row, column);
    shownText_ = ansiToWide(text);
    // The control's own buffer may be shorter than a text can be (a hex dump of 255 bytes), so
    // it is pointed at ours, which it copies from.
    item.pszText = shownText_.data();
}

int ListWindow::findRow(const NMLVFINDITEMW& request) const {
    const LVFINDINFOW& find = request.lvfi;
    if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.psz == nullptr) return -1;
    const std::wstring_view typed = find.psz;
    const bool whole = (find.flags & LVFI_PARTIAL) == 0;
    const int top = ListView_GetTopIndex(window_);
    const int row =
        typeAheadRow(table_, wideToAnsi(typed), request.iStart, top,
                     top + ListView_GetCountPerPage(window_), [&](const std::string& caption) {
                         return startsWithIgnoringCase(ansiToWide(caption), typed, whole);
                     });
    // The rule goes round the end of the table; a caller that asks not to gets nothing there.
    if ((find.flags & LVFI_WRAP) == 0 && row >= 0 && row < request.iStart) return -1;
    return row;
}

int ListWindow::selectedRow() const {
    return ListView_GetNextItem(window_, -1, LVNI_SELECTED);
}

void ListWindow::onKey(WORD key) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (key == VK_F2 && !control && !alt && !shift) {
        if (design_.readOnly) return;
        int row = selectedRow();
        if (row < 0) row = ListView_GetNextItem(window_, -1, LVNI_FOCUSED);
        if (row >= 0) ListView_EditLabel(window_, row);
    } else if (control && !alt && !shift && (key == 'C' || key == VK_INSERT)) {
        if (const int row = selectedRow(); row >= 0) copyRow(row);
    }
}

void ListWindow::copyRow(int row) const {
    std::string line;
    appendOneLine(line, table_.rowCaption(row));
    std::vector<std::string> cells;
    table_.rowCells(row, cells);
    for (const std::string& cell : cells) {
        line += '\t';
        appendOneLine(line, cell);
    }
    line += "\r\n";
    const std::wstring text = ansiToWide(line);

    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) throw std::bad_alloc();
    void* into = GlobalLock(memory);
    std::memcpy(into, text.c_str(), bytes);
    GlobalUnlock(memory);
    // Another program may hold the clipboard for a moment (one that watches it opens it as it
    // changes), so the keys are not lost to that: a few tries within a tenth of a second.
    bool open = false;
    for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(window_)); ++attempt)
        Sleep(10);
    if (!open) {
        GlobalFree(memory);
        MessageBeep(MB_ICONWARNING);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    CloseClipboard();
}

} // namespace quillet::backend
