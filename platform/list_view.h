#pragma once

#include "platform/list_parts.h"

namespace quillet {

namespace backend {
class ListWindow;
}

class LogTable;

/// A report-style list view: a heading per column, one line per row, the row captions in the
/// first column, one selected row with the highlight on its first cell, and in-place editing of
/// that cell. It owns the log table it shows for as long as it exists and keeps nothing per
/// row: the window system asks for the texts it shows and they are rendered from the table.
/// Created by the form that holds it; the window system's side is the backend's ListWindow.
class TListView {
public:
    explicit TListView(backend::ListWindow& window) : window_(window) {}
    TListView(const TListView&) = delete;
    TListView& operator=(const TListView&) = delete;

    /// The table shown; fill it between BeginUpdate and EndUpdate.
    [[nodiscard]] LogTable& Table();
    [[nodiscard]] const LogTable& Table() const;
    /// Stops the view following the table until EndUpdate.
    void BeginUpdate();
    /// Shows the table as it now is, each column as wide as the table says.
    void EndUpdate();

    [[nodiscard]] TListColumns Columns() { return TListColumns(*this); }
    [[nodiscard]] TListItems Items() { return TListItems(*this); }

    /// The width column `column` shows now, in pixels (the user may have dragged it).
    [[nodiscard]] int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    /// Changes the text shown in column 0 of `row`, and nothing else.
    void SetRowCaption(int row, std::string caption);

    /// The window system's side, for the platform layer and its tests.
    [[nodiscard]] backend::ListWindow& Window() const { return window_; }

private:
    backend::ListWindow& window_;
};

} // namespace quillet
