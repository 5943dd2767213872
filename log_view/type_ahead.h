#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillet {

/// The rows type-ahead looks through: the rows shown, their numbers and their captions.
class TypeAheadRows {
public:
    [[nodiscard]] virtual int count() const = 0;
    /// The shown row whose own number is `number` (counting from 1), or where that row is
    /// hidden the next shown row after it; -1 past the last.
    [[nodiscard]] virtual int rowNumbered(long long number) const = 0;
    /// Calls `visit(row, caption)` for each shown row whose caption was edited, in any order.
    virtual void
    forEachEdited(const std::function<void(int row, std::string_view caption)>& visit) const = 0;
    [[nodiscard]] virtual std::string caption(int row) const = 0;

protected:
    ~TypeAheadRows() = default;
};

/// Where typing in the list goes, found without a pass over the whole table (a log may hold
/// millions of rows): digits go to the row of that original number; any other text goes to the
/// first row, in order after `start` and wrapping, whose edited caption it begins, and failing
/// that to such a row among those on screen (`firstOnScreen` to `lastOnScreen`). `begins` says
/// whether a caption begins with the typed text, in the way the window compares texts. Returns
/// the row, or -1 for none.
[[nodiscard]] int typeAheadRow(const TypeAheadRows& rows, std::string_view typed, int start,
                               int firstOnScreen, int lastOnScreen,
                               const std::function<bool(std::string_view caption)>& begins);

} // namespace quillet
