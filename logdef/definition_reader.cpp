#include "logdef/definition_reader.h"

#include "io/text_mode_file.h"
#include "logdef/integer_text.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace quillet {

namespace {

constexpr std::size_t kLineBufferSize = 256; // 255 bytes and the terminating zero
constexpr std::int32_t kVersionBytes = 2;

class LineReader {
public:
    explicit LineReader(TextModeFile& file) : file_(file) {}

    /// The next line without its line feed; nullopt when the file ended exactly before it.
    std::optional<std::string> next() {
        ++line_;
        const std::size_t count = file_.readLine(buffer_.data(), buffer_.size());
        // A failed read is no end of the file: the lines after it would silently go missing.
        if (file_.readFailed()) fail(DefinitionStatus::ReadError, "read error");
        if (count == 0) return std::nullopt;
        // The line-feed search stops at the first zero byte, as a C string search does.
        const std::size_t textLength = std::strlen(buffer_.data());
        const void* lineFeed = std::memchr(buffer_.data(), '\n', textLength);
        if (lineFeed != nullptr) {
            return std::string(buffer_.data(), static_cast<const char*>(lineFeed) - buffer_.data());
        }
        if (textLength < count) fail(DefinitionStatus::ZeroByte, "a zero byte in the line");
        // A full buffer means the line went on; anything less, that the file ended.
        fail(DefinitionStatus::NoLineFeed, count + 1 == buffer_.size()
                                               ? "line longer than 254 characters"
                                               : "no line feed at the end of the file");
    }

    /// The next line, which must be there: `what` names it.
    std::string required(const char* what) {
        auto text = next();
        if (!text) fail(DefinitionStatus::MissingLine, std::string("no line for the ") + what);
        return std::move(*text);
    }

    std::int32_t integer(const char* what) {
        std::string text = required(what);
        const auto value = parseInteger(text);
        if (!value)
            fail(DefinitionStatus::NotAnInteger,
                 std::string(what) + " is not a number: '" + text + "'");
        return *value;
    }

    [[noreturn]] void fail(DefinitionStatus status, std::string reason) const {
        throw DefinitionError(status, line_, std::move(reason));
    }

private:
    TextModeFile& file_;
    std::array<char, kLineBufferSize> buffer_{};
    int line_ = 0;
};

} // namespace

DefinitionError::DefinitionError(DefinitionStatus status, int line, std::string reason)
    : std::runtime_error(std::move(reason)), status_(status), line_(line) {}

LogDefinition readDefinition(TextModeFile& file) {
    LineReader lines(file);
    LogDefinition definition;
    definition.logFileName = lines.required("log file name");
    definition.headerLength = lines.integer("header length");
    // Both version bytes lie in the header; a shorter one cannot hold them.
    if (definition.headerLength < kVersionBytes)
        lines.fail(DefinitionStatus::HeaderTooShort,
                   "header length " + std::to_string(definition.headerLength) +
                       " leaves no room for the two version bytes");
    definition.versionByte1 = lines.integer("first version byte");
    definition.versionByte2 = lines.integer("second version byte");
    definition.recordMarker = lines.integer("record marker");
    while (!file.atEnd()) {
        auto caption = lines.next();
        if (!caption) break;
        definition.columnCaptions.push_back(std::move(*caption));
    }
    return definition;
}

} // namespace quillet
