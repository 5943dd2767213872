#include "log_view/window_caption.h"

namespace quillet {

namespace {

/// `text` cut to at most `characters` UTF-8 characters, with "…" in place of what was cut.
std::string cutText(std::string_view text, std::size_t characters) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue; // inside a character
        if (count == characters - 1) {
            // Room for one more: the rest stays whole only if it is that one character.
            std::size_t next = at + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            if (next == text.size()) return std::string(text);
            return std::string(text.substr(0, at)) + "\u2026";
        }
        ++count;
    }
    return std::string(text);
}

} // namespace

std::string windowCaption(std::string_view title, const TableState& state,
                          const NumberText& number) {
    std::string caption(title);
    if (state.stopped) {
        caption += " [stopped at " + std::to_string(state.stopped->percent) +
                   " %: " + number(state.stopped->rows) + " rows]";
    }
    if (state.filter) {
        const TableState::Filter& filter = *state.filter;
        caption += " [";
        if (filter.invert) caption += "not ";
        caption += cutText(filter.text, kCaptionFilterCharacters);
        if (!filter.column.empty())
            caption += " in " + cutText(filter.column, kCaptionFilterCharacters);
        caption += ": " + number(filter.shownRows) + " of " + number(filter.rows) + " rows]";
    }
    if (state.following) caption += " [following]";
    return caption;
}

} // namespace quillet
