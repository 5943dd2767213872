#include "app/main_form.h"

#include "app/window_load_host.h"
#include "load/load_sequence.h"
#include "platform/application.h"
#include "platform/list_view.h"

#include <stdexcept>

namespace quillet {

TMainForm* MainForm = nullptr;
std::chrono::milliseconds loadProgressDelay = WindowLoadHost::kProgressDelay;
std::optional<std::string> CommandLineDefinition;

TMainForm::TMainForm() : TForm("TMainForm"), List(FindListView("List")) {
    if (List == nullptr) throw std::logic_error("the main form's description holds no list");
    WindowLoadHost host(loadProgressDelay);
    List->BeginUpdate();
    runLoad(CommandLineDefinition ? *CommandLineDefinition
                                  : definitionFileName(Application->ExeName()),
            List->Table(), host);
    List->EndUpdate();
}

TMainForm::~TMainForm() {
    if (MainForm == this) MainForm = nullptr;
}

} // namespace quillet
