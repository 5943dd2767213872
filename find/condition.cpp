/*
 * Turns the text of a condition into a tree of Condition nodes, or into an error that says which
 * characters are at fault. The text is first cut into tokens, and a recursive-descent Parser then
 * walks them with one token of lookahead: "or" binds loosest, then "and", then "not", then a
 * parenthesis or a single comparison. The first error is thrown as a ParseFailure from whatever
 * depth found it, and parseCondition returns it as a value. Tokens keep byte offsets, while errors
 * and the positions stored in the tree count characters from 1. The rest writes a tree back as a
 * parenthesized prefix text and strips the tag suffix from a caption.
 */
#include "find/condition.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace quillet {

namespace {

/// The characters of `text` before byte `byte`: what a message counts, whatever the bytes.
int characterAt(std::string_view text, std::size_t byte) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
    // counts once. A `byte` beyond the text stops at its end.
    int characters = 0;
    for (std::size_t at = 0; at < byte && at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ++characters;
    return characters;
}

[[nodiscard]] bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// Characters that end a bare word: they stand for themselves wherever they are.
[[nodiscard]] bool isSymbol(char c) {
    return c == '(' || c == ')' || c == ',' || c == '=' || c == '!' || c == '<' || c == '>' ||
           c == '"';
}

[[nodiscard]] char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Only `text` is lowered, so `keyword` must already be lower-case: "AND" matches "and", but
// nothing matches "And" given as the keyword.
[[nodiscard]] bool sameWord(std::string_view text, std::string_view keyword) {
    return text.size() == keyword.size() &&
           std::equal(text.begin(), text.end(), keyword.begin(),
                      [](char a, char b) { return lowerAscii(a) == b; });
}

/// The words with a meaning of their own; a column named like one is quoted or numbered.
constexpr std::array<std::string_view, 10> kKeywords{"and", "or",      "not", "contains", "like",
                                                     "in",  "between", "is",  "empty",    "row"};

// A keyword can neither start an unquoted column name nor continue one, which is how a name of
// several words finds its end.
[[nodiscard]] bool isKeyword(std::string_view word) {
    return std::any_of(kKeywords.begin(), kKeywords.end(),
                       [word](std::string_view keyword) { return sameWord(word, keyword); });
}

// An empty text is not a number; numbersJoinedBy relies on this to refuse empty parts.
[[nodiscard]] bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Whether `text` has the form of numbers joined by `separator`, `least` to `most` of them.
[[nodiscard]] bool numbersJoinedBy(std::string_view text, char separator, int least, int most) {
    int parts = 0;
    for (std::size_t at = 0;; ++at) {
        // Without another separator, find gives npos and min turns that into the end of the text,
        // so the last part is checked like the others.
        const std::size_t end = std::min(text.find(separator, at), text.size());
        if (!allDigits(text.substr(at, end - at))) return false;
        ++parts;
        if (end == text.size()) break;
        // The loop's ++at then steps over the separator. For "1-2-" that leaves at equal to the
        // size, the part is empty and the text is refused.
        at = end;
    }
    return parts >= least && parts <= most;
}

// One piece of the condition. `begin` and `end` are byte offsets into the source, with the quotes
// included for a quoted text, so the source can be shown as it was typed even where `text` differs
// from it.
struct Token {
    enum Kind : std::uint8_t { Word, Quoted, Symbol, End, Unclosed };
    Kind kind = End;
    std::string text; ///< a quoted text without its quotes, with "" as one quote
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// Cuts a condition into words, quoted texts and symbols.
std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> found;
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        // Only trailing space was left, so no token is made for it.
        if (at == text.size()) break;
        Token token;
        token.begin = at;
        if (text[at] == '"') {
            token.kind = Token::Quoted;
            ++at;
            for (;;) {
                if (at == text.size()) {
                    token.kind = Token::Unclosed;
                    break;
                }
                if (text[at] == '"') {
                    // A doubled quote inside a quoted text is one quote character and does not
                    // close it: "a""b" gives a"b.
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        token.text += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                token.text += text[at++];
            }
        } else if (isSymbol(text[at])) {
            token.kind = Token::Symbol;
            // Only '!', '<' and '>' join with a following '='. So "<=" is one symbol, while "=="
            // becomes two "=" symbols and the second is then refused as a value.
            const bool two = at + 1 < text.size() && text[at + 1] == '=' &&
                             (text[at] == '!' || text[at] == '<' || text[at] == '>');
            token.text.push_back(text[at]);
            if (two) token.text.push_back('=');
            at += token.text.size();
        } else {
            token.kind = Token::Word;
            // Characters such as '#', '-', ':' and '.' are not symbols, so "#3", "2024-01-05" and
            // "10:30" are each one word.
            while (at < text.size() && !isSpace(text[at]) && !isSymbol(text[at]))
                ++at;
            token.text = text.substr(token.begin, at - token.begin);
        }
        token.end = at;
        found.push_back(std::move(token));
        // An unclosed quote has swallowed the rest of the text, so this token is the last one and
        // no End follows it. Parser::parse must refuse it before walking the tokens.
        if (found.back().kind == Token::Unclosed) return found;
    }
    // The End token stands, zero characters long, just past the text, which gives an error about
    // something missing at the end a place to point to. It also means the list is never empty.
    Token end;
    end.begin = end.end = text.size();
    found.push_back(end);
    return found;
}

/// A failed parse: the error travels up to parseCondition.
struct ParseFailure {
    ConditionError error;
};

// Walks the tokens once, without going back. The token list does not change after construction, so
// the references and pointers to tokens held across calls of take() stay valid.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text), tokens_(tokens(text)) {}

    Condition parse() {
        if (tokens_.front().kind == Token::End) fail("the condition is empty", peek(), false);
        // Checked before any parsing: a list with an unclosed quote has no End token, and the
        // missing quote is reported ahead of any other error in the text.
        if (const auto unclosed =
                std::find_if(tokens_.begin(), tokens_.end(),
                             [](const Token& token) { return token.kind == Token::Unclosed; });
            unclosed != tokens_.end())
            fail("a closing quote is missing for the text at character " +
                     std::to_string(characterAt(text_, unclosed->begin) + 1),
                 *unclosed, true);
        // anyOf stops at the first token it cannot use, so anything but End here is left over: in
        // "a = 1 b = 2" that is the "b".
        Condition condition = anyOf();
        const Token& next = peek();
        if (next.kind != Token::End) {
            if (isSymbolToken(next, ")"))
                fail("\")\" has no \"(\" at character " + where(next), next, true);
            fail("\"and\" or \"or\" is missing before \"" + next.text + "\" at character " +
                     where(next),
                 next, true);
        }
        return condition;
    }

private:
    [[nodiscard]] const Token& peek() const { return tokens_[next_]; }
    // The last token is returned without moving past it, so peek() always has a token to give.
    const Token& take() { return tokens_[next_ == tokens_.size() - 1 ? next_ : next_++]; }

    [[nodiscard]] bool isKeywordToken(const Token& token, std::string_view keyword) const {
        return token.kind == Token::Word && sameWord(token.text, keyword);
    }
    [[nodiscard]] static bool isSymbolToken(const Token& token, std::string_view symbol) {
        return token.kind == Token::Symbol && token.text == symbol;
    }

    /// The character (from 1) where `token` starts, as a message writes it.
    [[nodiscard]] std::string where(const Token& token) const {
        return std::to_string(characterAt(text_, token.begin) + 1);
    }

    // Always throws, so callers need no return after it. Without `selectToken` the error has
    // length 0 and marks only a place, for something that is missing; with it, the whole token is
    // marked.
    [[noreturn]] void fail(std::string message, const Token& token, bool selectToken) const {
        ConditionError error;
        error.message = std::move(message);
        error.at = characterAt(text_, token.begin) + 1;
        error.length =
            selectToken ? characterAt(text_, token.end) - characterAt(text_, token.begin) : 0;
        throw ParseFailure{std::move(error)};
    }

    /// `something` is missing after the token just taken, where the next one starts.
    [[noreturn]] void missingAfter(std::string_view something, const Token& after) const {
        // The message quotes the source from the first token to the last, while the error's
        // position is that of the token now at peek(). For "a =" it names "=" and points to
        // character 4, just past the end.
        missingAfter(something, after, after);
    }
    /// The same after the tokens `first` to `last`.
    [[noreturn]] void missingAfter(std::string_view something, const Token& first,
                                   const Token& last) const {
        fail(std::string(something) + " is missing after \"" +
                 std::string(text_.substr(first.begin, last.end - first.begin)) +
                 "\" at character " + where(peek()),
             peek(), false);
    }

    // Cut from the source rather than taken from `token.text`, so a quoted text keeps its quotes.
    [[nodiscard]] std::string shownToken(const Token& token) const {
        return std::string(text_.substr(token.begin, token.end - token.begin));
    }

    // Parses what follows `first` in a chain of one keyword, reading each further operand with
    // `part`. A lone operand is returned as it is, without a node around it, and a chain becomes
    // one flat node: "a = 1 or b = 2 and c = 3" gives (or (= a 1) (and (= b 2) (= c 3))).
    Condition joined(Condition::Kind kind, Condition first, Condition (Parser::*part)(),
                     std::string_view keyword) {
        if (!isKeywordToken(peek(), keyword)) return first;
        Condition all;
        all.kind = kind;
        all.operands.push_back(std::move(first));
        while (isKeywordToken(peek(), keyword)) {
            take();
            all.operands.push_back((this->*part)());
        }
        return all;
    }

    Condition anyOf() { return joined(Condition::Or, allOf(), &Parser::allOf, "or"); }
    Condition allOf() { return joined(Condition::And, negated(), &Parser::negated, "and"); }

    Condition negated() {
        if (!isKeywordToken(peek(), "not")) return primary();
        take();
        Condition negation;
        negation.kind = Condition::Not;
        // Recursing here rather than into primary() allows "not not a = 1", and binds "not"
        // tighter than "and".
        negation.operands.push_back(negated());
        return negation;
    }

    Condition primary() {
        if (isSymbolToken(peek(), "(")) {
            const Token& open = take();
            Condition inner = anyOf();
            if (!isSymbolToken(peek(), ")"))
                fail("\")\" is missing for the \"(\" at character " + where(open), peek(), false);
            take();
            return inner;
        }
        return comparison();
    }

    // Reads a column given as a quoted caption, as '#' and digits, as "row" or as a bare name. It
    // either takes at least one token or throws, and so tokens_[next_ - 1] is the column's last
    // token afterwards, here and in comparison().
    ColumnName columnName() {
        const Token& first = peek();
        ColumnName column;
        column.at = characterAt(text_, first.begin) + 1;
        if (first.kind == Token::Quoted) {
            take();
            column.kind = ColumnName::Caption;
            // A '#' with anything but digits after it fails this test and is read as a name.
            column.text = first.text;
        } else if (first.kind == Token::Word && first.text.size() > 1 && first.text[0] == '#' &&
                   allDigits(std::string_view(first.text).substr(1))) {
            take();
            column.kind = ColumnName::Number;
            column.text = first.text.substr(1);
        } else if (isKeywordToken(first, "row")) {
            take();
            column.kind = ColumnName::Row;
            column.text = "row";
        } else if (first.kind == Token::Word && !isKeyword(first.text)) {
            // A name of several words runs up to the operator; the spaces between them count
            // as one, as a caption's reader sees them.
            column.kind = ColumnName::Name;
            column.text = take().text;
            while (peek().kind == Token::Word && !isKeyword(peek().text))
                column.text += ' ' + take().text;
        } else if (first.kind == Token::End) {
            fail("a column is missing at character " + where(first), first, false);
        } else {
            fail("a column is missing before \"" + shownToken(first) + "\" at character " +
                     where(first),
                 first, true);
        }
        const Token& last = tokens_[next_ - 1];
        // Measured in the source from first to last token, so several spaces inside a name count
        // in full though the name's text holds one.
        column.length = characterAt(text_, last.end) - characterAt(text_, first.begin);
        return column;
    }

    /// A value after `after`: a quoted text, or a word, or a date and a time.
    ValueText value(const Token& after) {
        const Token& first = peek();
        // Only "and", "or" and "not" are refused as bare values, since they would more likely
        // start the next part; other keywords pass, and a quoted "and" is a value too.
        if (first.kind != Token::Quoted &&
            (first.kind != Token::Word || isKeywordToken(first, "and") ||
             isKeywordToken(first, "or") || isKeywordToken(first, "not")))
            missingAfter("a value", after);
        take();
        ValueText value{first.text, first.kind == Token::Quoted,
                        characterAt(text_, first.begin) + 1, 0};
        std::size_t end = first.end;
        // An unquoted date such as 2024-01-05 followed by a time such as 10:30 or 10:30:15 is two
        // words but one value, "2024-01-05 10:30". Only the form is checked here, not the ranges.
        if (!value.quoted && numbersJoinedBy(value.text, '-', 3, 3) && peek().kind == Token::Word &&
            numbersJoinedBy(peek().text, ':', 2, 3)) {
            value.text += ' ' + peek().text;
            end = take().end;
        }
        value.length = characterAt(text_, end) - characterAt(text_, first.begin);
        return value;
    }

    // Reads a column, an operator and its values. A "not" before the operator does not change the
    // kind but wraps the finished comparison: "a not in (1, 2)" gives (not (in a 1 2)).
    Condition comparison() {
        Condition condition;
        const Token& columnStart = peek();
        condition.column = columnName();
        const Token& columnEnd = tokens_[next_ - 1];
        bool negate = false;
        if (isKeywordToken(peek(), "not")) {
            const Token& word = take();
            negate = true;
            if (!isKeywordToken(peek(), "in") && !isKeywordToken(peek(), "like") &&
                !isKeywordToken(peek(), "contains") && !isKeywordToken(peek(), "between"))
                missingAfter("\"in\", \"like\", \"contains\" or \"between\"", word);
        }
        const Token& op = peek();
        static constexpr std::array<std::pair<std::string_view, Condition::Kind>, 6> kOperators{{
            {"=", Condition::Equal},
            {"!=", Condition::NotEqual},
            {"<", Condition::Less},
            {"<=", Condition::LessOrEqual},
            {">", Condition::Greater},
            {">=", Condition::GreaterOrEqual},
        }};
        const auto symbol =
            std::find_if(kOperators.begin(), kOperators.end(),
                         [&](const auto& entry) { return isSymbolToken(op, entry.first); });
        if (symbol != kOperators.end() && !negate) {
            take();
            condition.kind = symbol->second;
            condition.values.push_back(value(op));
        } else if (isKeywordToken(op, "contains") || isKeywordToken(op, "like")) {
            take();
            condition.kind = isKeywordToken(op, "like") ? Condition::Like : Condition::Contains;
            condition.values.push_back(value(op));
        } else if (isKeywordToken(op, "in")) {
            take();
            condition.kind = Condition::In;
            if (!isSymbolToken(peek(), "(")) missingAfter("\"(\"", op);
            const Token* last = &take();
            // Each round needs a value first, so "in ()" and a comma before the closing
            // parenthesis are errors. `last` follows the token just taken, for the message to
            // quote.
            for (;;) {
                condition.values.push_back(value(*last));
                last = &tokens_[next_ - 1];
                if (isSymbolToken(peek(), ")")) break;
                if (!isSymbolToken(peek(), ",")) missingAfter("\",\" or \")\"", *last);
                last = &take();
            }
            take();
        } else if (isKeywordToken(op, "between")) {
            take();
            condition.kind = Condition::Between;
            condition.values.push_back(value(op));
            // This "and" is taken here, before joined() can see it: in "a between 1 and 5 and b =
            // 2" only the second "and" joins two conditions.
            if (!isKeywordToken(peek(), "and")) missingAfter("\"and\"", tokens_[next_ - 1]);
            const Token& word = take();
            condition.values.push_back(value(word));
        } else if (isKeywordToken(op, "is") && !negate) {
            take();
            const Token* last = &op;
            condition.kind = Condition::IsEmpty;
            // "is not empty" has a kind of its own instead of a Not node around IsEmpty.
            if (isKeywordToken(peek(), "not")) {
                last = &take();
                condition.kind = Condition::IsNotEmpty;
            }
            if (!isKeywordToken(peek(), "empty")) missingAfter("\"empty\"", *last);
            take();
        } else {
            missingAfter("an operator", columnStart, columnEnd);
        }
        if (!negate) return condition;
        Condition negation;
        negation.kind = Condition::Not;
        negation.operands.push_back(std::move(condition));
        return negation;
    }

    std::string_view text_;
    std::vector<Token> tokens_;
    // Index of the token peek() shows; it stays within tokens_.
    std::size_t next_ = 0;
};

// The reverse of how tokens() reads a quoted text: quotes inside are doubled, so a"b becomes
// "a""b".
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Appends the tree in prefix form, operator first: "not a = 1" gives (not (= a 1)).
void describe(const Condition& condition, std::string& out) {
    static constexpr std::array<std::string_view, 15> kNames{
        "and", "or",       "not",  "=",  "!=",      "<",        "<=",          ">",
        ">=",  "contains", "like", "in", "between", "is-empty", "is-not-empty"};
    out += '(';
    // Indexed by the kind's numeric value, so kNames must follow the order of Condition::Kind, and
    // a new kind needs its name at the same place.
    out += kNames[condition.kind];
    for (const Condition& operand : condition.operands) {
        out += ' ';
        describe(operand, out);
    }
    // Only a comparison has no operands, and so only it has a column and values to write.
    if (condition.operands.empty()) {
        out += ' ';
        switch (condition.column.kind) {
        case ColumnName::Name:
            out += condition.column.text;
            break;
        case ColumnName::Caption:
            out += quoted(condition.column.text);
            break;
        case ColumnName::Number:
            out += '#' + condition.column.text;
            break;
        case ColumnName::Row:
            out += "row";
            break;
        }
        for (const ValueText& value : condition.values)
            out += ' ' + (value.quoted ? quoted(value.text) : value.text);
    }
    out += ')';
}

} // namespace

ParsedCondition parseCondition(std::string_view text) {
    try {
        // The Parser keeps a view of `text` but lives only for this expression. Other exceptions,
        // such as a failed allocation, pass through to the caller.
        return Parser(text).parse();
    } catch (const ParseFailure& failure) {
        return failure.error;
    }
}

std::string describeCondition(const Condition& condition) {
    std::string out;
    describe(condition, out);
    return out;
}

// Removes a closing tag suffix, '(' with a letter, two hex digits and ')', and the spaces before
// it: "Speed (t0A)" gives "Speed". A caption without such a suffix comes back unchanged, trailing
// spaces included, and one that is only a suffix gives an empty name.
std::string captionName(std::string_view caption) {
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    const std::size_t n = caption.size();
    // The length test must come first, as n - 5 would wrap around for a shorter caption.
    if (n >= 5 && caption[n - 5] == '(' &&
        ((caption[n - 4] >= 'a' && caption[n - 4] <= 'z') ||
         (caption[n - 4] >= 'A' && caption[n - 4] <= 'Z')) &&
        isHex(caption[n - 3]) && isHex(caption[n - 2]) && caption[n - 1] == ')') {
        caption.remove_suffix(5);
        while (!caption.empty() && caption.back() == ' ')
            caption.remove_suffix(1);
    }
    return std::string(caption);
}

} // namespace quillet
