#include "app/viewer_commands.h"

#include "app/busy_work.h"
#include "app/chart_window.h"
#include "app/live_log.h"
#include "app/main_form.h"
#include "platform/application.h"
#include "platform/list_view.h"

#include <algorithm>
#include <new>
#include <variant>

namespace quillet {

std::chrono::milliseconds commandProgressDelay = DelayedProgress::kDelay;

namespace {

/// The progress window's line while the rows are looked at.
std::string rowsLookedAt(double share, int rows) {
    const auto looked = static_cast<long long>(share * rows);
    return Application->NumberText(looked) + " of " + Application->NumberText(rows) +
           " rows looked at";
}

} // namespace

ViewerCommands::ViewerCommands(TMainForm& form) : form_(form) {}

ViewerCommands::~ViewerCommands() = default;

void ViewerCommands::run(ListCommand command) {
    switch (command) {
    case ListCommand::Find:
        openFind();
        break;
    case ListCommand::FindNext:
    case ListCommand::FindPrevious:
        // With nothing looked for yet, the keys ask what to look for.
        if (!lastFind_) {
            openFind();
            break;
        }
        lastFind_->down = command == ListCommand::FindNext;
        findNext(*lastFind_);
        break;
    case ListCommand::GoToRow:
        goToRow();
        break;
    case ListCommand::Filter:
        askFilter();
        break;
    case ListCommand::ToggleFilter:
        if (!form_.Model().showsAllRows())
            removeFilter();
        else if (lastFilter_)
            applyFilter(*lastFilter_);
        break;
    case ListCommand::Reload:
        form_.Live().reload();
        break;
    case ListCommand::Open:
        form_.Live().open();
        break;
    case ListCommand::Follow:
        form_.Live().toggleFollowing();
        break;
    case ListCommand::Chart:
        form_.Chart().open();
        break;
    default:
        break;
    }
}

ListCommandState ViewerCommands::state(ListCommand command) const {
    switch (command) {
    case ListCommand::Copy:
    case ListCommand::EditCaption:
        return {form_.List->SelectedRow() >= 0, std::nullopt};
    case ListCommand::FindNext:
    case ListCommand::FindPrevious:
        return {lastFind_.has_value(), std::nullopt};
    case ListCommand::ToggleFilter: {
        const bool on = !form_.Model().showsAllRows();
        return {on || lastFilter_.has_value(), on};
    }
    case ListCommand::Follow:
        return {form_.Live().canFollow(), form_.Live().following()};
    case ListCommand::Chart:
        return {form_.Chart().canOpen(), std::nullopt};
    default:
        return {};
    }
}

void ViewerCommands::openFind() {
    if (findWindow_ == nullptr) {
        findWindow_ = std::make_unique<TFindWindow>(form_, [this](const FindRequest& request) {
            if (!BusyWork::Refusing()) findNext(request);
        });
    }
    findWindow_->Show(lastFind_.value_or(FindRequest{}));
}

void ViewerCommands::findNext(const FindRequest& request) {
    lastFind_ = request;
    form_.Live().checkLog();
    LogListModel& model = form_.Model();
    std::optional<LogListModel::Found> found;
    {
        BusyWork work("Finding \u2013 " + request.text, commandProgressDelay,
                      rowsLookedAt(1.0, model.rowCount()));
        found = model.find(RowQuery{request.text, request.matchCase, -1}, form_.List->SelectedRow(),
                           request.down, [&](double share) {
                               return !work.Continue(
                                   share, [&] { return rowsLookedAt(share, model.rowCount()); });
                           });
        // Stopped by the user, who needs no word on it.
        if (work.Stopped()) return;
    }
    if (!found) {
        if (findWindow_ != nullptr) findWindow_->SetNote("");
        tell("Cannot find \"" + request.text + "\".");
        return;
    }
    form_.List->SelectRow(found->row, found->column);
    if (findWindow_ != nullptr) {
        // The Find window stays open over the rows: it moves off the row found.
        findWindow_->KeepClearOf(form_.List->RowOnScreen(found->row));
        findWindow_->SetNote(!found->wrapped ? ""
                             : request.down  ? "Continued from the top"
                                             : "Continued from the bottom");
    }
}

void ViewerCommands::goToRow() {
    const LogListModel& model = form_.Model();
    // A number that leads to no shown row is refused with the reason, and the dialog stays for
    // another, as a dialog whose input was refused does.
    const std::optional<long long> number = AskRowNumber(form_, [&](long long typed) {
        switch (model.goTo(typed).kind) {
        case LogListModel::GoTo::Shown:
            return true;
        case LogListModel::GoTo::OutOfRange:
            tell("Row numbers run from 1 to " + Application->NumberText(model.table().rowCount()) +
                 ".");
            return false;
        case LogListModel::GoTo::Hidden:
            tell("Row " + Application->NumberText(typed) + " is hidden by the filter.");
            return false;
        }
        return false;
    });
    if (number) form_.List->SelectRow(model.goTo(*number).row, -1);
}

void ViewerCommands::askFilter() {
    form_.Live().checkLog();
    std::vector<std::string> captions;
    for (int column = 0; column < form_.Model().columnCount(); ++column)
        captions.push_back(form_.Model().columnCaption(column));
    // A condition is bound to the columns the table has now; one that does not fit them keeps
    // the dialog open with what is wrong, and nothing is filtered.
    std::optional<FilterSettings> settings;
    const std::optional<FilterRequest> request =
        AskFilter(form_, captions, lastFilter_.value_or(FilterRequest{}), recentFilters_,
                  [&](const FilterRequest& asked) -> std::optional<FilterRefusal> {
                      std::variant<FilterSettings, ConditionError> made = filterSettings(asked);
                      if (const auto* error = std::get_if<ConditionError>(&made))
                          return FilterRefusal{error->message, error->at - 1, error->length};
                      settings = std::get<FilterSettings>(std::move(made));
                      return std::nullopt;
                  });
    if (request && settings) filterBy(*request, std::move(*settings));
}

std::variant<FilterSettings, ConditionError>
ViewerCommands::filterSettings(const FilterRequest& request) const {
    FilterSettings settings;
    settings.invert = request.invert;
    if (!request.condition) {
        settings.text = RowQuery{request.text, request.matchCase, request.column};
        return settings;
    }
    BoundCondition bound = conditionTest(form_.Model().table(), request.text, request.matchCase);
    if (auto* error = std::get_if<ConditionError>(&bound)) return std::move(*error);
    settings.condition = std::get<std::shared_ptr<const RowTest>>(std::move(bound));
    return settings;
}

void ViewerCommands::applyFilter(const FilterRequest& request) {
    form_.Live().checkLog();
    std::variant<FilterSettings, ConditionError> settings = filterSettings(request);
    if (const auto* error = std::get_if<ConditionError>(&settings)) {
        // A condition given again over a table whose columns changed: it filters nothing.
        tell(error->message);
        return;
    }
    filterBy(request, std::get<FilterSettings>(std::move(settings)));
}

void ViewerCommands::filterBy(const FilterRequest& request, FilterSettings settings) {
    LogListModel& model = form_.Model();
    // The selected row stays selected where the filter still shows it.
    const int selected = form_.List->SelectedRow();
    const int tableRow = selected >= 0 ? model.tableRow(selected) : -1;
    try {
        BusyWork work("Filtering \u2013 " + request.text, commandProgressDelay,
                      rowsLookedAt(1.0, model.table().rowCount()));
        const bool filtered = model.filter(std::move(settings), [&](double share) {
            return !work.Continue(share,
                                  [&] { return rowsLookedAt(share, model.table().rowCount()); });
        });
        if (!filtered) return; // stopped: what was shown stays
    } catch (const std::bad_alloc&) {
        filterRanOutOfMemory();
        return;
    }
    lastFilter_ = request;
    // The drop-down's filters: the last ten used, newest first, each once.
    std::erase_if(recentFilters_, [&](const FilterRequest& used) {
        return used.text == request.text && used.condition == request.condition;
    });
    recentFilters_.insert(recentFilters_.begin(), request);
    if (recentFilters_.size() > kRecentFilters) recentFilters_.resize(kRecentFilters);
    TableState state = form_.State();
    state.filter = TableState::Filter{
        request.text, model.rowCount(), model.table().rowCount(),
        request.column >= 0 ? model.columnCaption(request.column) : std::string(), request.invert};
    form_.SetState(state);
    // A row the filter hides leaves nothing selected: the list would otherwise keep the place
    // of a row it no longer shows.
    form_.List->SelectRow(model.shownRow(tableRow), -1);
    form_.Chart().shownRowsChanged();
}

void ViewerCommands::removeFilter() {
    LogListModel& model = form_.Model();
    const int selected = form_.List->SelectedRow();
    const int tableRow = selected >= 0 ? model.tableRow(selected) : -1;
    model.showAllRows();
    TableState state = form_.State();
    state.filter.reset();
    form_.SetState(state);
    if (tableRow >= 0) form_.List->SelectRow(tableRow, -1);
    form_.Chart().shownRowsChanged();
}

void ViewerCommands::filterRanOutOfMemory() {
    // The rows shown before go too, to give the memory back: every row shows, and so the caption
    // names no filter.
    removeFilter();
    tell("There is not enough memory for this filter.");
}

bool ViewerCommands::runFitting(std::span<const int> columns, const TListView::RowWork& work) {
    form_.Live().checkLog();
    const LogListModel& model = form_.Model();
    const int rows = model.rowCount();
    const auto count = static_cast<int>(columns.size());
    // Column by column: the line says which one, then how far into its rows.
    const auto line = [&](int column, double share) {
        if (count == 1) return rowsLookedAt(share, rows);
        return "Column " + Application->NumberText(column + 1) + " of " +
               Application->NumberText(count) + ": " + rowsLookedAt(share, rows);
    };
    BusyWork busy(count == 1 ? "Fitting \u2013 " + model.columnCaption(columns.front())
                             : std::string("Fitting all columns"),
                  commandProgressDelay, line(count - 1, 1.0));
    return work([&](double share) {
        return !busy.Continue(share, [&] {
            const int column = std::min(count - 1, static_cast<int>(share * count));
            return line(column, share * count - column);
        });
    });
}

void ViewerCommands::tell(const std::string& text) const {
    Application->MessageBox(text, kApplicationTitle, MB_OK);
}

} // namespace quillet
