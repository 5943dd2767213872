// The form descriptions compiled in, generated from res/ (cmake/form_design.cmake).
#include "platform/win32/form_window.h"

#include "main_form_design.h"

#include <array>
#include <stdexcept>
#include <string>

namespace quillet::backend {

const FormDesign& formDesign(std::string_view formClass) {
    static constexpr std::array kDesigns = {&kMainFormDesign};
    for (const FormDesign* design : kDesigns) {
        if (formClass == design->className) return *design;
    }
    throw std::invalid_argument("no form description for the class " + std::string(formClass));
}

} // namespace quillet::backend
