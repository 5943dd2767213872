#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

/// The table's special states that the window's caption names.
struct TableState {
    /// A load the user cut short: how much of the log it read and the rows it made.
    struct Stopped {
        int percent = 0;
        long long rows = 0;
    };
    /// A filter: its text, how many of the table's rows it shows, the caption of the one column
    /// it looks in (empty for any) and whether it shows the rows without the text.
    struct Filter {
        std::string text; ///< UTF-8
        long long shownRows = 0;
        long long rows = 0;
        std::string column; ///< UTF-8
        bool invert = false;
    };
    std::optional<Stopped> stopped;
    std::optional<Filter> filter;
    bool following = false;
};

/// The longest filter text, and column caption, a caption shows, in characters; a longer one is
/// cut with "…".
inline constexpr std::size_t kCaptionFilterCharacters = 32;

/// A number as the user's locale writes it.
using NumberText = std::function<std::string(long long number)>;

/// The window's caption: the title alone while the table is in no special state, and otherwise
/// the title followed by a bracketed suffix per state, always in the same order: a stopped load,
/// a filter, following, as in
/// `Title [stopped at 41 %: 2,338,331 rows] [VALVE-B: 12,345 of 4,777,958 rows] [following]`.
/// A filter on one column names it, and an inverted one says so:
/// `[not pressure in Sensor (s01): 8 of 12 rows]`.
[[nodiscard]] std::string windowCaption(std::string_view title, const TableState& state,
                                        const NumberText& number);

} // namespace quillet
