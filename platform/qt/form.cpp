#include "platform/form.h"

#include "platform/qt/form_resources.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_window.h"

namespace quillet {

TForm::TForm(std::string_view formClass) : window_(std::make_unique<backend::FormWindow>(*this)) {
    buildForm(formClass, *window_);
}

TForm::~TForm() = default;

TListView* TForm::FindListView(std::string_view name) const {
    auto* list = window_->findChild<backend::ListWindow*>(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return list != nullptr ? &list->Facade() : nullptr;
}

void TForm::Show() {
    window_->show();
}

void TForm::Close() {
    window_->close();
}

} // namespace quillet
