// TForm on the Windows API.
#include "platform/form.h"

#include "platform/win32/form_window.h"
#include "platform/win32/text.h"

namespace quillet {

TForm::TForm(std::string_view formClass)
    : window_(std::make_unique<backend::FormWindow>(backend::formDesign(formClass))) {
    // Joined only after construction, so messages the window gets while it is being created find
    // no form yet.
    window_->setForm(*this);
}

TForm::~TForm() = default;

TListView* TForm::FindListView(std::string_view name) const {
    return window_->findListView(name);
}

std::string TForm::Caption() const {
    const HWND window = window_->handle();
    // One place more than the text's length, for the terminating null the system writes. For "Log"
    // the buffer holds 4, GetWindowTextW returns 3, and the resize below drops the null.
    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(
        GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()))));
    return backend::wideToUtf8(caption);
}

void TForm::SetCaption(std::string_view caption) {
    SetWindowTextW(window_->handle(), backend::utf8ToWide(caption).c_str());
}

void TForm::Show() {
    window_->show();
}

void TForm::Close() {
    window_->close();
}

} // namespace quillet
