#pragma once

#include "platform/form_design.h"
#include "platform/list_commands.h"
#include "platform/list_model.h"
#include "platform/list_view.h"
#include "platform/win32/windows_api.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillet::backend {

/// The Windows side of TListView: a common-controls list view in report mode with owner data.
/// It keeps nothing per row: the control asks for each text it shows (LVN_GETDISPINFO) and the
/// model gives it. The control reports to its parent, which hands every notification to
/// notify(); the message loop's accelerators make the program's keys commands of the top-level
/// window, which hands them to command().
class ListWindow final : public ListViewSide, private ListModelObserver {
public:
    /// The most rows a list view with owner data holds.
    static constexpr int kMaxRows = 100'000'000;

    /// The first command identifier of the list's commands, which the message loop's
    /// accelerators and the context menu send: one per ListCommand, in its order.
    static constexpr WORD kFirstCommand = 0x5100;
    [[nodiscard]] static constexpr WORD commandId(ListCommand command) {
        return static_cast<WORD>(kFirstCommand + static_cast<WORD>(command));
    }

    /// A list view placed by the form later, with the font the form sets.
    ListWindow(HWND parent, const ListViewDesign& design, int dpi);
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;
    ~ListWindow();

    [[nodiscard]] HWND handle() const { return window_; }
    /// The tooltip control of the cells and headings.
    [[nodiscard]] HWND tips() const { return tips_; }
    [[nodiscard]] const ListViewDesign& design() const { return design_; }
    /// The facade the program uses.
    [[nodiscard]] TListView& view() { return view_; }

    // ListViewSide API
    /// Shows `model` (null: nothing).
    void showModel(ListModel* model) override;
    void beginUpdate() override;
    void endUpdate() override;
    /// Widths in pixels at 96 dpi, as the model holds them.
    [[nodiscard]] int columnWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    /// The selected row, or -1.
    [[nodiscard]] int selectedRow() const override;
    /// Selects `row`, scrolls it and `column` into view and marks that cell until the selection
    /// moves; -1 selects none.
    void selectRow(int row, int column) override;
    [[nodiscard]] ListScrollPlace scrollPlace() const override;
    void scrollToPlace(const ListScrollPlace& place) override;
    [[nodiscard]] int rowsOnScreen() const override;
    [[nodiscard]] ScreenRect rowOnScreen(int row) const override;

    [[nodiscard]] ListModel* model() const { return model_; }

    /// Rescales the columns for a new dpi (the font comes from the form).
    void setDpi(int dpi);

    /// Makes the column as wide as its caption and its widest text need, as a double click on
    /// the divider right of its heading does.
    void fitColumn(int column);
    void fitAllColumns();
    /// Fits `columns`, or none of them when the user stops the fit.
    void fitColumns(const std::vector<int>& columns);

    /// Copies the selected row's line, with the captions' line first when `withCaptions`.
    void copy(bool withCaptions) const;
    /// Opens the editor on the selected row's caption.
    void editCaption();
    /// What copying puts on the clipboard now (the selected row, with the captions' line first
    /// when `withCaptions`), as it is put there.
    [[nodiscard]] std::wstring copiedText(bool withCaptions) const;
    /// The tooltip for the cell at `row` and `column` (-1 for the column's heading): its whole
    /// text when the column cuts it, otherwise empty.
    [[nodiscard]] std::wstring tipText(int row, int column) const;

    /// Answers a notification the control sent to its parent.
    LRESULT notify(NMHDR& header);
    /// Carries out one of the list's commands by its identifier; false for one not the list's.
    bool command(WORD id);
    /// Carries out `command`: copying and fitting here, anything else by the facade's
    /// OnCommand.
    void giveCommand(ListCommand command);

    /// The cell selectRow marked: its row and column, or -1 and -1.
    [[nodiscard]] std::pair<int, int> markedCell() const { return {markedRow_, markedColumn_}; }
    /// The context menu of every command, as a right click or the menu key opens it; returns
    /// the command chosen (the menu then carries it out), or none.
    std::optional<ListCommand> showCommandMenu(POINT at, bool run = true);

private:
    class Measure;

    // ListModelObserver API
    void beginReset() override {}
    void endReset() override { showTable(); }
    void beginAppendRows(int, int) override {}
    void endAppendRows() override { showRowCount(); }
    void beginAppendColumns(int, int) override {}
    void endAppendColumns() override { showTable(); }
    void rowChanged(int row) override { ListView_RedrawItems(window_, row, row); }

    void showTable();
    /// Widens the columns narrower than the model wants them whatever their width.
    void keepLeastWidths();
    void showRowCount();
    void showText(NMLVDISPINFOW& request);
    [[nodiscard]] int findRow(const NMLVFINDITEMW& request) const;
    LRESULT customDraw(NMLVCUSTOMDRAW& draw) const;
    void createTips();
    /// Moves the tip's area to the cell or heading under the mouse.
    void followMouse(HWND over, POINT at);
    LRESULT tipNotification(NMTTDISPINFOW& request);
    static LRESULT CALLBACK listProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK headerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR id, DWORD_PTR self);

    HWND window_ = nullptr;
    HWND header_ = nullptr;
    HWND tips_ = nullptr;
    const ListViewDesign& design_;
    int dpi_;
    ListModel* model_ = nullptr;
    TListView view_{*this, *this};
    int shownColumns_ = 0;
    // The cell under the mouse that the tip is for (column -1: a heading).
    int markedRow_ = -1;
    int markedColumn_ = -1;
    int tipRow_ = -1;
    /// A right click on a row was taken here: its button's coming up opens the menu.
    bool rightClicked_ = false;
    int tipColumn_ = -2;
    // The texts last handed to the control and the tip, which copy them before they ask again.
    std::wstring shownText_;
    std::wstring tipShown_;
};

} // namespace quillet::backend
