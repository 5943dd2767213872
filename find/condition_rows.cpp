// A parsed condition bound to a table's columns, and the tests it makes of rows.

#include "fields/field_value.h"
#include "find/condition.h"
#include "logdef/integer_text.h"
#include "text/case_fold.h"
#include "text/shown_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <compare>
#include <cstdint>
#include <optional>

namespace quillet {

namespace {

/// A binding that failed: the error travels up to bindCondition.
struct BindFailure {
    ConditionError error;
};

[[noreturn]] void fail(std::string message, int at, int length) {
    throw BindFailure{ConditionError{std::move(message), at, length}};
}

std::string quoted(std::string_view text) {
    return '"' + std::string(text) + '"';
}

/// `text` with each run of spaces as one space and none at its ends: a name of several words
/// matches however many spaces the caption or the condition puts between them.
std::string singleSpaced(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

/// The column a condition reaches, 0 standing for the row's own number.
struct BoundColumn {
    int index = 0;
    Rendering rendering = Rendering::ByLength;
    std::string name; ///< as messages name it
};

/// The name a message gives column `column` (1 or more) of `table`: its caption's name, or the
/// whole caption where that has none.
std::string messageName(const LogTable& table, int column) {
    const std::string caption = shownText(table.columnCaption(column));
    std::string name = captionName(caption);
    return name.empty() ? caption : name;
}

/// The columns a message lists: the first three as a condition names them, "…" for the rest.
std::string columnList(const LogTable& table) {
    constexpr int kListed = 3;
    std::string list;
    for (int column = 1; column < table.columnCount(); ++column) {
        if (!list.empty()) list += ", ";
        if (column > kListed) {
            list += "\u2026";
            break;
        }
        const std::string name = captionName(shownText(table.columnCaption(column)));
        if (name.empty()) list += '#';
        list += name.empty() ? std::to_string(column) : name;
    }
    return list.empty() ? "the table has none yet" : "columns: " + list;
}

BoundColumn boundColumn(const LogTable& table, const ColumnName& name) {
    if (name.kind == ColumnName::Row) return {0, Rendering::ByLength, "row"};
    std::vector<int> matching;
    if (name.kind == ColumnName::Number) {
        const int number = name.text.size() <= 9 ? std::stoi(name.text) : 0;
        if (number < 1 || number >= table.columnCount())
            fail("there is no column #" + name.text +
                     (table.columnCount() > 1 ? std::string(": the columns are #1 to #")
                                                    .append(std::to_string(table.columnCount() - 1))
                                              : std::string(": the table has no columns yet")),
                 name.at, name.length);
        matching.push_back(number);
    } else {
        const std::string wanted =
            name.kind == ColumnName::Name ? foldCase(singleSpaced(name.text)) : name.text;
        for (int column = 1; column < table.columnCount(); ++column) {
            const std::string caption = shownText(table.columnCaption(column));
            if (name.kind == ColumnName::Caption
                    ? caption == wanted
                    : foldCase(singleSpaced(captionName(caption))) == wanted)
                matching.push_back(column);
        }
        if (matching.empty())
            fail(std::string(name.kind == ColumnName::Name ? "no column is named "
                                                           : "no column has the caption ") +
                     quoted(name.text) + " (" + columnList(table) + ")",
                 name.at, name.length);
        if (matching.size() > 1) {
            // The first column's caption, or where captions are alike, the numbers.
            std::string message = quoted(name.text);
            message += " names ";
            message += std::to_string(matching.size());
            message += " columns: write ";
            message += name.kind == ColumnName::Name
                           ? quoted(shownText(table.columnCaption(matching[0])))
                           : std::string("#").append(std::to_string(matching[0]));
            message += " or #";
            message += std::to_string(name.kind == ColumnName::Name ? matching[0] : matching[1]);
            fail(std::move(message), name.at, name.length);
        }
    }
    const int column = matching.front();
    return {column, table.columnRendering(column), messageName(table, column)};
}

/// A value of a condition, as the column it is compared with takes it.
struct Operand {
    enum Kind : std::uint8_t { Number, Bytes, DateTime, Day, Text } kind = Number;
    std::int64_t number = 0;
    CalendarValue calendar;
    std::string bytes;  ///< Bytes: the bytes; Text: the text, UTF-8
    std::string folded; ///< Text: the text folded, for `=` without Match case
};

std::optional<std::string> hexBytes(std::string_view text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        if (at + 1 >= text.size() || digit(text[at]) < 0 || digit(text[at + 1]) < 0)
            return std::nullopt;
        bytes += static_cast<char>(digit(text[at]) * 16 + digit(text[at + 1]));
        at += 2;
    }
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

/// The date, or date and time, a value writes as `2024-03-01` or `2024-03-01 12:00[:00]`.
std::optional<CalendarValue> calendarValue(std::string_view text, bool& withTime) {
    std::array<unsigned, 6> parts{};
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < text.size() && count < parts.size()) {
        std::size_t end = at;
        unsigned number = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            number = number * 10 + static_cast<unsigned>(text[end] - '0');
            if (number > 65535) return std::nullopt;
            ++end;
        }
        if (end == at) return std::nullopt;
        parts[count++] = number;
        if (end == text.size()) {
            at = end;
            break;
        }
        const char expected = count < 3 ? '-' : count == 3 ? ' ' : ':';
        if (text[end] != expected) return std::nullopt;
        at = end + 1;
    }
    if (at != text.size() || (count != 3 && count != 5 && count != 6)) return std::nullopt;
    withTime = count > 3;
    const auto part = [&](std::size_t i) { return static_cast<std::uint16_t>(parts[i]); };
    return CalendarValue{part(0), part(1), part(2), part(3), part(4), part(5)};
}

bool looksNumeric(std::string_view text) {
    return !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '-' ||
                             text[0] == '+' || text[0] == '$');
}

/// What `value` means against `column`, or the error that it cannot be compared with it.
Operand operand(const BoundColumn& column, const ValueText& value, bool matchCase) {
    Operand operand;
    const auto cannot = [&](std::string_view holds) {
        fail(quoted(column.name) + " holds " + std::string(holds) +
                 ", so it cannot be compared with " + quoted(value.text),
             value.at, value.length);
    };
    if (column.index == 0 || column.rendering == Rendering::ByLength) {
        if (!value.quoted) {
            if (const std::optional<std::int32_t> number = parseInteger(value.text)) {
                operand.number = *number;
                return operand;
            }
            bool withTime = false;
            if (looksNumeric(value.text) && !calendarValue(value.text, withTime))
                fail(quoted(value.text) + " is not a number", value.at, value.length);
        } else if (column.index != 0) {
            if (std::optional<std::string> bytes = hexBytes(value.text)) {
                operand.kind = Operand::Bytes;
                operand.bytes = std::move(*bytes);
                return operand;
            }
        }
        cannot("numbers");
    }
    switch (column.rendering) {
    case Rendering::Text:
        operand.kind = Operand::Text;
        operand.bytes = value.text;
        if (!matchCase) operand.folded = foldCase(value.text);
        return operand;
    case Rendering::DateTime:
    case Rendering::DateChars: {
        const bool dates = column.rendering == Rendering::DateChars;
        bool withTime = false;
        const std::optional<CalendarValue> calendar =
            value.quoted ? std::nullopt : calendarValue(value.text, withTime);
        if (calendar && !(dates && withTime)) {
            operand.kind = withTime || dates ? Operand::DateTime : Operand::Day;
            operand.calendar = *calendar;
            return operand;
        }
        if (!value.quoted && !calendar && !parseInteger(value.text) && value.text[0] >= '0' &&
            value.text[0] <= '9')
            fail(quoted(value.text) + " is not a date", value.at, value.length);
        cannot(dates ? "dates" : "dates and times");
    }
    case Rendering::ByLength:
        break;
    }
    return operand;
}

/// A field's value or the row's number, ready to compare.
struct Value {
    FieldValue field;
    std::int64_t number = 0; ///< the row's own number, or field.number
    bool isNumber = false;
};

/// How `value` orders against `operand`, or nothing where they are of kinds that never compare
/// (hex bytes against a number, a date whose characters are no digits). Texts order by their
/// code points, which UTF-8 bytes order as well.
std::optional<std::weak_ordering> order(const Value& value, const Operand& operand,
                                        std::string_view shown, bool equality, bool matchCase) {
    switch (operand.kind) {
    case Operand::Number:
        if (!value.isNumber) return std::nullopt;
        return value.number <=> operand.number;
    case Operand::Bytes: {
        if (value.field.kind != ValueKind::Bytes) return std::nullopt;
        const std::span<const std::uint8_t> bytes = value.field.bytes;
        return std::lexicographical_compare_three_way(
            bytes.begin(), bytes.end(), operand.bytes.begin(), operand.bytes.end(),
            [](std::uint8_t a, char b) { return a <=> static_cast<std::uint8_t>(b); });
    }
    case Operand::DateTime:
        if (value.field.kind != ValueKind::DateTime && value.field.kind != ValueKind::Date)
            return std::nullopt;
        return value.field.calendar <=> operand.calendar;
    case Operand::Day: {
        // A date alone stands for its whole day: only the field's date is compared.
        CalendarValue day = value.field.calendar;
        day.hour = day.minute = day.second = 0;
        return day <=> operand.calendar;
    }
    case Operand::Text:
        if (equality && !matchCase) return foldCase(shown) <=> operand.folded;
        return shown <=> std::string_view(operand.bytes);
    }
    return std::nullopt;
}

/// A test on one column of a row.
class ColumnTest : public RowTest {
public:
    explicit ColumnTest(BoundColumn column) : column_(std::move(column)) {}

protected:
    /// The column's field in `fields`, empty where the row has none.
    [[nodiscard]] std::span<const std::uint8_t> field(RowFields fields) const {
        const auto index = static_cast<std::size_t>(column_.index);
        return index < fields.size() ? fields[index] : std::span<const std::uint8_t>();
    }

    /// Room for the text a cell shows: as rendered, and as shown where that differs.
    struct ShownBuffer {
        std::array<char, kMaxFieldTextLength> rendered;
        std::array<char, kMaxFieldTextLength * kMaxShownBytesPerByte> shown;
    };

    /// The text the row shows in the column, in `buffer` or in the field itself; empty where
    /// it has no field.
    [[nodiscard]] std::string_view shownText(int row, RowFields fields, ShownBuffer& buffer) const {
        if (column_.index == 0) {
            const auto end = std::to_chars(buffer.rendered.data(),
                                           buffer.rendered.data() + buffer.rendered.size(), row + 1)
                                 .ptr;
            return {buffer.rendered.data(), static_cast<std::size_t>(end - buffer.rendered.data())};
        }
        const std::span<const std::uint8_t> bytes = field(fields);
        if (bytes.empty()) return {};
        std::string_view text;
        if (column_.rendering == Rendering::Text) {
            // A text shows its own bytes, up to the first zero: no copy needed.
            const std::span<const std::uint8_t> own = fieldValue(Rendering::Text, bytes).bytes;
            text = {reinterpret_cast<const char*>(own.data()), own.size()};
        } else {
            text = {buffer.rendered.data(),
                    formatField(column_.rendering, bytes, buffer.rendered.data())};
        }
        if (isAscii(text)) return text;
        return {buffer.shown.data(), quillet::shownText(text, buffer.shown.data())};
    }

    BoundColumn column_;
};

/// `=` to `>=`, `in` and `between`: the field's value against the condition's values.
class ValueTest final : public ColumnTest {
public:
    ValueTest(BoundColumn column, Condition::Kind kind, std::vector<Operand> operands,
              bool matchCase)
        : ColumnTest(std::move(column)), kind_(kind), operands_(std::move(operands)),
          matchCase_(matchCase) {}

    [[nodiscard]] bool holds(int row, RowFields fields) const override {
        Value value;
        std::string text;
        if (column_.index == 0) {
            value.number = row + 1;
            value.isNumber = true;
        } else {
            const std::span<const std::uint8_t> bytes = field(fields);
            if (bytes.empty()) return false; // a row without the field has no value
            value.field = fieldValue(column_.rendering, bytes);
            // A date of other characters than digits, or a text that shows nothing, is no value.
            if (value.field.kind == ValueKind::None ||
                (value.field.kind == ValueKind::Text && value.field.bytes.empty()))
                return false;
            value.isNumber = value.field.kind == ValueKind::Number;
            value.number = value.field.number;
            if (value.field.kind == ValueKind::Text) {
                const auto* chars = reinterpret_cast<const char*>(value.field.bytes.data());
                text = quillet::shownText(std::string_view(chars, value.field.bytes.size()));
            }
        }
        const auto compare = [&](const Operand& operand, bool equality) {
            return order(value, operand, text, equality, matchCase_);
        };
        switch (kind_) {
        case Condition::In:
            return std::any_of(operands_.begin(), operands_.end(), [&](const Operand& operand) {
                const auto ordering = compare(operand, true);
                return ordering && *ordering == 0;
            });
        case Condition::Between: {
            const auto low = compare(operands_[0], false);
            const auto high = compare(operands_[1], false);
            return low && high && *low >= 0 && *high <= 0;
        }
        default:
            break;
        }
        const bool equality = kind_ == Condition::Equal || kind_ == Condition::NotEqual;
        const auto ordering = compare(operands_[0], equality);
        if (!ordering) return false;
        switch (kind_) {
        case Condition::Equal:
            return *ordering == 0;
        case Condition::NotEqual:
            return *ordering != 0;
        case Condition::Less:
            return *ordering < 0;
        case Condition::LessOrEqual:
            return *ordering <= 0;
        case Condition::Greater:
            return *ordering > 0;
        case Condition::GreaterOrEqual:
            return *ordering >= 0;
        default:
            return false;
        }
    }

private:
    Condition::Kind kind_;
    std::vector<Operand> operands_;
    bool matchCase_;
};

/// `contains`: the text the cell shows holds the value's, as the text filter finds it.
class ContainsTest final : public ColumnTest {
public:
    ContainsTest(BoundColumn column, std::string_view text, bool matchCase)
        : ColumnTest(std::move(column)), text_(text, matchCase) {}

    [[nodiscard]] bool holds(int row, RowFields fields) const override {
        if (column_.index != 0 && field(fields).empty()) return false;
        ShownBuffer buffer;
        return text_.foundIn(shownText(row, fields, buffer));
    }

private:
    TextMatcher text_;
};

/// The bytes of the UTF-8 character that starts `text[at]`.
std::size_t characterBytes(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t bytes = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(bytes, text.size() - at);
}

/// Whether `text` is all of `pattern`, where `*` stands for any run of characters and `?` for
/// one character.
bool likePattern(std::string_view text, std::string_view pattern) {
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos; // the last `*` seen, to go back to
    std::size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starText = t;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            t += characterBytes(text, t);
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            starText += characterBytes(text, starText);
            t = starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

/// `like`: the text the cell shows is all of the pattern.
class LikeTest final : public ColumnTest {
public:
    LikeTest(BoundColumn column, std::string_view pattern, bool matchCase)
        : ColumnTest(std::move(column)),
          pattern_(matchCase ? std::string(pattern) : foldCase(pattern)), matchCase_(matchCase) {}

    [[nodiscard]] bool holds(int row, RowFields fields) const override {
        if (column_.index != 0 && field(fields).empty()) return false;
        ShownBuffer buffer;
        const std::string_view text = shownText(row, fields, buffer);
        if (text.empty()) return false;
        return matchCase_ ? likePattern(text, pattern_) : likePattern(foldCase(text), pattern_);
    }

private:
    std::string pattern_;
    bool matchCase_;
};

/// `is empty`: the cell shows nothing, for want of a field or of the field's text.
class EmptyTest final : public ColumnTest {
public:
    explicit EmptyTest(BoundColumn column) : ColumnTest(std::move(column)) {}

    [[nodiscard]] bool holds(int, RowFields fields) const override {
        if (column_.index == 0) return false;
        const std::span<const std::uint8_t> bytes = field(fields);
        return bytes.empty() || (column_.rendering == Rendering::Text && bytes[0] == 0);
    }
};

/// `and`, `or`, `not`.
class JoinedTest final : public RowTest {
public:
    JoinedTest(Condition::Kind kind, std::vector<std::unique_ptr<const RowTest>> operands)
        : kind_(kind), operands_(std::move(operands)) {}

    [[nodiscard]] bool holds(int row, RowFields fields) const override {
        const auto holds = [&](const auto& operand) { return operand->holds(row, fields); };
        switch (kind_) {
        case Condition::And:
            return std::all_of(operands_.begin(), operands_.end(), holds);
        case Condition::Or:
            return std::any_of(operands_.begin(), operands_.end(), holds);
        default:
            return !holds(operands_.front());
        }
    }

private:
    Condition::Kind kind_;
    std::vector<std::unique_ptr<const RowTest>> operands_;
};

std::unique_ptr<const RowTest> bound(const LogTable& table, const Condition& condition,
                                     bool matchCase) {
    switch (condition.kind) {
    case Condition::And:
    case Condition::Or:
    case Condition::Not: {
        std::vector<std::unique_ptr<const RowTest>> operands;
        for (const Condition& operand : condition.operands)
            operands.push_back(bound(table, operand, matchCase));
        return std::make_unique<JoinedTest>(condition.kind, std::move(operands));
    }
    case Condition::IsEmpty:
    case Condition::IsNotEmpty: {
        auto empty = std::make_unique<EmptyTest>(boundColumn(table, condition.column));
        if (condition.kind == Condition::IsEmpty) return empty;
        std::vector<std::unique_ptr<const RowTest>> operand;
        operand.push_back(std::move(empty));
        return std::make_unique<JoinedTest>(Condition::Not, std::move(operand));
    }
    case Condition::Contains: {
        const ValueText& text = condition.values.front();
        if (text.text.empty())
            fail("there is nothing to look for after \"contains\" at character " +
                     std::to_string(text.at),
                 text.at, text.length);
        return std::make_unique<ContainsTest>(boundColumn(table, condition.column), text.text,
                                              matchCase);
    }
    case Condition::Like:
        return std::make_unique<LikeTest>(boundColumn(table, condition.column),
                                          condition.values.front().text, matchCase);
    default: {
        BoundColumn column = boundColumn(table, condition.column);
        std::vector<Operand> operands;
        for (const ValueText& value : condition.values)
            operands.push_back(operand(column, value, matchCase));
        return std::make_unique<ValueTest>(std::move(column), condition.kind, std::move(operands),
                                           matchCase);
    }
    }
}

} // namespace

BoundCondition bindCondition(const LogTable& table, const Condition& condition, bool matchCase) {
    try {
        return std::shared_ptr<const RowTest>(bound(table, condition, matchCase));
    } catch (const BindFailure& failure) {
        return failure.error;
    }
}

BoundCondition conditionTest(const LogTable& table, std::string_view text, bool matchCase) {
    ParsedCondition parsed = parseCondition(text);
    if (const auto* error = std::get_if<ConditionError>(&parsed)) return *error;
    return bindCondition(table, std::get<Condition>(parsed), matchCase);
}

} // namespace quillet
