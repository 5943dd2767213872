#include "app/window_load_host.h"

#include "platform/application.h"
#include "platform/device_text.h"

namespace quillet {

void WindowLoadHost::showMessage(std::string_view text, std::string_view caption) {
    Application->MessageBox(deviceText(text), deviceText(caption), MB_OK);
}

void WindowLoadHost::requestEnd() {
    Application->Terminate();
}

} // namespace quillet
