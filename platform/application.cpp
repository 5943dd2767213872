#include "platform/application.h"

namespace quillet {

TApplication* Application = nullptr;

std::string exceptionText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

void TApplication::DestroyForms() {
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
}

void TApplication::FormStorage::operator()(TForm* form) const {
    form->~TForm();
    ::operator delete(memory);
}

} // namespace quillet
