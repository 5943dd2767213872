#pragma once

#include "platform/dialogs.h"
#include "platform/list_commands.h"
#include "platform/list_model.h"
#include "platform/list_parts.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

namespace backend {
class ListWindow;
}

/// Where a list is scrolled to: the first row on screen, and the pixels scrolled right.
struct ListScrollPlace {
    int topRow = 0;
    int left = 0;
};

/// What a backend's list window does for TListView, in the window system's terms; TListView's
/// calls are written once over it.
class ListViewSide {
public:
    virtual void showModel(ListModel* model) = 0;
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    /// The width `column` shows now, in pixels at 96 dpi, as the model holds widths.
    [[nodiscard]] virtual int columnWidth(int column) const = 0;
    virtual void setColumnWidth(int column, int width) = 0;
    /// The selected row, or -1.
    [[nodiscard]] virtual int selectedRow() const = 0;
    virtual void selectRow(int row, int column) = 0;
    [[nodiscard]] virtual ListScrollPlace scrollPlace() const = 0;
    virtual void scrollToPlace(const ListScrollPlace& place) = 0;
    /// Rows that fit wholly on screen, at least one.
    [[nodiscard]] virtual int rowsOnScreen() const = 0;
    /// Where `row` shows on the screen, clipped to the list.
    [[nodiscard]] virtual ScreenRect rowOnScreen(int row) const = 0;

protected:
    ~ListViewSide() = default;
};

/// A report-style list view: a heading per column, one line per row, the row captions in the
/// first column, one selected row with the highlight on its first cell, and in-place editing of
/// that cell. It shows a model and keeps nothing per row: the window system asks for the texts
/// it shows and the model gives them. Created by the form that holds it; the window system's
/// side is the backend's ListWindow.
class TListView {
public:
    /// `window` is the backend's list window, `side` the same window as TListView calls it.
    TListView(backend::ListWindow& window, ListViewSide& side) : window_(window), side_(side) {}
    TListView(const TListView&) = delete;
    TListView& operator=(const TListView&) = delete;

    /// Shows `model`, which must outlive the view or be replaced first; null shows nothing.
    void SetModel(ListModel* model);
    [[nodiscard]] ListModel* Model() const { return model_; }

    /// Stops the view following the model until EndUpdate.
    void BeginUpdate();
    /// Shows the model as it now is, each column as wide as the model says.
    void EndUpdate();

    [[nodiscard]] TListColumns Columns() { return TListColumns(*this); }
    [[nodiscard]] TListItems Items() { return TListItems(*this); }

    /// The width column `column` shows now, in pixels (the user may have dragged it).
    [[nodiscard]] int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    /// The selected row, or -1 when none is.
    [[nodiscard]] int SelectedRow() const;
    /// Selects `row`, scrolls it and `column` into view and marks that cell until the
    /// selection moves; -1 selects no row.
    void SelectRow(int row, int column);

    using ScrollPlace = ListScrollPlace;
    [[nodiscard]] ScrollPlace Scrolled() const;
    /// How many rows fit wholly on screen, at least one.
    [[nodiscard]] int RowsOnScreen() const;
    /// Where `row` shows on the screen, as wide as the list shows it (clipped to the list).
    [[nodiscard]] ScreenRect RowOnScreen(int row) const;
    /// Scrolls back to `place`, as near as the rows and columns now allow.
    void ScrollTo(const ScrollPlace& place);

    /// Hears the commands the user gives (by key or from the context menu) that the list does
    /// not carry out itself: finding, going to a row, filtering. Copying and fitting it does.
    std::function<void(ListCommand)> OnCommand;

    /// Work of the list's own over every shown row: it asks `stop`, every few thousand rows and
    /// with the share of the whole done (0 to 1), whether the user gave up, and returns false
    /// when it stopped.
    using RowWork = std::function<bool(const std::function<bool(double share)>& stop)>;
    /// Runs fitting `columns` as the program runs its long work, returning what the work
    /// returns; without it the fit runs to its end.
    std::function<bool(std::span<const int> columns, const RowWork& work)> RunFitting;

    /// Called before the list copies rows, so that the program can make sure what the model
    /// reads is still there.
    std::function<void()> BeforeCopy;

    /// How the context menu shows each command; without it every command shows enabled.
    std::function<ListCommandState(ListCommand)> CommandState;
    [[nodiscard]] ListCommandState StateOf(ListCommand command) const {
        return CommandState ? CommandState(command) : ListCommandState{};
    }

    /// The window system's side, for the platform layer and its tests.
    [[nodiscard]] backend::ListWindow& Window() const { return window_; }

private:
    backend::ListWindow& window_;
    ListViewSide& side_;
    ListModel* model_ = nullptr;
};

// The parts reach the model through the view; without a model the view shows nothing.

inline std::string TListColumn::Caption() const {
    return view_.Model()->columnCaption(index_);
}

inline int TListColumn::Width() const {
    return view_.ColumnWidth(index_);
}

inline void TListColumn::SetWidth(int width) {
    view_.SetColumnWidth(index_, width);
}

inline int TListColumns::Count() const {
    return view_.Model() != nullptr ? view_.Model()->columnCount() : 0;
}

inline int TSubItems::Count() const {
    return view_.Model() != nullptr ? view_.Model()->columnCount() - 1 : 0;
}

inline std::string TSubItems::operator[](int index) const {
    return view_.Model()->text(row_, index + 1);
}

inline std::string TListItem::Caption() const {
    return view_.Model()->text(row_, 0);
}

inline void TListItem::SetCaption(std::string_view caption) {
    view_.Model()->setRowCaption(row_, caption);
}

inline int TListItems::Count() const {
    return view_.Model() != nullptr ? view_.Model()->rowCount() : 0;
}

/// The widths that fit `columns` of `model` (shown by `view`) as `measure` measures them, one a
/// column, worked out as the view's RunFitting runs long work; none when the user stopped it.
[[nodiscard]] inline std::optional<std::vector<int>> fittingWidths(const TListView& view,
                                                                   const ListModel& model,
                                                                   std::span<const int> columns,
                                                                   const TextMeasure& measure) {
    std::vector<int> widths;
    const TListView::RowWork work = [&](const std::function<bool(double)>& stop) {
        const auto count = static_cast<double>(columns.size());
        for (std::size_t at = 0; at < columns.size(); ++at) {
            const std::optional<int> width =
                model.fittingWidth(columns[at], measure, [&](double share) {
                    return stop && stop((static_cast<double>(at) + share) / count);
                });
            if (!width) return false;
            widths.push_back(*width);
        }
        return true;
    };
    if (!(view.RunFitting ? view.RunFitting(columns, work) : work({}))) return std::nullopt;
    return widths;
}

/// Carries out `command` given to `list` (a backend's ListWindow): the list itself copies
/// (`copy(withCaptions)`), fits (`fitAllColumns()`) and edits the selected row's caption
/// (`editCaption()`); every other command goes to `view`'s OnCommand.
template <typename List> void carryOut(List& list, TListView& view, ListCommand command) {
    switch (command) {
    case ListCommand::Copy:
    case ListCommand::CopyWithCaptions:
        if (view.BeforeCopy) view.BeforeCopy();
        list.copy(command == ListCommand::CopyWithCaptions);
        break;
    case ListCommand::FitAllColumns:
        list.fitAllColumns();
        break;
    case ListCommand::EditCaption:
        list.editCaption();
        break;
    default:
        if (view.OnCommand) view.OnCommand(command);
        break;
    }
}

} // namespace quillet
