/*
 * Predicts the result of reading a definition file from its bytes: either the whole definition, or
 * the status and line of the first error. The bytes are first reduced to text, which Lines then
 * hands out one line at a time while counting them. The log's name comes first, then four
 * integers, then captions until the text runs out. The first failure ends the work, and its line
 * is the one Lines counted last.
 */
#include "reference_definition.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace quillet::fuzz {

namespace {

// The line feed counts towards this, so the longest value a line can give is 254 characters.
constexpr std::size_t kMaxLineRead = 255;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view withoutLeadingZeros(std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

std::optional<std::int32_t> expectHex(std::string_view digits) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    const std::string_view significant = withoutLeadingZeros(digits);
    // Leading zeros are already gone, so this limits the value and not the digits written: eight
    // digits fill 32 bits. FFFFFFFF passes and becomes -1 in the cast below.
    if (significant.size() > 8) return std::nullopt;
    // For all-zero digits nothing is left to convert; from_chars then leaves the value untouched,
    // so this 0 is the result.
    std::uint32_t value = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), value, 16);
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> expectDecimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    // Just one sign is taken off; a second one fails the digit test below.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDecimalDigit)) return std::nullopt;
    const std::string_view significant = withoutLeadingZeros(text);
    // Ten digits always fit in 64 bits, so the conversion cannot overflow and the range test can
    // come after the sign: -2147483648 passes, 2147483648 does not.
    if (significant.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), value);
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

/// The definition's text after the text-mode rules: carriage returns gone, cut at Ctrl-Z.
std::string textModeContent(std::span<const std::uint8_t> file) {
    std::string text;
    for (const std::uint8_t byte : file) {
        if (byte == 0x1A) break;
        // Dropped wherever they stand, before lines are measured, so they take up none of a line's
        // 255 bytes.
        if (byte != '\r') text.push_back(static_cast<char>(byte));
    }
    return text;
}

class Lines {
public:
    explicit Lines(std::string text) : text_(std::move(text)) {}

    [[nodiscard]] bool exhausted() const { return position_ >= text_.size(); }
    [[nodiscard]] int number() const { return number_; }

    /// The next line's value; nullopt with `status` set when it is malformed or missing.
    std::optional<std::string> next(DefinitionStatus& status) {
        // Counted before the test for the end, so a missing line is reported under its own number:
        // after two lines, the missing one is 3.
        ++number_;
        if (exhausted()) {
            status = DefinitionStatus::MissingLine;
            return std::nullopt;
        }
        std::string_view read = std::string_view(text_).substr(position_, kMaxLineRead);
        if (const auto lineFeed = read.find('\n'); lineFeed != std::string_view::npos)
            read = read.substr(0, lineFeed + 1);
        position_ += read.size();
        // A zero byte hides the rest of the read, its line feed included, so the line fails as
        // ZeroByte. Without one, a missing line feed means the line was too long or the text ended
        // early.
        const auto zero = read.find('\0');
        const std::string_view visible = read.substr(0, zero);
        const auto lineFeed = visible.find('\n');
        if (lineFeed == std::string_view::npos) {
            status = zero != std::string_view::npos ? DefinitionStatus::ZeroByte
                                                    : DefinitionStatus::NoLineFeed;
            return std::nullopt;
        }
        return std::string(visible.substr(0, lineFeed));
    }

private:
    std::string text_;
    std::size_t position_ = 0;
    int number_ = 0;
};

} // namespace

std::optional<std::int32_t> expectInteger(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    // Tested ahead of the decimal road, which would stop at the x. A sign before a prefix is
    // refused, as -0x10 goes to expectDecimal.
    if (text.starts_with("0x") || text.starts_with("0X")) return expectHex(text.substr(2));
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X')
        return expectHex(text.substr(1));
    return expectDecimal(text);
}

ExpectedDefinition expectDefinition(std::span<const std::uint8_t> file) {
    Lines lines(textModeContent(file));
    ExpectedDefinition expected;
    auto fail = [&](DefinitionStatus status) {
        expected.status = status;
        expected.line = lines.number();
        return expected;
    };
    // Filled apart from the result and moved there only at the end, so a failure never returns
    // half a definition.
    LogDefinition definition;
    DefinitionStatus status{};
    const auto name = lines.next(status);
    if (!name) return fail(status);
    definition.logFileName = *name;
    std::int32_t* numbers[] = {&definition.headerLength, &definition.versionByte1,
                               &definition.versionByte2, &definition.recordMarker};
    for (std::int32_t* number : numbers) {
        const auto line = lines.next(status);
        if (!line) return fail(status);
        const auto value = expectInteger(*line);
        if (!value) return fail(DefinitionStatus::NotAnInteger);
        *number = *value;
        if (number == &definition.headerLength && *value < 2)
            return fail(DefinitionStatus::HeaderTooShort);
    }
    while (!lines.exhausted()) {
        auto caption = lines.next(status);
        if (!caption) return fail(status);
        definition.columnCaptions.push_back(std::move(*caption));
    }
    expected.definition = std::move(definition);
    return expected;
}

} // namespace quillet::fuzz
