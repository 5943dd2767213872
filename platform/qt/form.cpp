/*
 * Forwards the form's calls to a Qt window that it owns and that buildForm fills from a named
 * description.
 */
#include "platform/form.h"

#include "platform/qt/form_resources.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_window.h"

namespace quillet {

// If buildForm throws for an unknown name, window_ is already constructed and is released.
TForm::TForm(std::string_view formClass) : window_(std::make_unique<backend::FormWindow>(*this)) {
    buildForm(formClass, *window_);
}

TForm::~TForm() = default;

TListView* TForm::FindListView(std::string_view name) const {
    // Searches nested children too, by object name; no match gives null.
    auto* list = window_->findChild<backend::ListWindow*>(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return list != nullptr ? &list->Facade() : nullptr;
}

std::string TForm::Caption() const {
    return window_->windowTitle().toStdString();
}

void TForm::SetCaption(std::string_view caption) {
    window_->setWindowTitle(
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void TForm::Show() {
    window_->show();
}

void TForm::Close() {
    window_->close();
}

} // namespace quillet
