// TApplication on the Windows API.
#include "platform/win32/application_window.h"

#include "platform/application.h"
#include "platform/win32/text.h"

#include <string>

namespace quillet {

static_assert(MB_OK == backend::win::kMessageBoxOk &&
                  MB_ICONSTOP == backend::win::kMessageBoxIconStop &&
                  IDOK == backend::win::kOkButton,
              "message box flags are passed to the system unchanged");

TApplication::TApplication() {
    Application = this;
}

TApplication::~TApplication() {
    DestroyForms();
    native_.reset();
    Application = nullptr;
}

void TApplication::Initialize(int& /*argc*/, char** /*argv*/) {
    SetReportRoomAside();
    // Windows gives the window system no options on the command line; it needs the hidden
    // window.
    if (native_ == nullptr) native_ = std::make_unique<backend::Application>();
    native_->setTitle(title_);
}

void TApplication::SetTitle(std::string title) {
    title_ = std::move(title);
    if (native_ != nullptr) native_->setTitle(title_);
}

std::string TApplication::NumberText(long long number) const {
    const std::wstring digits = std::to_wstring(number);
    wchar_t formatted[96] = {};
    if (GetNumberFormatW(LOCALE_USER_DEFAULT, 0, digits.c_str(), nullptr, formatted, 96) <= 0)
        return std::to_string(number);
    // The locale's own form has decimals, which a count has none of.
    std::wstring text = formatted;
    wchar_t decimal[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8) > 0 && decimal[0] != 0) {
        if (const std::size_t at = text.rfind(decimal); at != std::wstring::npos) text.resize(at);
    }
    return backend::wideToUtf8(text);
}

std::string TApplication::ExeName() const {
    // The ANSI form, which is what the program's file functions take.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->Show();
    backend::runMessageLoop();
}

void TApplication::Terminate() {
    backend::postQuit();
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, unsigned flags,
                             std::string_view details) {
    // Before Initialize, or when it failed, there is no hidden window: the box has no owner.
    return backend::messageBox(native_ != nullptr ? native_->handle() : nullptr, text, caption,
                               flags, details);
}

bool TApplication::ShowException(const std::exception& error) noexcept {
    // The system makes a box without an owner too, before Initialize or after it failed; it
    // says so when it could not make one at all.
    return Report(error, [this](std::string_view text) {
        return MessageBox(text, title_, MB_OK | MB_ICONSTOP) == IDOK;
    });
}

} // namespace quillet
