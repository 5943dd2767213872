/*
 * Turns each filter setting that is present into a test, text before condition, and asks them of a
 * row in that order until one fails.
 */
#include "find/row_filter.h"

#include <algorithm>

namespace quillet {

namespace {

/// A text in a shown cell or an edited caption.
class TextTest final : public RowTest {
public:
    TextTest(const LogTable& table, const RowQuery& query) : matcher_(table, query) {}
    [[nodiscard]] bool holds(int row, RowFields fields) const override {
        return matcher_.matchingColumn(row, fields) >= 0;
    }

private:
    RowMatcher matcher_;
};

} // namespace

RowFilter::RowFilter(const LogTable& table, const FilterSettings& settings)
    : table_(table), invert_(settings.invert) {
    if (settings.text) tests_.push_back(std::make_shared<TextTest>(table, *settings.text));
    if (settings.condition) tests_.push_back(settings.condition);
}

bool RowFilter::passes(int row, RowFields fields) const {
    const bool all = std::all_of(tests_.begin(), tests_.end(),
                                 [&](const auto& test) { return test->holds(row, fields); });
    // Inverts the joined verdict, not each test: a row failing one of two is kept. Without tests
    // `all` is true, so inverting keeps nothing.
    return all != invert_;
}

bool RowFilter::passes(int row) const {
    // Each call refills the one member buffer, hence one thread per filter.
    table_.rowFields(row, fields_);
    return passes(row, fields_);
}

} // namespace quillet
