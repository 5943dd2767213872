#pragma once

namespace quillet::backend {

/// Lets screen readers read the list windows as tables: column headings, rows and cells with
/// their texts and places, the selected row and the current cell. Installs itself once per
/// process; later calls do nothing.
void installListAccessibility();

} // namespace quillet::backend
