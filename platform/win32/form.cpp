// TForm on the Windows API.
#include "platform/form.h"

#include "platform/win32/form_window.h"

namespace quillet {

TForm::TForm(std::string_view formClass)
    : window_(std::make_unique<backend::FormWindow>(backend::formDesign(formClass))) {}

TForm::~TForm() = default;

TListView* TForm::FindListView(std::string_view name) const {
    return window_->findListView(name);
}

void TForm::Show() {
    window_->show();
}

void TForm::Close() {
    window_->close();
}

} // namespace quillet
