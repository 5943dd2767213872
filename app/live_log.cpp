#include "app/live_log.h"

#include "app/busy_work.h"
#include "app/chart_window.h"
#include "app/main_form.h"
#include "app/start_up.h"
#include "app/viewer_commands.h"
#include "app/window_load_host.h"
#include "load/load_host.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/list_view.h"
#include "text/shown_text.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <new>
#include <system_error>

namespace quillet {

namespace {

/// The load's messages while a table is already shown: a box, and the program goes on. Its
/// progress window, with Esc and Cancel, shows once the load takes a while.
class ReloadHost final : public LoadHost {
public:
    ReloadHost(const std::string& caption, bool quiet)
        : quiet_(quiet), work_(std::in_place, caption, loadProgressDelay, rowsSoFarText(INT_MAX)) {}

    void showMessage(std::string_view text, std::string_view caption,
                     std::string_view details) override {
        // The box takes input, which the work holds back: the work ends first.
        work_.reset();
        if (!quiet_) showLoadMessage(text, caption, details);
    }
    void requestEnd() override {}
    bool continueLoad(const LoadProgress& progress) override {
        if (!work_) return false;
        return work_->Continue(loadedShare(progress), [&] { return rowsSoFarText(progress.rows); });
    }

private:
    bool quiet_;
    std::optional<BusyWork> work_;
};

} // namespace

std::chrono::milliseconds followLookTime = LiveLog::kLookTime;

LiveLog::LiveLog(TMainForm& form) : form_(form), timer_([this] { look(); }) {}

LiveLog::~LiveLog() = default;

void LiveLog::loaded(std::string definitionPath, const LoadResult& result) {
    definitionPath_ = std::move(definitionPath);
    logFileName_ = result.logFileName;
    resume_ = result.stopped ? std::nullopt : result.resume;
    // A stopped table is watched too: its rows are read from the log as well.
    watch_ = result.resume ? std::make_unique<LogFollower>(logFileName_, *result.resume) : nullptr;
    following_ = false;
    watchAtItsPace();
    TableState state = form_.State();
    state.stopped.reset();
    if (result.stopped)
        state.stopped = TableState::Stopped{stoppedPercent(*result.stopped), result.stopped->rows};
    form_.SetState(state);
}

void LiveLog::toggleFollowing() {
    if (following_) {
        stopFollowing();
        return;
    }
    if (form_.State().stopped) {
        Application->MessageBox("The table holds only part of the log: reload it (F5) to read it "
                                "whole before following it.",
                                kApplicationTitle, MB_OK);
        return;
    }
    if (!resume_ || watch_ == nullptr) {
        Application->MessageBox("There is no log to follow.", kApplicationTitle, MB_OK);
        return;
    }
    startFollowing();
}

bool LiveLog::canFollow() const {
    return following_ || (!form_.State().stopped && resume_ && watch_ != nullptr);
}

void LiveLog::startFollowing() {
    following_ = true;
    timer_.Start(kFollowInterval);
    TableState state = form_.State();
    state.following = true;
    form_.SetState(state);
}

void LiveLog::watchAtItsPace() {
    if (watch_ != nullptr)
        timer_.Start(kWatchInterval);
    else
        timer_.Stop();
}

void LiveLog::stopFollowing() {
    following_ = false;
    watchAtItsPace();
    TableState state = form_.State();
    state.following = false;
    form_.SetState(state);
}

void LiveLog::checkLog() {
    if (watch_ != nullptr && !following_) look();
}

void LiveLog::readAnew() {
    const bool wasQuiet = quietFailure_;
    quietFailure_ = !load(definitionPath_, true, quietFailure_);
    if (quietFailure_ && !following_ && !wasQuiet) {
        // Said once; the table stays as it is, its unreadable rows empty, until F5.
        watch_.reset();
        timer_.Stop();
    }
}

void LiveLog::look() {
    // Long work reads the table, and a modal dialog was opened over it: it must not change
    // under either; the next tick looks again. Nor may a look start inside another, as the
    // filter that a reread applies again would start one.
    if (watch_ == nullptr || BusyWork::Refusing() || looking_) return;
    looking_ = true;
    struct Done {
        bool& looking;
        ~Done() { looking = false; }
    } done{looking_};
    if (form_.Model().table().readFailure()) {
        readAnew();
        return;
    }
    // A look reads for a moment, then the rows it read show; the window is not kept waiting
    // for the whole of a burst.
    // The time counts from the first bytes read, so that a look reads some however long the
    // log took to open; a filter's time for the rows read so far counts too, as the last look
    // took it.
    const Place before = place();
    const LogTable& table = form_.Model().table();
    const int tableRows = table.rowCount();
    const double filterSecondsPerRow = form_.Model().showsAllRows() ? 0 : filterSecondsPerRow_;
    std::optional<Clock::time_point> started;
    const FollowUpdate update =
        watch_->check(form_.Model().table(), following_, [&](std::uint64_t, std::uint64_t) {
            const auto now = Clock::now();
            if (!started) started = now;
            const std::chrono::duration<double> filtering(filterSecondsPerRow *
                                                          (table.rowCount() - tableRows));
            return now == *started || now - *started + filtering < followLookTime;
        });
    if (show(update, before) && following_ && watch_->unreadBytes() > kCatchUpBytes) catchUp();
}

void LiveLog::catchUp() {
    LogListModel& model = form_.Model();
    const Place before = place();
    // The work looks after the windows as it goes, which paints the rows read before it.
    std::optional<BusyWork> work(std::in_place, "Following \u2013 " + shownText(logFileName_),
                                 loadProgressDelay);
    const FollowUpdate update =
        watch_->check(model.table(), true, [&](std::uint64_t position, std::uint64_t size) {
            const double share = size > 0 ? static_cast<double>(position) / size : -1;
            return work->Continue(share, [&] { return rowsSoFarText(model.table().rowCount()); });
        });
    const bool stopped = work->Stopped();
    // A box that says why the reading failed takes input, which the work holds back.
    work.reset();
    show(update, before);
    // Esc stops following; what was read stays.
    if (stopped && following_) stopFollowing();
}

LiveLog::Place LiveLog::place() const {
    Place place;
    place.rows = form_.Model().rowCount();
    place.lastSelected = place.rows > 0 && form_.List->SelectedRow() == place.rows - 1;
    place.scrolled = form_.List->Scrolled();
    place.lastInSight = place.scrolled.topRow + form_.List->RowsOnScreen() >= place.rows;
    return place;
}

bool LiveLog::show(const FollowUpdate& update, const Place& before) {
    LogListModel& model = form_.Model();
    switch (update.change) {
    case LogChange::None:
    case LogChange::Missing:
        return false;
    case LogChange::Grew: {
        const auto filterStarted = Clock::now();
        try {
            model.tableGrew(update.firstNewRow, update.firstNewColumn, update.lastRowChanged);
            form_.Chart().rowsGrew();
        } catch (const std::bad_alloc&) {
            // Only a filter's list of the rows it keeps can grow here; the rows are read.
            form_.Commands().filterRanOutOfMemory();
        }
        // What filtering a row costs, from enough rows to tell.
        if (const int added = model.table().rowCount() - update.firstNewRow;
            !model.showsAllRows() && added >= 1000) {
            const std::chrono::duration<double> took = Clock::now() - filterStarted;
            filterSecondsPerRow_ = took.count() / added;
        }
        resume_ = watch_->resumePoint();
        quietFailure_ = false;
        if (TableState state = form_.State(); state.filter) {
            state.filter->shownRows = model.rowCount();
            state.filter->rows = model.table().rowCount();
            form_.SetState(state);
        }
        // As a tail of the log does: the selection on the last row goes on to the new last
        // row, and a view that showed the last row shows the new one. One scrolled away from
        // it stays where the user put it.
        if (before.lastSelected && model.rowCount() > before.rows) {
            form_.List->SelectRow(model.rowCount() - 1, -1);
            if (!before.lastInSight) form_.List->ScrollTo(before.scrolled);
        }
        return true;
    }
    case LogChange::Replaced:
        // The open log still holds the table's rows: a table that is not followed shows them.
        if (!following_) return false;
        [[fallthrough]];
    case LogChange::Shrank:
    case LogChange::Rewritten:
        // Read anew, as F5 does; a failure says so once for this change of the file.
        readAnew();
        return false;
    case LogChange::Corrupted:
        if (!following_) {
            readAnew();
            return false;
        }
        stopFollowing();
        showLoadMessage(kCorruptedMessage, kMessageCaption, update.diagnostic.text());
        return false;
    }
    return false;
}

void LiveLog::reload() {
    load(definitionPath_, true, false);
}

void LiveLog::open() {
    if (const std::optional<std::string> path = AskDefinitionFile(form_)) openDefinition(*path);
}

bool LiveLog::openDefinition(const std::string& path) {
    std::error_code error;
    const std::filesystem::path before = std::filesystem::current_path(error);
    const std::string name = enterDefinitionDirectory(path);
    if (load(name, false, false, path)) return true;
    // The table shown stays, and so does the folder its log was read from.
    if (!before.empty()) std::filesystem::current_path(before, error);
    return false;
}

std::optional<LoadResult> LiveLog::readTable(const std::string& definitionPath, LogTable& fresh,
                                             bool keepPlace, bool quiet,
                                             std::string_view chosenPath) {
    LoadResult result;
    {
        ReloadHost host("Loading \u2013 " + shownText(keepPlace ? logFileName_ : definitionPath),
                        quiet);
        result = runLoad(definitionPath, fresh, host);
    }
    if (result.outcome == LoadOutcome::NoDefinition || result.outcome == LoadOutcome::NoLog) {
        // A definition by the path the user chose, the log by the name its definition gives.
        const std::string_view missing = result.outcome == LoadOutcome::NoLog
                                             ? std::string_view(result.logFileName)
                                         : chosenPath.empty() ? std::string_view(definitionPath)
                                                              : chosenPath;
        if (!quiet) Application->MessageBox(cannotOpenText(missing), kMessageCaption, MB_OK);
        return std::nullopt;
    }
    // A failure has told the user why; a stop was the user's own wish. Either keeps the table.
    if (result.outcome != LoadOutcome::Filled || result.stopped) return std::nullopt;
    return result;
}

LiveLog::ReloadPlace LiveLog::takePlace(LogTable& fresh) const {
    const LogListModel& model = form_.Model();
    const LogTable& shown = model.table();
    ReloadPlace place;
    if (const int row = form_.List->SelectedRow(); row >= 0) place.selected = model.tableRow(row);
    place.scroll = form_.List->Scrolled();
    for (const auto& [row, caption] : shown.editedCaptions()) {
        if (row < fresh.rowCount()) fresh.setRowCaption(row, caption);
    }
    // The widths the user gave the columns both tables have.
    for (int column = 0; column < std::min(shown.columnCount(), fresh.columnCount()); ++column) {
        if (shown.columnCaption(column) == fresh.columnCaption(column))
            fresh.setColumnWidth(column, form_.List->ColumnWidth(column));
    }
    if (!model.showsAllRows()) place.filter = form_.Commands().lastFilter();
    place.following = following_;
    return place;
}

void LiveLog::showTable(LogTable fresh, const std::string& definitionPath,
                        const LoadResult& result) {
    if (following_) stopFollowing();
    form_.Model().replaceTable(std::move(fresh));
    // A row selected in the table before is no row the user picked in this one: another
    // definition starts with none selected, as the start-up load does, and F5 selects the same
    // row again after.
    form_.List->SelectRow(-1, -1);
    // The new table has no filter and is not followed yet; loaded() names a stop.
    form_.SetState(TableState{});
    loaded(definitionPath, result);
}

void LiveLog::restorePlace(const ReloadPlace& place) {
    if (place.filter) form_.Commands().applyFilter(*place.filter);
    if (place.following) startFollowing();
    if (const int row = form_.Model().shownRow(place.selected); row >= 0)
        form_.List->SelectRow(row, -1);
    form_.List->ScrollTo(place.scroll);
}

bool LiveLog::load(const std::string& definitionPath, bool keepPlace, bool quiet,
                   std::string_view chosenPath) {
    LogTable fresh = form_.Model().emptyTable();
    const std::optional<LoadResult> result =
        readTable(definitionPath, fresh, keepPlace, quiet, chosenPath);
    if (!result) return false;
    std::optional<ReloadPlace> place;
    if (keepPlace) place = takePlace(fresh);
    form_.Chart().tableGoing();
    showTable(std::move(fresh), definitionPath, *result);
    if (place) restorePlace(*place);
    form_.Chart().tableReplaced(keepPlace);
    return true;
}

} // namespace quillet
