#include "platform/win32/list_window.h"

#include "platform/win32/dpi.h"
#include "platform/win32/text.h"
#include "platform/win32/window_procedure.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace quillet::backend {

namespace {

// What the control adds to a text's width in a cell, at 96 dpi.
constexpr int kTextPadding = 12;

[[nodiscard]] bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix,
                                          bool whole) {
    if (text.size() < prefix.size() || (whole && text.size() != prefix.size())) return false;
    if (prefix.size() > INT_MAX) return false;
    const int length = static_cast<int>(prefix.size());
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.data(), length, prefix.data(),
                          length) == CSTR_EQUAL;
}

} // namespace

/// Texts measured as the control measures them, in the list's font, with the control's margins.
class ListWindow::Measure final : public TextMeasure {
public:
    explicit Measure(const ListWindow& list) : list_(list) {}
    [[nodiscard]] int width(TextPlace, std::string_view text) const override {
        const std::wstring shown = utf8ToWide(text);
        return static_cast<int>(SendMessageW(list_.window_, LVM_GETSTRINGWIDTHW, 0,
                                             reinterpret_cast<LPARAM>(shown.c_str()))) +
               scaled(kTextPadding, list_.dpi_);
    }
    /// The control measures as GDI does: whole-pixel advances, no kerning.
    [[nodiscard]] bool addsUpCharacters() const override { return true; }

private:
    const ListWindow& list_;
};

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
    header_ = ListView_GetHeader(window_);
    if (header_ != nullptr)
        SetWindowSubclass(header_, &ListWindow::headerProcedure, 0,
                          reinterpret_cast<DWORD_PTR>(this));
    DWORD extended = LVS_EX_DOUBLEBUFFER;
    if (design.gridLines) extended |= LVS_EX_GRIDLINES;
    ListView_SetExtendedListViewStyleEx(window_, extended, extended);
    createTips();
    showTable();
}

ListWindow::~ListWindow() {
    showModel(nullptr);
    if (tips_ != nullptr) DestroyWindow(tips_);
    if (header_ != nullptr) RemoveWindowSubclass(header_, &ListWindow::headerProcedure, 0);
    if (window_ != nullptr) RemoveWindowSubclass(window_, &ListWindow::listProcedure, 0);
}

void ListWindow::createTips() {
    // One tip for the cells and one for the headings, each with its text asked for when it
    // shows; the tips watch the mouse over their window themselves.
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tips_ == nullptr) return; // the list works without its tips
    for (const HWND over : {window_, header_}) {
        if (over == nullptr) continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_SUBCLASS | TTF_TRANSPARENT;
        tool.hwnd = over;
        tool.uId = reinterpret_cast<UINT_PTR>(over);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // A text as long as a field can make goes on several lines rather than off the screen.
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, scaled(600, dpi_));
}

void ListWindow::showModel(ListModel* model) {
    if (model_ != nullptr && model_->observer() == this) model_->setObserver(nullptr);
    model_ = model;
    if (model_ != nullptr) {
        model_->setObserver(this);
        // Rows are found by index in ints, and the control holds no more than kMaxRows: a
        // longer log fails its load like any exhausted resource.
        model_->setMaxRows(kMaxRows);
    }
    if (window_ != nullptr) showTable();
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
    const int columns = model_ != nullptr ? model_->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        std::wstring caption = utf8ToWide(model_->columnCaption(column));
        LVCOLUMNW heading{};
        heading.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        heading.fmt = LVCFMT_LEFT;
        heading.pszText = caption.data();
        heading.cx = scaled(model_->columnWidth(column), dpi_);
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
    // A model of fewer columns than shown (another one, or none): the rest go.
    while (shownColumns_ > columns && ListView_DeleteColumn(window_, shownColumns_ - 1))
        --shownColumns_;
    showRowCount();
}

void ListWindow::showRowCount() {
    const int rows = model_ != nullptr ? model_->rowCount() : 0;
    if (!ListView_SetItemCountEx(window_, rows, LVSICF_NOSCROLL))
        throw std::length_error("the list view refused the rows");
    keepLeastWidths();
}

ListScrollPlace ListWindow::scrollPlace() const {
    return {ListView_GetTopIndex(window_), GetScrollPos(window_, SB_HORZ)};
}

void ListWindow::scrollToPlace(const ListScrollPlace& place) {
    const ListScrollPlace now = scrollPlace();
    RECT item{};
    item.left = LVIR_BOUNDS;
    // The control scrolls by pixels in report view: rows times a row's height.
    const int rowHeight =
        ListView_GetItemRect(window_, now.topRow, &item, LVIR_BOUNDS) ? item.bottom - item.top : 0;
    ListView_Scroll(window_, place.left - now.left, (place.topRow - now.topRow) * rowHeight);
}

void ListWindow::keepLeastWidths() {
    if (model_ == nullptr) return;
    for (int column = 0; column < shownColumns_; ++column) {
        if (const int least = model_->leastWidth(column, Measure(*this));
            ListView_GetColumnWidth(window_, column) < least) {
            ListView_SetColumnWidth(window_, column, least);
            model_->setColumnWidth(column, unscaled(least, dpi_));
        }
    }
}

int ListWindow::rowsOnScreen() const {
    return std::max(1, ListView_GetCountPerPage(window_));
}

ScreenRect ListWindow::rowOnScreen(int row) const {
    RECT line{};
    RECT client{};
    ListView_GetItemRect(window_, row, &line, LVIR_BOUNDS);
    GetClientRect(window_, &client);
    RECT shown{};
    IntersectRect(&shown, &line, &client);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&shown), 2);
    return {shown.left, shown.top, shown.right, shown.bottom};
}

int ListWindow::columnWidth(int column) const {
    if (column >= shownColumns_) return model_ != nullptr ? model_->columnWidth(column) : 0;
    return unscaled(ListView_GetColumnWidth(window_, column), dpi_);
}

void ListWindow::setColumnWidth(int column, int width) {
    if (model_ != nullptr) model_->setColumnWidth(column, width);
    if (column < shownColumns_) ListView_SetColumnWidth(window_, column, scaled(width, dpi_));
}

void ListWindow::setDpi(int dpi) {
    // Scaled from what the columns show now, so that widths the user dragged stay as dragged.
    for (int column = 0; column < shownColumns_; ++column)
        ListView_SetColumnWidth(window_, column,
                                MulDiv(ListView_GetColumnWidth(window_, column), dpi, dpi_));
    dpi_ = dpi;
}

LRESULT CALLBACK ListWindow::listProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self) {
    auto& list = *reinterpret_cast<ListWindow*>(self);
    try {
        if (message == WM_NOTIFY) {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.hwndFrom == list.header_ &&
                (header.code == HDN_DIVIDERDBLCLICKW || header.code == HDN_DIVIDERDBLCLICKA)) {
                list.fitColumn(reinterpret_cast<const NMHEADERW&>(header).iItem);
                return 0;
            }
            if (header.hwndFrom == list.tips_ && header.code == TTN_GETDISPINFOW)
                return list.tipNotification(*reinterpret_cast<NMTTDISPINFOW*>(lParam));
        } else if (message == WM_CHAR && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
            // A Ctrl combination makes a control character, which is no text to look for.
            return 0;
        } else if (message == WM_MOUSEMOVE) {
            list.followMouse(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        } else if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
            // Without full-row select the control takes a click beside a row's first cell for
            // one on nothing and clears the selection: the row under the pointer is selected
            // here instead, and a right click opens the menu for it when the button comes up.
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            LVHITTESTINFO hit{};
            hit.pt = at;
            const bool onRow = ListView_SubItemHitTest(window, &hit) >= 0 && hit.iItem >= 0;
            const bool onFirstCell = onRow && hit.iSubItem == 0 && (hit.flags & LVHT_ONITEM) != 0;
            if (onRow && (message == WM_RBUTTONDOWN || !onFirstCell)) {
                SetFocus(window);
                if (list.selectedRow() != hit.iItem) list.selectRow(hit.iItem, -1);
                list.rightClicked_ = message == WM_RBUTTONDOWN;
                return 0;
            }
        } else if (message == WM_RBUTTONUP && list.rightClicked_) {
            list.rightClicked_ = false;
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(window, &at);
            list.showCommandMenu(at);
            return 0;
        } else if (message == WM_CONTEXTMENU) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (at.x == -1 && at.y == -1) {
                // From the keyboard: at the selected row's first cell, or the list's corner.
                RECT cell{};
                const int row = list.selectedRow();
                at = POINT{0, 0};
                if (row >= 0 && ListView_GetItemRect(window, row, &cell, LVIR_LABEL))
                    at = POINT{cell.left + 4, cell.bottom};
                ClientToScreen(window, &at);
            }
            list.showCommandMenu(at);
            return 0;
        } else if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && list.markedRow_ >= 0) {
            // The marked cell's colours follow the focus, as the selection's do.
            InvalidateRect(window, nullptr, FALSE);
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

LRESULT CALLBACK ListWindow::headerProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto& list = *reinterpret_cast<ListWindow*>(self);
    try {
        if (message == WM_MOUSEMOVE) {
            list.followMouse(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        } else if (message == WM_NCDESTROY) {
            RemoveWindowSubclass(window, &ListWindow::headerProcedure, 0);
            list.header_ = nullptr;
        }
    } catch (...) {
        keepWindowError(std::current_exception());
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void ListWindow::followMouse(HWND over, POINT at) {
    if (tips_ == nullptr) return;
    int row = -1;
    int column = -2;
    RECT area{};
    if (over == header_) {
        HDHITTESTINFO hit{};
        hit.pt = at;
        const int item =
            static_cast<int>(SendMessageW(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (item >= 0 && (hit.flags & HHT_ONHEADER) != 0 &&
            SendMessageW(header_, HDM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&area))) {
            column = item;
        }
    } else {
        LVHITTESTINFO hit{};
        hit.pt = at;
        if (ListView_SubItemHitTest(window_, &hit) >= 0 && hit.iItem >= 0 &&
            ListView_GetSubItemRect(window_, hit.iItem, hit.iSubItem, LVIR_BOUNDS, &area)) {
            row = hit.iItem;
            column = hit.iSubItem;
            // The first cell's bounds are the whole row's.
            if (column == 0) area.right = area.left + ListView_GetColumnWidth(window_, 0);
        }
    }
    if (over == header_) row = -1;
    if (row == tipRow_ && column == tipColumn_) return;
    tipRow_ = row;
    tipColumn_ = column;
    // A new place: the tip that showed goes, and the next one covers just this cell.
    SendMessageW(tips_, TTM_POP, 0, 0);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = over;
    tool.uId = reinterpret_cast<UINT_PTR>(over);
    tool.rect = area;
    SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring ListWindow::tipText(int row, int column) const {
    if (model_ == nullptr || column < 0 || column >= shownColumns_) return {};
    const int width = ListView_GetColumnWidth(window_, column);
    const Measure measure(*this);
    if (row < 0) {
        const std::string caption = model_->columnCaption(column);
        return isTextCut(measure, TextPlace::Heading, caption, width) ? utf8ToWide(caption)
                                                                      : std::wstring();
    }
    if (row >= model_->rowCount()) return {};
    const std::string text = model_->text(row, column);
    return isTextCut(measure, TextPlace::Cell, text, width) ? utf8ToWide(text) : std::wstring();
}

LRESULT ListWindow::tipNotification(NMTTDISPINFOW& request) {
    const bool heading = request.hdr.idFrom == reinterpret_cast<UINT_PTR>(header_);
    tipShown_ = tipColumn_ < -1 ? std::wstring() : tipText(heading ? -1 : tipRow_, tipColumn_);
    // An empty text shows no tip at all.
    request.lpszText = tipShown_.data();
    request.hinst = nullptr;
    return 0;
}

void ListWindow::fitColumn(int column) {
    if (model_ == nullptr || column < 0 || column >= shownColumns_) return;
    fitColumns(std::vector<int>{column});
}

void ListWindow::fitAllColumns() {
    if (model_ == nullptr) return;
    std::vector<int> columns(static_cast<std::size_t>(shownColumns_));
    std::iota(columns.begin(), columns.end(), 0);
    fitColumns(columns);
}

void ListWindow::fitColumns(const std::vector<int>& columns) {
    const std::optional<std::vector<int>> widths =
        fittingWidths(view_, *model_, columns, Measure(*this));
    if (!widths) return; // stopped: every width stays as it was
    for (std::size_t at = 0; at < columns.size(); ++at)
        ListView_SetColumnWidth(window_, columns[at], (*widths)[at]);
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
        // the caption is kept by the model and FALSE tells the control to set nothing.
        if (item.pszText != nullptr && model_ != nullptr)
            model_->setRowCaption(item.iItem, wideToUtf8(item.pszText));
        return FALSE;
    }
    case LVN_ITEMCHANGED: {
        // The found cell stays marked only until the selection moves on.
        const NMLISTVIEW& change = reinterpret_cast<NMLISTVIEW&>(header);
        if (markedRow_ >= 0 && (change.uChanged & LVIF_STATE) != 0 &&
            (change.uNewState & LVIS_SELECTED) != 0 && change.iItem != markedRow_) {
            markedRow_ = -1;
            markedColumn_ = -1;
            InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    }
    case NM_CUSTOMDRAW:
        return customDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    default:
        return 0;
    }
}

bool ListWindow::command(WORD id) {
    for (const ListCommandEntry& entry : kListCommands) {
        if (commandId(entry.command) == id) {
            giveCommand(entry.command);
            return true;
        }
    }
    return false;
}

void ListWindow::giveCommand(ListCommand command) {
    carryOut(*this, view_, command);
}

void ListWindow::selectRow(int row, int column) {
    if (row == -1) {
        ListView_SetItemState(window_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        markedRow_ = -1;
        markedColumn_ = -1;
        InvalidateRect(window_, nullptr, FALSE);
        return;
    }
    if (model_ == nullptr || row < 0 || row >= model_->rowCount()) return;
    ListView_SetItemState(window_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(window_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(window_, row, FALSE);
    if (column >= 0 && column < shownColumns_) {
        // The column whole in view where it fits, its start where it does not.
        RECT cell{};
        RECT client{};
        ListView_GetSubItemRect(window_, row, column, LVIR_BOUNDS, &cell);
        if (column == 0) cell.right = cell.left + ListView_GetColumnWidth(window_, 0);
        GetClientRect(window_, &client);
        int dx = 0;
        if (cell.right > client.right) dx = cell.right - client.right;
        if (cell.left - dx < client.left) dx = cell.left - client.left;
        if (dx != 0) ListView_Scroll(window_, dx, 0);
    }
    // Only a cell is marked: a row selected alone is the control's to draw.
    markedRow_ = column >= 0 ? row : -1;
    markedColumn_ = column >= 0 ? column : -1;
    InvalidateRect(window_, nullptr, FALSE);
}

std::optional<ListCommand> ListWindow::showCommandMenu(POINT at, bool run) {
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return std::nullopt;
    for (const ListCommandEntry& entry : kListCommands) {
        if (startsMenuGroup(entry.command)) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        const std::wstring text = utf8ToWide(menuText(entry));
        const ListCommandState state = view_.StateOf(entry.command);
        UINT flags = MF_STRING;
        if (!state.enabled) flags |= MF_GRAYED;
        if (state.on && *state.on) flags |= MF_CHECKED;
        AppendMenuW(menu, flags, commandId(entry.command), text.c_str());
    }
    const auto chosen = static_cast<WORD>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
    DestroyMenu(menu);
    for (const ListCommandEntry& entry : kListCommands) {
        if (commandId(entry.command) != chosen) continue;
        if (run) giveCommand(entry.command);
        return entry.command;
    }
    return std::nullopt;
}

LRESULT ListWindow::customDraw(NMLVCUSTOMDRAW& draw) const {
    // The found cell is drawn over what the control drew once it is done: asking for each
    // item's drawing instead makes wine's control highlight every cell of the selected row.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
        return markedRow_ >= 0 ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
    if (draw.nmcd.dwDrawStage != CDDS_POSTPAINT || markedRow_ < 0) return CDRF_DODEFAULT;
    RECT cell{};
    if (!ListView_GetSubItemRect(window_, markedRow_, markedColumn_, LVIR_BOUNDS, &cell))
        return CDRF_DODEFAULT;
    const HDC dc = draw.nmcd.hdc;
    if (markedColumn_ == 0) {
        cell.right = cell.left + ListView_GetColumnWidth(window_, 0);
    } else if (model_ != nullptr && markedRow_ < model_->rowCount()) {
        // In the selection's colours as the control draws them now, so that the match is seen
        // wherever it lies in the row, beside the first cell the control highlights itself.
        RECT inside = cell;
        if (design_.gridLines) {
            inside.right -= 1;
            inside.bottom -= 1;
        }
        const bool focused = GetFocus() == window_;
        FillRect(dc, &inside, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        const std::wstring text = utf8ToWide(model_->text(markedRow_, markedColumn_));
        const auto font = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
        const HGDIOBJ before = SelectObject(dc, font);
        SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        SetBkMode(dc, TRANSPARENT);
        RECT area = inside;
        area.left += scaled(kTextPadding / 2, dpi_);
        area.right -= scaled(kTextPadding / 2, dpi_);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, before);
    }
    DrawFocusRect(dc, &cell);
    return CDRF_DODEFAULT;
}

void ListWindow::showText(NMLVDISPINFOW& request) {
    LVITEMW& item = request.item;
    if ((item.mask & LVIF_TEXT) == 0) return;
    const int row = item.iItem;
    const int column = item.iSubItem;
    std::string text;
    if (model_ != nullptr && row >= 0 && row < model_->rowCount() && column >= 0 &&
        column < model_->columnCount())
        text = model_->text(row, column);
    shownText_ = utf8ToWide(text);
    // The control's own buffer may be shorter than a text can be (a hex dump of 255 bytes), so
    // it is pointed at ours, which it copies from.
    item.pszText = shownText_.data();
}

int ListWindow::findRow(const NMLVFINDITEMW& request) const {
    const LVFINDINFOW& find = request.lvfi;
    if (model_ == nullptr) return -1;
    if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.psz == nullptr) return -1;
    const std::wstring_view typed = find.psz;
    const bool whole = (find.flags & LVFI_PARTIAL) == 0;
    const int top = ListView_GetTopIndex(window_);
    const int row =
        model_->typedRow(wideToUtf8(typed), request.iStart, top,
                         top + ListView_GetCountPerPage(window_), [&](std::string_view caption) {
                             return startsWithIgnoringCase(utf8ToWide(caption), typed, whole);
                         });
    // The rule goes round the end of the table; a caller that asks not to gets nothing there.
    if ((find.flags & LVFI_WRAP) == 0 && row >= 0 && row < request.iStart) return -1;
    return row;
}

int ListWindow::selectedRow() const {
    return ListView_GetNextItem(window_, -1, LVNI_SELECTED);
}

void ListWindow::editCaption() {
    if (const int row = selectedRow(); row >= 0 && !design_.readOnly) {
        SetFocus(window_);
        ListView_EditLabel(window_, row);
    }
}

std::wstring ListWindow::copiedText(bool withCaptions) const {
    if (model_ == nullptr) return {};
    return utf8ToWide(model_->copyText(selectedRow(), withCaptions, "\r\n"));
}

void ListWindow::copy(bool withCaptions) const {
    const std::wstring text = copiedText(withCaptions);
    if (text.empty()) return;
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
