#include "find/row_match.h"

#include "text/shown_text.h"

namespace quillet {

RowMatcher::RowMatcher(const LogTable& table, const RowQuery& query)
    : table_(table), text_(query.text, query.matchCase), column_(query.column) {}

bool RowMatcher::columnMatches(int row, int column) const {
    if (column == 0) {
        const std::string* edited = table_.editedCaption(row);
        return edited != nullptr && text_.foundIn(shownText(*edited));
    }
    return text_.foundIn(shownText(table_.cellText(row, column)));
}

int RowMatcher::matchingColumn(int row) const {
    if (text_.empty()) return -1;
    if (column_ >= 0)
        return column_ < table_.columnCount() && columnMatches(row, column_) ? column_ : -1;
    for (int column = 0; column < table_.columnCount(); ++column) {
        if (columnMatches(row, column)) return column;
    }
    return -1;
}

} // namespace quillet
