#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

/// Where a text of a list is shown: in a column's heading or in a cell.
enum class TextPlace { Heading, Cell };

/// How wide a text shows in a list, in the window's pixels, including the room its place adds
/// around it (margins, a grid line): the width a column needs for the text to show whole.
class TextMeasure {
public:
    [[nodiscard]] virtual int width(TextPlace place, std::string_view text) const = 0;
    /// Whether a text's width is its place's room and its characters' widths added up, each a
    /// whole pixel: true of a measure that neither kerns nor places characters at fractions of
    /// a pixel, whose sums a fit may then trust.
    [[nodiscard]] virtual bool addsUpCharacters() const { return false; }

protected:
    ~TextMeasure() = default;
};

/// Whether `text` shows cut off in a column `columnWidth` pixels wide: what decides a tooltip.
/// The same measure fits a column, so a fitted column cuts none of the texts it was fitted to.
[[nodiscard]] inline bool isTextCut(const TextMeasure& measure, TextPlace place,
                                    std::string_view text, int columnWidth) {
    return measure.width(place, text) > columnWidth;
}

/// What a list view hears from its model. Each change comes between its begin and end call, so
/// that a view can still read the old state at the begin call.
class ListModelObserver {
public:
    /// Anything may change: rows, columns, texts, widths.
    virtual void beginReset() = 0;
    virtual void endReset() = 0;
    /// Rows `first` to `last` are appended at the end.
    virtual void beginAppendRows(int first, int last) = 0;
    virtual void endAppendRows() = 0;
    /// Columns `first` to `last` are appended at the end.
    virtual void beginAppendColumns(int first, int last) = 0;
    virtual void endAppendColumns() = 0;
    /// The texts of `row` changed, nothing else.
    virtual void rowChanged(int row) = 0;

protected:
    ~ListModelObserver() = default;
};

/// What a report-style list view shows, and the rules of showing it, free of any window system:
/// the view asks for each text it paints, so the model keeps what it shows in whatever form it
/// likes. Texts are UTF-8 as the user reads them. Column 0 holds each row's caption, the only
/// text the user can edit. Rows are the rows shown (a model may show some of its rows only).
class ListModel {
public:
    virtual ~ListModel() = default;

    [[nodiscard]] virtual int rowCount() const = 0;
    [[nodiscard]] virtual int columnCount() const = 0;
    [[nodiscard]] virtual std::string columnCaption(int column) const = 0;
    /// The width the model gives `column`, in pixels at 96 dots per inch.
    [[nodiscard]] virtual int columnWidth(int column) const = 0;
    /// Keeps the width the user gave `column`, in pixels at 96 dots per inch.
    virtual void setColumnWidth(int column, int width) = 0;
    /// The text shown in `column` of `row`; column 0 is the row's caption.
    [[nodiscard]] virtual std::string text(int row, int column) const = 0;
    /// Shows `caption` as the user typed it in column 0 of `row`.
    virtual void setRowCaption(int row, std::string_view caption) = 0;

    /// What copying puts on the clipboard: the captions' line when `withCaptions`, then the line
    /// of `row` unless it is -1, each text as shown and separated by tabs, each line ending with
    /// `lineEnd`. Empty when there is nothing to copy.
    [[nodiscard]] virtual std::string copyText(int row, bool withCaptions,
                                               std::string_view lineEnd) const = 0;
    /// The width that shows `column`'s caption and its texts whole, as `measure` measures them;
    /// none when `stop`, asked every few thousand rows with the share of the rows looked at
    /// (0 to 1), said the user gave up.
    [[nodiscard]] virtual std::optional<int>
    fittingWidth(int column, const TextMeasure& measure,
                 const std::function<bool(double share)>& stop) const = 0;
    /// The same, looked for to the end.
    [[nodiscard]] int fittingWidth(int column, const TextMeasure& measure) const {
        return fittingWidth(column, measure, {}).value_or(0);
    }
    /// The width below which the view widens `column` whenever rows come, as `measure` measures
    /// it: room for texts that must always show whole. 0 for none.
    [[nodiscard]] virtual int leastWidth(int column, const TextMeasure& measure) const {
        (void)column;
        (void)measure;
        return 0;
    }
    /// Where typing `typed` in the list goes, looking from `start` on and among the rows on
    /// screen (`firstOnScreen` to `lastOnScreen`) where it must; `begins` says whether a caption
    /// begins with the typed text as the window compares texts. -1 for nowhere.
    [[nodiscard]] virtual int
    typedRow(std::string_view typed, int start, int firstOnScreen, int lastOnScreen,
             const std::function<bool(std::string_view caption)>& begins) const = 0;
    /// The most rows the view can show; the model refuses more.
    virtual void setMaxRows(int rows) = 0;

    /// The view that hears of changes, or null.
    void setObserver(ListModelObserver* observer) { observer_ = observer; }
    [[nodiscard]] ListModelObserver* observer() const { return observer_; }

private:
    ListModelObserver* observer_ = nullptr;
};

} // namespace quillet
