/*
 * Searches one table row for the query's text and returns the column that holds it, or -1. A query
 * bound to a column tries only that one; otherwise the edited caption comes first and the fields
 * follow from column 1 up. Renderings and text buffers are mutable members overwritten by const
 * calls, so calls on one matcher must not overlap.
 */
#include "find/row_match.h"

#include <algorithm>

namespace quillet {

RowMatcher::RowMatcher(const LogTable& table, const RowQuery& query)
    : table_(table), text_(query.text, query.matchCase), column_(query.column) {
    renderings_.reserve(static_cast<std::size_t>(table.columnCount()));
    for (int column = 0; column < table.columnCount(); ++column)
        renderings_.push_back(column == 0 ? Rendering::Text : table.columnRendering(column));
}

bool RowMatcher::captionMatches(int row) const {
    const std::string* edited = table_.editedCaption(row);
    return edited != nullptr && text_.foundIn(shownText(*edited));
}

// Missing entries are added in index order up to the column asked for: with 3 known and column 5
// wanted, columns 3, 4 and 5 are fetched.
Rendering RowMatcher::renderingOf(int column) const {
    // A column's rendering follows from its caption, which never changes.
    while (renderings_.size() <= static_cast<std::size_t>(column))
        renderings_.push_back(table_.columnRendering(static_cast<int>(renderings_.size())));
    return renderings_[static_cast<std::size_t>(column)];
}

bool RowMatcher::fieldMatches(int column, std::span<const std::uint8_t> field) const {
    // An empty field is searched as empty text and never reaches formatField.
    if (field.empty()) return text_.foundIn({});
    const std::size_t length = formatField(renderingOf(column), field, rendered_.data());
    const std::string_view text(rendered_.data(), length);
    // Most texts are ASCII, which every system shows as it is: no copy needed.
    if (isAscii(text)) return text_.foundIn(text);
    return text_.foundIn(std::string_view(shown_.data(), shownText(text, shown_.data())));
}

int RowMatcher::matchingColumn(int row,
                               std::span<const std::span<const std::uint8_t>> fields) const {
    if (text_.empty()) return -1;
    const int columns = static_cast<int>(fields.size());
    if (column_ >= 0) {
        // Tested before indexing, so a column past the given fields is simply no match.
        if (column_ >= columns) return -1;
        const bool found = column_ == 0
                               ? captionMatches(row)
                               : fieldMatches(column_, fields[static_cast<std::size_t>(column_)]);
        return found ? column_ : -1;
    }
    if (captionMatches(row)) return 0;
    for (int column = 1; column < columns; ++column) {
        if (fieldMatches(column, fields[static_cast<std::size_t>(column)])) return column;
    }
    return -1;
}

int RowMatcher::matchingColumn(int row) const {
    if (text_.empty()) return -1;
    table_.rowFields(row, fields_);
    return matchingColumn(row, fields_);
}

} // namespace quillet
