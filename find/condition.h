#pragma once

// Conditions on the values of a row's columns, such as `Reading > 80 and Sensor in (3, 4)`: the
// one language the window's filter and quillet-dump's --where both take. A text is parsed once
// into a Condition, which names its columns as the user wrote them; bound to a table, it becomes
// a RowTest that judges rows on their fields' values.

#include "find/row_filter.h"
#include "table/log_table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillet {

/// What is wrong with a condition, and where: the characters of its text (counted from 1) that
/// the message is about.
struct ConditionError {
    std::string message;
    int at = 1;     ///< the first character, 1 for the first of the text
    int length = 0; ///< characters; 0 where something is missing
    friend bool operator==(const ConditionError&, const ConditionError&) = default;
};

/// A column as a condition names it.
struct ColumnName {
    enum Kind : std::uint8_t {
        Name,    ///< a caption's name, without its "(n05)" marker: Reading
        Caption, ///< a whole caption, in double quotes: "Reading (n05)"
        Number,  ///< a column's number as --check lists it: #3
        Row,     ///< the row's own number: row
    };
    Kind kind = Name;
    std::string text; ///< the name or caption, UTF-8; the number's digits
    int at = 1;
    int length = 0;
};

/// A value as the condition writes it; what it means follows from the column it is compared
/// with (a number, a date, a text or hex bytes).
struct ValueText {
    std::string text; ///< UTF-8, without quotes
    bool quoted = false;
    int at = 1;
    int length = 0;
};

/// One node of a parsed condition.
struct Condition {
    enum Kind : std::uint8_t {
        And,
        Or,
        Not,
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Contains,
        Like,
        In,
        Between,
        IsEmpty,
        IsNotEmpty,
    };
    Kind kind = And;
    std::vector<Condition> operands; ///< And, Or (two or more), Not (one)
    ColumnName column;               ///< the others
    std::vector<ValueText> values;   ///< one; In: one or more; Between: two
};

/// A condition's text parsed, or why it cannot be.
using ParsedCondition = std::variant<Condition, ConditionError>;

/// Parses a condition's text (UTF-8). It knows no table: whether its columns exist and its values
/// fit them is for bindCondition.
[[nodiscard]] ParsedCondition parseCondition(std::string_view text);

/// A condition written out with its structure shown, such as
/// `(and (> Reading 80) (in #3 "a" 4))`: what a test compares a parse with.
[[nodiscard]] std::string describeCondition(const Condition& condition);

/// A caption's name: the caption without a trailing marker of an opening parenthesis, a letter,
/// two hex digits and a closing parenthesis, nor the spaces before it ("Reading" for
/// "Reading (n05)"; "" for "(n05)").
[[nodiscard]] std::string captionName(std::string_view caption);

/// A condition bound to the columns of a table, or why it cannot be.
using BoundCondition = std::variant<std::shared_ptr<const RowTest>, ConditionError>;

/// Binds `condition` to the columns `table` has now, with `=`, `in`, `contains` and `like` on
/// texts matching letters of either case unless `matchCase`. The test it makes judges rows of
/// the table on their fields (also of a table that gained rows and columns since) and keeps
/// nothing from row to row, so one test serves any number of threads.
[[nodiscard]] BoundCondition bindCondition(const LogTable& table, const Condition& condition,
                                           bool matchCase);

/// parseCondition and bindCondition together.
[[nodiscard]] BoundCondition conditionTest(const LogTable& table, std::string_view text,
                                           bool matchCase);

} // namespace quillet
