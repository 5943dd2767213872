#include "dump/definition_check.h"

#include "fields/tag_text.h"
#include "io/binary_file.h"
#include "io/text_mode_file.h"
#include "load/load_diagnostic.h"
#include "logdef/definition_reader.h"
#include "logfile/record_reader.h"
#include "text/shown_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace quillet {

namespace {

constexpr std::int32_t kFillerTag = 0;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isLowerHexLetter(char c) {
    return c >= 'a' && c <= 'f';
}

/// Two hex digits and ')' with a lower-case letter among the digits: what would name a tag in
/// upper case.
bool isLowerCaseTagText(std::string_view text) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'F'; };
    bool lower = false;
    for (const char c : text.substr(0, 2)) {
        if (isLowerHexLetter(c))
            lower = true;
        else if (!isDigit(c) && !isUpper(c))
            return false;
    }
    return lower && text[2] == ')';
}

std::string upperCase(std::string text) {
    for (char& c : text)
        if (isLowerHexLetter(c)) c = static_cast<char>(c - 'a' + 'A');
    return text;
}

/// Whether every character of `text` is ASCII that a terminal shows as itself: no control.
bool isPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

/// The caption as the viewer shows it, with the characters a terminal would not show as they
/// are (controls) written as their bytes. Plain ASCII shows as itself on every system, which
/// saves the conversion for nearly every caption of a large definition.
std::string shownCaption(std::string_view caption) {
    return visibleName(shownText(caption));
}

/// The caption as shownCaption shows it, in quotes.
std::string quoted(std::string_view caption) {
    std::string text;
    text.reserve(caption.size() + 2);
    text += '"';
    if (isPlainAscii(caption))
        text += caption;
    else
        text += shownCaption(caption);
    text += '"';
    return text;
}

/// The parts one after the other, made in one allocation: a large definition makes a warning
/// for nearly every caption.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const auto part : parts)
        size += part.size();
    std::string text;
    text.reserve(size);
    for (const auto part : parts)
        text += part;
    return text;
}

/// What a caption holds of the "XX)" texts the table looks for.
struct CaptionTexts {
    std::vector<std::uint8_t> tags;
    /// Two hex digits and ')' with a lower-case letter: the table's search is upper-case, so
    /// they name nothing.
    std::vector<std::string> lowerCase;
};

CaptionTexts scanCaption(std::string_view caption) {
    CaptionTexts texts;
    // The table looks for every tag's text anywhere in the caption, overlaps included ("0A)"
    // inside "10A)"), so every position is a candidate.
    // Only the ')' that ends one needs looking at.
    for (std::size_t close = caption.find(')', TagText::kLength - 1);
         close != std::string_view::npos; close = caption.find(')', close + 1)) {
        const std::string_view text =
            caption.substr(close + 1 - TagText::kLength, TagText::kLength);
        if (const auto tag = TagText::tagOf(text)) {
            if (std::find(texts.tags.begin(), texts.tags.end(), *tag) == texts.tags.end())
                texts.tags.push_back(*tag);
        } else if (isLowerCaseTagText(text) &&
                   std::find(texts.lowerCase.begin(), texts.lowerCase.end(), text) ==
                       texts.lowerCase.end()) {
            texts.lowerCase.emplace_back(text);
        }
    }
    return texts;
}

std::string_view renderingWords(Rendering rendering) {
    switch (rendering) {
    case Rendering::Text:
        return "text";
    case Rendering::DateTime:
        return "date and time";
    case Rendering::DateChars:
        return "date stored as characters";
    case Rendering::ByLength:
        break;
    }
    return "by length: byte, 32-bit integer or hex";
}

/// Characters a terminal shows for UTF-8 text, near enough to line up a table.
std::size_t shownWidth(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

/// Writes the report's lines as they are made: a definition of a million captions makes a
/// report of a hundred megabytes, which need never be held whole.
class Report {
public:
    explicit Report(ByteSink& sink) : out_(sink) {}

    /// A setting: its name in a column of its own, then its value.
    void setting(std::string_view name, std::string_view value) {
        cell(name, kNameWidth);
        line(value);
    }
    void line(std::string_view text) {
        out_.append(text);
        out_.put('\n');
    }
    /// The text left-aligned in `width` characters and two spaces.
    void cell(std::string_view text, std::size_t width) {
        out_.append(text);
        spaces(width - std::min(width, shownWidth(text)) + 2);
    }
    /// The caption as the viewer shows it, in quotes, left-aligned in `width` characters and
    /// two spaces.
    void quotedCell(std::string_view caption, std::size_t width) {
        if (!isPlainAscii(caption)) return cell(quoted(caption), width);
        out_.put('"');
        out_.append(caption);
        out_.put('"');
        spaces(width - std::min(width, caption.size() + 2) + 2);
    }
    /// The text right-aligned in `width` characters, and two spaces.
    void rightCell(std::string_view text, std::size_t width) {
        spaces(width - std::min(width, text.size()));
        out_.append(text);
        spaces(2);
    }
    /// "DEF:LINE: warning: text", with the definition's place as visibleName gives it.
    void warning(std::string_view place, int line, std::string_view text) {
        out_.append(place);
        out_.put(':');
        out_.append(std::to_string(line));
        out_.append(": warning: ");
        this->line(text);
    }
    void finish() { out_.flush(); }

private:
    void spaces(std::size_t count) {
        char* end = out_.room(count);
        std::memset(end, ' ', count);
        out_.commit(end + count);
    }

    static constexpr std::size_t kNameWidth = 13; // "header length"
    OutputBuffer out_;
};

std::string tagList(const std::vector<std::uint8_t>& tags) {
    if (tags.empty()) return "none";
    std::string list;
    for (const auto tag : tags) {
        if (!list.empty()) list += ' ';
        list += hexByte(tag);
    }
    return list;
}

void writeColumns(Report& report, const LogDefinition& definition, const CaptionsCheck& check) {
    if (check.captions.empty()) {
        report.setting("columns", "none: every tag gets a column of its own, (nXX)");
        return;
    }
    const std::string headings[] = {"column", "line", "caption", "tags", "rendering"};
    std::size_t widths[] = {headings[0].size(), headings[1].size(), headings[2].size(),
                            headings[3].size()};
    // The widths first, from the texts' lengths alone, so that no text of a column is kept.
    widths[0] = std::max(widths[0], std::to_string(check.captions.size()).size());
    widths[1] = std::max(widths[1], std::to_string(check.captions.back().line).size());
    for (std::size_t i = 0; i < check.captions.size(); ++i) {
        const std::string& caption = definition.columnCaptions[i];
        widths[2] = std::max(
            widths[2],
            (isPlainAscii(caption) ? caption.size() : shownWidth(shownCaption(caption))) + 2);
        const std::size_t tags = check.captions[i].tags.size();
        widths[3] = std::max(widths[3], tags == 0 ? std::size_t{4} : 3 * tags - 1);
    }
    for (std::size_t i = 0; i < 4; ++i)
        report.cell(headings[i], widths[i]);
    report.line(headings[4]);
    for (std::size_t i = 0; i < check.captions.size(); ++i) {
        // The table's column 0 is the row number, so the first caption is column 1 there too.
        report.rightCell(std::to_string(i + 1), widths[0]);
        report.rightCell(std::to_string(check.captions[i].line), widths[1]);
        report.quotedCell(definition.columnCaptions[i], widths[2]);
        report.cell(tagList(check.captions[i].tags), widths[3]);
        report.line(renderingWords(check.captions[i].rendering));
    }
}

std::string resultText(std::string_view what, std::size_t warnings) {
    std::string text(what);
    if (warnings > 0)
        text += ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    return text;
}

} // namespace

CaptionsCheck checkCaptions(const LogDefinition& definition) {
    CaptionsCheck check;
    // Editors that save a byte-order mark put it before the first line, the log's name, which
    // then names no file that is there, while it looks right on screen.
    if (definition.logFileName.starts_with(kByteOrderMark))
        check.warnings.push_back(
            {1, "the definition starts with a UTF-8 byte-order mark, which becomes part of the "
                "log's name: '" +
                    visibleName(definition.logFileName) + "'"});
    const std::int32_t marker = definition.recordMarker;
    if (marker < 0 || marker > 0xFF)
        check.warnings.push_back(
            {kRecordMarkerLine, "record marker " + std::to_string(marker) +
                                    " is no byte value, so no record ever starts and the load "
                                    "stops at the log's first field"});
    // The line of the caption that receives each tag: the leftmost one naming it.
    std::array<int, 256> receiver{};
    check.captions.reserve(definition.columnCaptions.size());
    for (std::size_t i = 0; i < definition.columnCaptions.size(); ++i) {
        const std::string& caption = definition.columnCaptions[i];
        CaptionCheck column;
        column.line = kFirstCaptionLine + static_cast<int>(i);
        column.rendering = renderingFor(caption);
        auto texts = scanCaption(caption);
        column.tags = std::move(texts.tags);
        const auto warn = [&](std::string text) {
            check.warnings.push_back({column.line, std::move(text)});
        };
        for (const auto tag : column.tags) {
            const std::string hex = hexByte(tag);
            if (tag == marker) {
                warn(joined({quoted(caption), " names tag ", hex,
                             ", which never arrives as a field: ", hex, " is the record marker"}));
            } else if (tag == kFillerTag) {
                warn(joined({quoted(caption), " names tag 00, which never arrives as a field: 00 "
                                              "is the log's filler byte"}));
            } else if (receiver[tag] != 0) {
                warn(joined({quoted(caption), " names tag ", hex,
                             ", which goes to the caption on line ", std::to_string(receiver[tag]),
                             ", so this column never receives it"}));
            } else {
                receiver[tag] = column.line;
            }
        }
        if (column.tags.empty()) warn(quoted(caption) + " names no tag, so its column stays empty");
        for (const std::string& text : texts.lowerCase) {
            const std::string upper = upperCase(text);
            warn("\"" + text + "\" names no tag, since tags are upper-case hex: \"" + upper +
                 "\" would name tag " + upper.substr(0, 2));
        }
        check.captions.push_back(std::move(column));
    }
    return check;
}

namespace {

/// How a check ends: its outcome, and the words of its "result" line.
struct CheckEnd {
    CheckOutcome outcome;
    std::string_view what;
};

/// Reads the definition into `definition`; how the check ends instead when it cannot, the
/// reason written to the report.
std::optional<CheckEnd> readForCheck(const std::string& definitionPath, FileLayer& files,
                                     Report& report, LogDefinition& definition) {
    TextModeFile definitionFile(definitionPath, files);
    if (!definitionFile.isOpen())
        return CheckEnd{CheckOutcome::NoDefinition, "the definition cannot be opened"};
    try {
        definition = readDefinition(definitionFile);
    } catch (const DefinitionError& error) {
        // The reason may quote the line, which may hold any byte.
        report.line(visibleName(definitionDiagnostic(definitionPath, error).text()));
        if (error.status() == DefinitionStatus::ReadError)
            return CheckEnd{CheckOutcome::DefinitionUnreadable, "the definition cannot be read"};
        return CheckEnd{CheckOutcome::Malformed, "malformed definition"};
    }
    return std::nullopt;
}

void writeSettings(Report& report, const LogDefinition& definition) {
    report.setting("log file", visibleName(definition.logFileName));
    report.setting("header length", std::to_string(definition.headerLength));
    report.setting("version bytes",
                   hexByte(definition.versionByte1) + " " + hexByte(definition.versionByte2));
    report.setting("record marker", hexByte(definition.recordMarker));
    report.line("");
}

/// Writes the table of columns and the captions' warnings; returns how many warnings.
std::size_t writeCaptionsCheck(Report& report, const LogDefinition& definition,
                               const std::string& definitionPath) {
    const CaptionsCheck check = checkCaptions(definition);
    writeColumns(report, definition, check);
    if (!check.warnings.empty()) {
        report.line("");
        const std::string place = visibleName(definitionPath);
        for (const auto& warning : check.warnings)
            report.warning(place, warning.line, warning.text);
    }
    report.line("");
    return check.warnings.size();
}

/// Reads the log's version bytes and says whether they are the ones the definition wants.
CheckEnd checkLogVersion(Report& report, const LogDefinition& definition, FileLayer& files) {
    // The log is opened and read here directly, not through BinaryFile, whose first refill
    // would read a large piece of the body too.
    const auto log = files.openForReading(definition.logFileName);
    if (log == nullptr) return {CheckOutcome::NoLog, "the log cannot be opened"};
    VersionBytes found;
    while (found.count < found.bytes.size()) {
        const ReadCount read =
            log->read(found.bytes.data() + found.count, found.bytes.size() - found.count);
        if (read.failed) {
            report.line(LoadDiagnostic{FailureKind::UnreadableLog, definition.logFileName, 0,
                                       found.count, LogReadError(found.count).what()}
                            .text());
            return {CheckOutcome::LogUnreadable, "the log cannot be read"};
        }
        if (read.bytes == 0) break;
        found.count += read.bytes;
    }
    if (!isWantedVersion(found, definition)) {
        report.line(versionDiagnostic(definition, found).text());
        return {CheckOutcome::WrongVersion, "wrong log version"};
    }
    // Said plainly when they match: "the definition wants" reads like a complaint.
    report.line(logPlace(definition.logFileName, 0) + "version bytes " + hexByte(found.bytes[0]) +
                " " + hexByte(found.bytes[1]) + ", as the definition wants");
    return {CheckOutcome::Passed, "ok"};
}

/// Every step of the check, each written to the report, up to the one that ends it.
CheckEnd checkDefinitionAndLog(const std::string& definitionPath, FileLayer& files, Report& report,
                               CheckResult& result) {
    LogDefinition definition;
    if (const std::optional<CheckEnd> end = readForCheck(definitionPath, files, report, definition))
        return *end;
    result.logFileName = definition.logFileName;
    writeSettings(report, definition);
    result.warnings = writeCaptionsCheck(report, definition, definitionPath);
    return checkLogVersion(report, definition, files);
}

} // namespace

CheckResult runCheck(const std::string& definitionPath, ByteSink& out, FileLayer& files) {
    CheckResult result;
    Report report(out);
    report.setting("definition", visibleName(definitionPath));
    const CheckEnd end = checkDefinitionAndLog(definitionPath, files, report, result);
    report.setting("result", resultText(end.what, result.warnings));
    report.finish();
    result.outcome = end.outcome;
    return result;
}

} // namespace quillet
