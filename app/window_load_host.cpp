#include "app/window_load_host.h"

#include "platform/application.h"

namespace quillet {

void WindowLoadHost::showMessage(std::string_view text, std::string_view caption) {
    Application->MessageBox(text, caption, MB_OK);
}

void WindowLoadHost::requestEnd() {
    Application->Terminate();
}

} // namespace quillet
