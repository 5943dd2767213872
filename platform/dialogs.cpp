#include "platform/dialogs.h"

namespace quillet {

namespace {
/// Dialogs are modal on the window thread only, and one may open over another.
int modalDialogs = 0;
} // namespace

bool ModalDialogShown() {
    return modalDialogs > 0;
}

namespace backend {

ModalDialogScope::ModalDialogScope() {
    ++modalDialogs;
}

ModalDialogScope::~ModalDialogScope() {
    --modalDialogs;
}

} // namespace backend

} // namespace quillet
