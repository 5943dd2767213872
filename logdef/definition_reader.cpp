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

const char* statusText(DefinitionStatus status) {
    switch (status) {
    case DefinitionStatus::MissingLine:
        return "line missing";
    case DefinitionStatus::NoLineFeed:
        return "line too long or without line feed";
    case DefinitionStatus::ZeroByte:
        return "zero byte in line";
    case DefinitionStatus::NotAnInteger:
        return "not an integer";
    case DefinitionStatus::HeaderTooShort:
        return "header shorter than the version bytes";
    }
    return "malformed";
}

class LineReader {
public:
    explicit LineReader(TextModeFile& file) : file_(file) {}

    /// The next line without its line feed; nullopt when the file ended exactly before it.
    std::optional<std::string> next() {
        ++line_;
        const std::size_t count = file_.readLine(buffer_.data(), buffer_.size());
        if (count == 0) return std::nullopt;
        // The line-feed search stops at the first zero byte, as a C string search does.
        const std::size_t textLength = std::strlen(buffer_.data());
        const void* lineFeed = std::memchr(buffer_.data(), '\n', textLength);
        if (lineFeed == nullptr)
            fail(textLength < count ? DefinitionStatus::ZeroByte : DefinitionStatus::NoLineFeed);
        return std::string(buffer_.data(), static_cast<const char*>(lineFeed) - buffer_.data());
    }

    std::string required() {
        auto text = next();
        if (!text) fail(DefinitionStatus::MissingLine);
        return std::move(*text);
    }

    std::int32_t integer() {
        const auto value = parseInteger(required());
        if (!value) fail(DefinitionStatus::NotAnInteger);
        return *value;
    }

    [[noreturn]] void fail(DefinitionStatus status) const { throw DefinitionError(status, line_); }

private:
    TextModeFile& file_;
    std::array<char, kLineBufferSize> buffer_{};
    int line_ = 0;
};

} // namespace

DefinitionError::DefinitionError(DefinitionStatus status, int line)
    : std::runtime_error(std::string("definition line ") + std::to_string(line) + ": " +
                         statusText(status)),
      status_(status), line_(line) {}

LogDefinition readDefinition(TextModeFile& file) {
    LineReader lines(file);
    LogDefinition definition;
    definition.logFileName = lines.required();
    definition.headerLength = lines.integer();
    // Both version bytes lie in the header; a shorter one cannot hold them.
    if (definition.headerLength < kVersionBytes) lines.fail(DefinitionStatus::HeaderTooShort);
    definition.versionByte1 = lines.integer();
    definition.versionByte2 = lines.integer();
    definition.recordMarker = lines.integer();
    while (!file.atEnd()) {
        auto caption = lines.next();
        if (!caption) break;
        definition.columnCaptions.push_back(std::move(*caption));
    }
    return definition;
}

} // namespace quillet
