#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillet {

class LogTable;

/// Where typing in the list goes, found without a pass over the whole table (a log may hold
/// millions of rows): digits go to the row of that original number; any other text goes to the
/// first row, in order after `start` and wrapping, whose edited caption it begins, and failing
/// that to such a row among those on screen (`firstOnScreen` to `lastOnScreen`). `begins` says
/// whether a caption as the table holds it begins with the typed text, in the way the window
/// compares texts. Returns the row, or -1 for none.
[[nodiscard]] int typeAheadRow(const LogTable& table, std::string_view typed, int start,
                               int firstOnScreen, int lastOnScreen,
                               const std::function<bool(const std::string&)>& begins);

} // namespace quillet
