#pragma once

#include <string_view>

namespace quillet::backend {

class FormWindow;

/// Builds the widgets and properties of the form description named `formClass` into `window`.
/// Throws std::invalid_argument for a name the program holds no description of.
void buildForm(std::string_view formClass, FormWindow& window);

} // namespace quillet::backend
