#pragma once

#include "platform/form_design.h"
#include "platform/list_view.h"
#include "platform/win32/windows_api.h"
#include "table/log_table.h"

#include <string>

namespace quillet::backend {

/// The Windows side of TListView: a common-controls list view in report mode with owner data.
/// It owns the log table and keeps nothing per row: the control asks for each text it shows
/// (LVN_GETDISPINFO) and gets it rendered from the table. The control reports to its parent,
/// which hands every notification to notify().
class ListWindow {
public:
    /// The most rows a list view with owner data holds.
    static constexpr int kMaxRows = 100'000'000;

    /// A list view placed by the form later, with the font the form sets.
    ListWindow(HWND parent, const ListViewDesign& design, int dpi);
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;
    ~ListWindow();

    [[nodiscard]] HWND handle() const { return window_; }
    [[nodiscard]] const ListViewDesign& design() const { return design_; }
    [[nodiscard]] LogTable& table() { return table_; }
    [[nodiscard]] const LogTable& table() const { return table_; }
    /// The facade the program uses.
    [[nodiscard]] TListView& view() { return view_; }

    void beginUpdate();
    void endUpdate();
    /// Widths in pixels at 96 dpi, as the table holds them.
    [[nodiscard]] int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    void setRowCaption(int row, std::string caption);

    /// Rescales the columns for a new dpi (the font comes from the form).
    void setDpi(int dpi);

    /// Makes the column as wide as its caption and its longest text need, as a double click on
    /// the divider right of its heading does; found without a pass over the rows.
    void fitColumn(int column);

    /// Answers a notification the control sent to its parent.
    LRESULT notify(NMHDR& header);

private:
    void showTable();
    void showText(NMLVDISPINFOW& request);
    [[nodiscard]] int findRow(const NMLVFINDITEMW& request) const;
    [[nodiscard]] int selectedRow() const;
    void onKey(WORD key);
    void copyRow(int row) const;
    [[nodiscard]] int fittingWidth(int column) const;
    [[nodiscard]] int textWidth(const std::string& text) const;
    static LRESULT CALLBACK listProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);

    HWND window_ = nullptr;
    const ListViewDesign& design_;
    int dpi_;
    LogTable table_;
    TListView view_{*this};
    int shownColumns_ = 0;
    // The text last handed to the control, which copies it before it asks again.
    std::wstring shownText_;
};

} // namespace quillet::backend
