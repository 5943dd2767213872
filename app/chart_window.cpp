/*
 * Runs the chart window beside the table: input becomes a ChartAction in the view, and act carries
 * it out on the list, the clipboard or the chart. The window is made once and hidden on closing,
 * while a view lives only as long as its chart, so a null view_ means no chart. build fills the
 * data of a new chart as long work, and rowsGrew adds to what is there. Replacing a table takes
 * tableGoing before it and tableReplaced after it.
 */
#include "app/chart_window.h"

#include "app/busy_work.h"
#include "app/live_log.h"
#include "app/main_form.h"
#include "app/viewer_commands.h"
#include "platform/application.h"
#include "platform/list_view.h"

namespace quillet {

namespace {

std::string numberText(long long number) {
    return Application->NumberText(number);
}

std::string rowsCharted(double share, int rows) {
    // The cast drops the fraction: a share of 0.25 of 1001 rows gives 250.
    return numberText(static_cast<long long>(share * rows)) + " of " + numberText(rows) +
           " rows charted";
}

} // namespace

ChartWindow::ChartWindow(TMainForm& form) : form_(form) {}

ChartWindow::~ChartWindow() {
    if (window_ != nullptr) {
        // The handlers capture this, and view_, declared after window_, is destroyed before it, so
        // they are cleared while both still exist.
        window_->OnPaint = nullptr;
        window_->OnPointer = nullptr;
        window_->OnKey = nullptr;
        window_->OnClose = nullptr;
        window_->OnFileDropped = nullptr;
    }
}

bool ChartWindow::canOpen() const {
    return !chart::numberColumns(form_.Model().table()).empty();
}

std::unique_ptr<chart::ChartView> ChartWindow::makeView() const {
    const LogTable& table = form_.Model().table();
    std::vector<std::string> captions;
    for (int column = 0; column < table.columnCount(); ++column)
        captions.push_back(table.columnCaption(column));
    return std::make_unique<chart::ChartView>(std::move(captions), chart::numberColumns(table),
                                              chart::timeColumns(table), numberText);
}

void ChartWindow::makeWindow() {
    if (window_ != nullptr) return;
    window_ = std::make_unique<TPaintedWindow>("Chart");
    window_->OnPaint = [this](Painter& painter, int width, int height) {
        // Painting is not refused during long work, so the chart keeps showing while build runs.
        if (view_ != nullptr) view_->paint(painter, width, height);
    };
    window_->OnPointer = [this](const PointerEvent& event) {
        if (view_ != nullptr && !BusyWork::Refusing()) act(view_->pointer(event));
    };
    window_->OnKey = [this](PaintedKey key, bool control, bool shift) {
        // Returning true takes the key, so nothing else acts on it while work runs.
        if (BusyWork::Refusing()) return true;
        // The main window's keys for the table as a whole work here too.
        if (key == PaintedKey::H && control) return true; // the chart is open already
        if (key == PaintedKey::O && control) {
            form_.Commands().run(ListCommand::Open);
            return true;
        }
        if (key == PaintedKey::F5) {
            form_.Commands().run(ListCommand::Reload);
            return true;
        }
        // Open and reload come before this test because they need no chart; other keys do.
        if (view_ == nullptr) return false;
        act(view_->key(key, control, shift));
        return true;
    };
    window_->OnClose = [this] { close(); };
    window_->OnFileDropped = [this](const std::string& path) {
        if (!BusyWork::Refusing()) form_.Live().openDefinition(path);
    };
}

void ChartWindow::open() {
    if (view_ != nullptr) {
        window_->Show();
        return;
    }
    const std::vector<int> columns = chart::numberColumns(form_.Model().table());
    if (columns.empty()) {
        Application->MessageBox("No column holds numbers to chart.", kApplicationTitle, MB_OK);
        return;
    }
    form_.Live().checkLog();
    makeWindow();
    view_ = makeView();
    // Starts with the first number column and -1 for no time column. A stopped build leaves a view
    // without data, so the view is dropped and the window is not shown.
    if (!build(chart::ChartChoice{{columns.front()}, -1, false})) {
        view_.reset();
        return;
    }
    window_->Show();
}

void ChartWindow::close() {
    if (window_ != nullptr) window_->Hide();
    view_.reset();
}

// Needs window_, view_ and at least one series. The new data is filled apart from the view and
// handed over only when complete, which is why a stop leaves the old chart intact.
bool ChartWindow::build(const chart::ChartChoice& choice) {
    const LogListModel& model = form_.Model();
    const int rows = model.rowCount();
    auto data = std::make_unique<chart::ChartData>(model.table(), choice.series, choice.timeColumn);
    chart::ChartData::ShownRows shown{rows, {}};
    // Without a filter, shown and table rows have the same numbers and tableRow stays empty;
    // otherwise it turns a shown row into its table row.
    if (!model.showsAllRows()) shown.tableRow = [&model](int row) { return model.tableRow(row); };
    const std::string caption = model.columnCaption(choice.series.front());
    {
        // The text for a share of 1.0 sets the width, as both numbers then have their full length.
        // The block ends the work before the view and window change.
        BusyWork work("Charting \u2013 " + caption, commandProgressDelay, rowsCharted(1.0, rows));
        const bool done = data->add(shown, [&](double share) {
            // The result is turned round: Continue says whether to go on, while add is told
            // whether to stop.
            return !work.Continue(share, [&] { return rowsCharted(share, rows); });
        });
        if (!done) return false;
    }
    view_->setData(std::move(data), choice);
    lastChoice_ = choice;
    window_->SetCaption("Chart \u2013 " + caption);
    showTexts();
    window_->Invalidate();
    return true;
}

void ChartWindow::showTexts() {
    if (view_ == nullptr) return;
    window_->SetAccessibleText(view_->summary(), view_->cursorText());
}

void ChartWindow::act(const chart::ChartAction& action) {
    if (action.close) {
        close();
        return;
    }
    if (action.selectRow) {
        // The action names a table row, but the list counts shown rows; a negative result means
        // the row is not shown, and the selection stays.
        const int shown = form_.Model().shownRow(*action.selectRow);
        if (shown >= 0) form_.List->SelectRow(shown, -1);
    }
    if (action.copy) window_->CopyToClipboard(*action.copy);
    if (action.rechart) build(*action.rechart);
    if (action.accessibleChanged) showTexts();
    if (action.repaint) window_->Invalidate();
}

void ChartWindow::tableGoing() {
    if (view_ == nullptr) return;
    // The choice is saved before the view goes. Until tableReplaced makes a new view, rowsGrew and
    // shownRowsChanged return at once.
    lastChoice_ = view_->choice();
    view_.reset();
    if (window_ != nullptr) window_->Invalidate();
}

void ChartWindow::tableReplaced(bool sameLog) {
    // Visibility is asked rather than isOpen, since tableGoing has already dropped the view.
    if (window_ == nullptr || !window_->Visible()) return;
    if (!sameLog || !lastChoice_) {
        close();
        return;
    }
    // The columns charted must still be number columns of the table read anew.
    const LogTable& table = form_.Model().table();
    chart::ChartChoice choice = *lastChoice_;
    // The column count is tested first, so a column that is gone is never looked up. With series
    // {2, 5} and four columns now, at most {2} stays; if none stays, the first number column takes
    // over.
    std::erase_if(choice.series, [&](int column) {
        return column >= table.columnCount() ||
               table.columnRendering(column) != Rendering::ByLength;
    });
    if (choice.timeColumn >= table.columnCount() ||
        (choice.timeColumn >= 0 && table.columnRendering(choice.timeColumn) != Rendering::DateTime))
        choice.timeColumn = -1;
    if (choice.series.empty()) {
        const std::vector<int> columns = chart::numberColumns(table);
        if (columns.empty()) {
            close();
            return;
        }
        choice.series = {columns.front()};
    }
    view_ = makeView();
    // The new view has no older data to fall back on, so a stop closes the chart.
    if (!build(choice)) close();
}

void ChartWindow::rowsGrew() {
    if (view_ == nullptr || view_->data() == nullptr) return;
    const LogListModel& model = form_.Model();
    // Taken before add widens the data, because dataGrew needs the range as it was.
    const chart::Extent<chart::XValue> before = view_->data()->xRange();
    chart::ChartData::ShownRows shown{model.rowCount(), {}};
    if (!model.showsAllRows()) shown.tableRow = [&model](int row) { return model.tableRow(row); };
    if (view_->data()->add(shown)) {
        view_->dataGrew(before);
        showTexts();
        window_->Invalidate();
    }
}

void ChartWindow::shownRowsChanged() {
    if (view_ == nullptr) return;
    // A copy, since build hands the choice back to the same view.
    const chart::ChartChoice choice = view_->choice();
    build(choice);
}

} // namespace quillet
