#pragma once

#include <string>
#include <string_view>

namespace quillet {

class TListView;

/// One column of a list view as it shows it. Texts are UTF-8 as the user reads them; the
/// parts' calls are defined with TListView.
class TListColumn {
public:
    TListColumn(TListView& view, int index) : view_(view), index_(index) {}
    [[nodiscard]] std::string Caption() const;
    /// Width in pixels; the value set is the value read back.
    [[nodiscard]] int Width() const;
    void SetWidth(int width);

private:
    TListView& view_;
    int index_;
};

/// The columns of a list view, column 0 included.
class TListColumns {
public:
    explicit TListColumns(TListView& view) : view_(view) {}
    [[nodiscard]] int Count() const;
    [[nodiscard]] TListColumn operator[](int index) const { return TListColumn(view_, index); }

private:
    TListView& view_;
};

/// The cell texts of one row; cell i shows in column i + 1.
class TSubItems {
public:
    TSubItems(TListView& view, int row) : view_(view), row_(row) {}
    /// One per column after column 0: a cell the row has no field for shows empty.
    [[nodiscard]] int Count() const;
    [[nodiscard]] std::string operator[](int index) const;

private:
    TListView& view_;
    int row_;
};

/// One row of a list view as it shows it.
class TListItem {
public:
    TListItem(TListView& view, int row) : view_(view), row_(row) {}
    /// The text shown in column 0.
    [[nodiscard]] std::string Caption() const;
    /// Changes the text shown in column 0, and nothing else.
    void SetCaption(std::string_view caption);
    [[nodiscard]] TSubItems SubItems() const { return TSubItems(view_, row_); }

private:
    TListView& view_;
    int row_;
};

/// The rows of a list view.
class TListItems {
public:
    explicit TListItems(TListView& view) : view_(view) {}
    [[nodiscard]] int Count() const;
    [[nodiscard]] TListItem operator[](int row) const { return TListItem(view_, row); }

private:
    TListView& view_;
};

} // namespace quillet
