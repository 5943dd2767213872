#include "tools/table_export.h"

#include "logfile/field_format.h"
#include "table/log_table.h"
#include "text/shown_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace quillet {

namespace {

using Field = std::span<const std::uint8_t>;

/// What a text's bytes hold, found in one pass: whether CSV must quote it, whether JSON must
/// escape something in it, and whether it holds bytes from 0x80 on (the only ones the shown
/// encoding changes: every code page the window can use shows the bytes below 0x80 as
/// themselves).
enum TextTraits : std::uint8_t {
    kCsvQuote = 1,   ///< ',', '"', CR or LF
    kJsonEscape = 2, ///< '"', '\\' or a control character
    kHighByte = 4,   ///< 0x80 or more
    kZeroByte = 8,   ///< where a field's text ends
};

constexpr std::array<std::uint8_t, 256> kTraits = [] {
    std::array<std::uint8_t, 256> traits{};
    for (int c = 0; c < 0x20; ++c)
        traits[c] = kJsonEscape;
    for (int c = 0x80; c < 0x100; ++c)
        traits[c] = kHighByte;
    traits[0] = kZeroByte;
    traits['\r'] = traits['\n'] = kCsvQuote | kJsonEscape;
    traits['"'] = kCsvQuote | kJsonEscape;
    traits[','] = kCsvQuote;
    traits['\\'] = kJsonEscape;
    return traits;
}();

/// The traits of `text`, ending it at its first zero byte when `upToZero` (a field's text).
[[nodiscard]] std::uint8_t scanText(std::string_view& text, bool upToZero) {
    std::uint8_t traits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t t = kTraits[static_cast<unsigned char>(text[i])];
        if ((t & kZeroByte) != 0 && upToZero) {
            text = text.substr(0, i);
            return traits;
        }
        traits |= t;
    }
    return traits;
}

/// Renderings whose texts are digits, punctuation and spaces only: they never need escaping in
/// JSON, so they are rendered straight into the output.
[[nodiscard]] bool plainRendering(Rendering rendering) {
    return rendering == Rendering::ByLength || rendering == Rendering::DateTime;
}

void writeNumber(OutputBuffer& out, long long value) {
    char* at = out.room(24);
    out.commit(std::to_chars(at, at + 24, value).ptr);
}

void writeRendered(OutputBuffer& out, Rendering rendering, Field field) {
    char* at = out.room(kMaxFieldTextLength);
    out.commit(at + formatField(rendering, field, at));
}

/// A text in the encoding asked for, converted where that needs it into `scratch`.
class Encoder {
public:
    explicit Encoder(TextEncoding encoding) : encoding_(encoding) {}
    [[nodiscard]] TextEncoding encoding() const { return encoding_; }

    /// Whether a text of these traits is written as its bytes are.
    [[nodiscard]] bool keepsBytes(std::uint8_t traits) const {
        return encoding_ == TextEncoding::Bytes || (traits & kHighByte) == 0;
    }

    [[nodiscard]] std::string_view operator()(std::string_view bytes) {
        if (encoding_ == TextEncoding::Bytes) return bytes;
        scratch_.resize(bytes.size() * kMaxShownBytesPerByte);
        return std::string_view(scratch_.data(), shownText(bytes, scratch_.data()));
    }

private:
    TextEncoding encoding_;
    std::string scratch_;
};

[[nodiscard]] std::string_view fieldChars(Field field) {
    return {reinterpret_cast<const char*>(field.data()), field.size()};
}

// CSV

/// `text`, whose traits are known, quoted if it needs to be.
void csvKnownText(OutputBuffer& out, std::string_view text, std::uint8_t traits) {
    if ((traits & kCsvQuote) == 0) {
        out.append(text);
        return;
    }
    char* p = out.room(2 + 2 * text.size());
    *p++ = '"';
    for (const char c : text) {
        if (c == '"') *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    out.commit(p);
}

void csvText(OutputBuffer& out, std::string_view text) {
    csvKnownText(out, text, scanText(text, false));
}

/// A text taken from a field or a rendering of one, written in the encoding asked for.
void csvFieldText(OutputBuffer& out, Encoder& encode, std::string_view text, bool upToZero) {
    const std::uint8_t traits = scanText(text, upToZero);
    if (encode.keepsBytes(traits))
        csvKnownText(out, text, traits);
    else
        csvText(out, encode(text));
}

void csvCell(OutputBuffer& out, Encoder& encode, Rendering rendering, Field field) {
    if (field.empty()) return;
    switch (rendering) {
    case Rendering::ByLength:
        writeRendered(out, rendering, field);
        return;
    case Rendering::DateTime: { // always holds ", " and never a quote
        char* p = out.room(2 + kMaxFieldTextLength);
        *p++ = '"';
        p += formatField(rendering, field, p);
        *p++ = '"';
        out.commit(p);
        return;
    }
    case Rendering::Text: // the field's own bytes, up to a zero byte
        csvFieldText(out, encode, fieldChars(field), true);
        return;
    case Rendering::DateChars: {
        std::array<char, kMaxFieldTextLength> text;
        csvFieldText(out, encode,
                     std::string_view(text.data(), formatField(rendering, field, text.data())),
                     false);
        return;
    }
    }
}

void csvRowCaption(OutputBuffer& out, Encoder& encode, const LogTable& table, int row) {
    if (const std::string* edited = table.editedCaption(row))
        csvText(out, encode(*edited));
    else
        writeNumber(out, static_cast<long long>(row) + 1);
}

// JSON

/// A JSON string of `text`: each byte taken as the character of the same code, or, for UTF-8,
/// the bytes from 0x80 on as they are.
void jsonText(OutputBuffer& out, std::string_view text, bool utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    // A byte takes at most six characters (\u00xx); the text goes in pieces so that any length
    // fits the buffer.
    constexpr std::size_t kPiece = 1024;
    out.put('"');
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, kPiece);
        text.remove_prefix(piece.size());
        char* p = out.room(6 * piece.size());
        for (const char c : piece) {
            const auto code = static_cast<unsigned char>(c);
            switch (code) {
            case '"':
                *p++ = '\\';
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                *p++ = '\\';
                break;
            case '\b':
                *p++ = '\\';
                *p++ = 'b';
                break;
            case '\f':
                *p++ = '\\';
                *p++ = 'f';
                break;
            case '\n':
                *p++ = '\\';
                *p++ = 'n';
                break;
            case '\r':
                *p++ = '\\';
                *p++ = 'r';
                break;
            case '\t':
                *p++ = '\\';
                *p++ = 't';
                break;
            default:
                if (code < 0x20) {
                    std::memcpy(p, "\\u00", 4);
                    p[4] = kHex[code >> 4];
                    p[5] = kHex[code & 0x0F];
                    p += 6;
                } else if (code < 0x80 || utf8) {
                    *p++ = c;
                } else {
                    *p++ = static_cast<char>(0xC0 | (code >> 6));
                    *p++ = static_cast<char>(0x80 | (code & 0x3F));
                }
            }
        }
        out.commit(p);
    }
    out.put('"');
}

void jsonText(OutputBuffer& out, Encoder& encode, std::string_view bytes) {
    jsonText(out, encode(bytes), encode.encoding() == TextEncoding::Shown);
}

/// A text taken from a field or a rendering of one, written in the encoding asked for.
void jsonFieldText(OutputBuffer& out, Encoder& encode, std::string_view text, bool upToZero) {
    const std::uint8_t traits = scanText(text, upToZero);
    if ((traits & (kJsonEscape | kHighByte)) == 0) {
        char* p = out.room(2 + text.size());
        *p++ = '"';
        std::memcpy(p, text.data(), text.size());
        p += text.size();
        *p++ = '"';
        out.commit(p);
    } else {
        jsonText(out, encode, text);
    }
}

void jsonCell(OutputBuffer& out, Encoder& encode, Rendering rendering, Field field) {
    if (field.empty()) {
        out.append("\"\"");
    } else if (plainRendering(rendering)) {
        char* p = out.room(2 + kMaxFieldTextLength);
        *p++ = '"';
        p += formatField(rendering, field, p);
        *p++ = '"';
        out.commit(p);
    } else if (rendering == Rendering::Text) {
        jsonFieldText(out, encode, fieldChars(field), true);
    } else {
        std::array<char, kMaxFieldTextLength> text;
        jsonFieldText(out, encode,
                      std::string_view(text.data(), formatField(rendering, field, text.data())),
                      false);
    }
}

void jsonRowCaption(OutputBuffer& out, Encoder& encode, const LogTable& table, int row) {
    if (const std::string* edited = table.editedCaption(row)) {
        jsonText(out, encode, *edited);
        return;
    }
    out.put('"');
    writeNumber(out, static_cast<long long>(row) + 1);
    out.put('"');
}

} // namespace

std::string_view outcomeName(LoadOutcome outcome) {
    switch (outcome) {
    case LoadOutcome::Filled:
        return "filled";
    case LoadOutcome::NoDefinition:
        return "no definition";
    case LoadOutcome::NoLog:
        return "no log";
    case LoadOutcome::WrongVersion:
        return "wrong version";
    case LoadOutcome::Corrupted:
        return "corrupted";
    }
    return "corrupted";
}

void writeCsv(const LogTable& table, OutputBuffer& out, TextEncoding encoding) {
    Encoder encode(encoding);
    const int columns = table.columnCount();
    for (int column = 0; column < columns; ++column) {
        if (column > 0) out.put(',');
        csvText(out, encode(table.columnCaption(column)));
    }
    out.append("\r\n");
    std::vector<Rendering> renderings(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column)
        renderings[static_cast<std::size_t>(column)] = table.columnRendering(column);
    std::vector<Field> fields;
    for (int row = 0; row < table.rowCount(); ++row) {
        csvRowCaption(out, encode, table, row);
        table.rowFields(row, fields);
        for (std::size_t column = 1; column < fields.size(); ++column) {
            out.put(',');
            csvCell(out, encode, renderings[column], fields[column]);
        }
        out.append("\r\n");
    }
}

void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               OutputBuffer& out, TextEncoding encoding) {
    Encoder encode(encoding);
    out.append("{\"outcome\": ");
    jsonText(out, encode, outcomeName(outcome));
    out.append(", \"message\": ");
    jsonText(out, encode, message);
    out.append(", \"columns\": [");
    const int columns = table.columnCount();
    for (int column = 0; column < columns; ++column) {
        out.append(column > 0 ? ", {\"caption\": " : "{\"caption\": ");
        jsonText(out, encode, table.columnCaption(column));
        out.append(", \"width\": ");
        writeNumber(out, table.columnWidth(column));
        out.put('}');
    }
    out.append("], \"rows\": [");
    std::vector<Rendering> renderings(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column)
        renderings[static_cast<std::size_t>(column)] = table.columnRendering(column);
    std::vector<Field> fields;
    for (int row = 0; row < table.rowCount(); ++row) {
        out.append(row > 0 ? ",\n  [" : "\n  [");
        jsonRowCaption(out, encode, table, row);
        table.rowFields(row, fields);
        for (std::size_t column = 1; column < fields.size(); ++column) {
            out.append(", ");
            jsonCell(out, encode, renderings[column], fields[column]);
        }
        out.put(']');
    }
    out.append(table.rowCount() > 0 ? "\n]}\n" : "]}\n");
}

void writeCsv(const LogTable& table, std::ostream& out, TextEncoding encoding) {
    StreamSink sink(out);
    OutputBuffer buffer(sink);
    writeCsv(table, buffer, encoding);
    buffer.flush();
}

void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               std::ostream& out, TextEncoding encoding) {
    StreamSink sink(out);
    OutputBuffer buffer(sink);
    writeJson(table, outcome, message, buffer, encoding);
    buffer.flush();
}

} // namespace quillet
