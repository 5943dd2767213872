#include "app/main_form.h"

#include "app/busy_work.h"
#include "app/chart_window.h"
#include "app/live_log.h"
#include "app/viewer_commands.h"
#include "app/window_load_host.h"
#include "load/load_sequence.h"
#include "platform/application.h"
#include "platform/list_view.h"

#include <stdexcept>

namespace quillet {

TMainForm* MainForm = nullptr;
std::chrono::milliseconds loadProgressDelay = DelayedProgress::kDelay;
std::optional<std::string> CommandLineDefinition;
std::string CommandLinePath;

TMainForm::TMainForm() : TForm("TMainForm"), List(FindListView("List")) {
    if (List == nullptr) throw std::logic_error("the main form's description holds no list");
    List->SetModel(&model_);
    commands_ = std::make_unique<ViewerCommands>(*this);
    live_ = std::make_unique<LiveLog>(*this);
    chart_ = std::make_unique<ChartWindow>(*this);
    // The input hold keeps the user's input from these while long work runs; what reaches them
    // by another way (a message sent to the window, a box's own loop) is refused all the same.
    List->OnCommand = [this](ListCommand command) {
        if (!BusyWork::Refusing()) commands_->run(command);
    };
    List->RunFitting = [this](std::span<const int> columns, const TListView::RowWork& work) {
        return !BusyWork::Refusing() && commands_->runFitting(columns, work);
    };
    OnFileDropped = [this](const std::string& path) {
        if (!BusyWork::Refusing()) live_->openDefinition(path);
    };
    List->BeforeCopy = [this] {
        if (!BusyWork::Refusing()) live_->checkLog();
    };
    List->CommandState = [this](ListCommand command) { return commands_->state(command); };
    try {
        WindowLoadHost host(loadProgressDelay);
        List->BeginUpdate();
        const std::string definition = CommandLineDefinition
                                           ? *CommandLineDefinition
                                           : definitionFileName(Application->ExeName());
        const LoadResult result = runLoad(definition, model_.table(), host);
        List->EndUpdate();
        // Missing, the definition named after the program leaves the "#" column alone without
        // a word; one the user named is said to be missing, as Ctrl+O and a drop say it.
        if (CommandLineDefinition && result.outcome == LoadOutcome::NoDefinition)
            Application->MessageBox(
                cannotOpenText(CommandLinePath.empty() ? *CommandLineDefinition : CommandLinePath),
                kMessageCaption, MB_OK);
        live_->loaded(definition, result);
    } catch (...) {
        // The model ends with this construction; the window, which outlives it, lets it go.
        letGoOfTheWindow();
        throw;
    }
}

void TMainForm::SetState(const TableState& state) {
    state_ = state;
    SetCaption(windowCaption(kApplicationTitle, state_,
                             [](long long number) { return Application->NumberText(number); }));
}

void TMainForm::letGoOfTheWindow() {
    List->OnCommand = nullptr;
    List->RunFitting = nullptr;
    List->BeforeCopy = nullptr;
    List->CommandState = nullptr;
    OnFileDropped = nullptr;
    List->SetModel(nullptr);
}

TMainForm::~TMainForm() {
    // The window outlives this part of the form, so it stops showing the model first.
    letGoOfTheWindow();
    if (MainForm == this) MainForm = nullptr;
}

} // namespace quillet
