#include "platform/application.h"

#include <cstdio>

namespace quillet {

TApplication* Application = nullptr;

namespace {

bool endsWithoutFullStop(std::string_view message) {
    return !message.empty() && static_cast<unsigned char>(message.back()) > '.';
}

} // namespace

std::string exceptionText(std::string_view message) {
    std::string text(message);
    if (endsWithoutFullStop(text)) text += '.';
    return text;
}

void writeExceptionText(const char* message) noexcept {
    const std::string_view text(message);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (endsWithoutFullStop(text)) std::fputc('.', stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

namespace {

/// What the exception report's box needs beyond what the empty window took: offscreen a box
/// shows at the same address-space limit as the empty window, to half a megabyte.
constexpr std::size_t kReportRoom = std::size_t{1} << 20;

} // namespace

void TApplication::SetReportRoomAside() {
    if (reportRoom_ == nullptr) reportRoom_ = std::make_unique_for_overwrite<char[]>(kReportRoom);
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
