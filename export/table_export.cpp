#include "export/table_export.h"

#include "logfile/decimal.h"
#include "logfile/field_format.h"
#include "logfile/field_render.h"
#include "table/log_table.h"
#include "text/shown_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
};

constexpr std::array<std::uint8_t, 256> kTraits = [] {
    std::array<std::uint8_t, 256> traits{};
    for (int c = 0; c < 0x20; ++c)
        traits[c] = kJsonEscape;
    for (int c = 0x80; c < 0x100; ++c)
        traits[c] = kHighByte;
    traits['\r'] = traits['\n'] = kCsvQuote | kJsonEscape;
    traits['"'] = kCsvQuote | kJsonEscape;
    traits[','] = kCsvQuote;
    traits['\\'] = kJsonEscape;
    return traits;
}();

/// The traits of `text`, a byte at a time: for captions and messages, which need not be
/// followed by readable bytes, and for a closer look at a cell's text.
[[nodiscard]] std::uint8_t scanText(std::string_view text) {
    std::uint8_t traits = 0;
    for (const char c : text)
        traits |= kTraits[static_cast<unsigned char>(c)];
    return traits;
}

/// Bytes after a text that copiedPlain may read, and after its copy that it may overwrite: it
/// takes texts in whole pieces of this size.
constexpr std::size_t kSlack = 16;
static_assert(FieldStore::kReadableAfterField >= kSlack);

/// What copiedPlain returns for a text it leaves to a closer look.
constexpr std::size_t kLookCloser = std::string_view::npos;

enum class Format { Csv, Json };

#if defined(__SSE2__)
/// The lanes of `bytes` that may need a closer look in `format`, as a mask: a coarse test for a
/// byte from 0x80 on, or one below the format's last special character but the space (zero,
/// control characters, '"', and for CSV ','), or for JSON a backslash.
template <Format format> [[gnu::always_inline]] inline unsigned closerLanes(__m128i bytes) {
    const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const char last = format == Format::Csv ? ',' : '"';
    const __m128i upToLast = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(last)), bytes);
    __m128i closer = _mm_andnot_si128(is(' '), upToLast);
    if constexpr (format == Format::Json) closer = _mm_or_si128(closer, is('\\'));
    // The sign bits hold the bytes from 0x80 on.
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(closer, bytes)));
}
#endif

/// Copies `text` to `out` and returns its length when it is written as it is in `format`, in
/// either encoding: up to its first zero byte where `endsAtZero`, and nothing before that
/// needing quoting, escaping or converting. kLookCloser leaves the text to a closer look.
/// kSlack bytes after the text must be readable and after its copy writable.
template <Format format>
[[gnu::always_inline]] inline std::size_t copiedPlain(char* out, std::string_view text,
                                                      bool endsAtZero) {
#if defined(__SSE2__)
    // Sixteen bytes at a time, while they are copied: most cells' texts need nothing else, and
    // the byte at a time table cost four instructions per byte.
    for (std::size_t at = 0; at < text.size(); at += kSlack) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
        const std::size_t left = text.size() - at;
        const unsigned closer =
            closerLanes<format>(bytes) & (left >= kSlack ? 0xFFFFu : (1u << left) - 1);
        if (closer != 0) {
            // A zero byte where a field's text ends is no reason to look closer: many fields
            // carry bytes after it.
            const std::size_t first = at + static_cast<std::size_t>(std::countr_zero(closer));
            return endsAtZero && text[first] == '\0' ? first : kLookCloser;
        }
    }
    return text.size();
#else
    (void)out;
    (void)text;
    (void)endsAtZero;
    return kLookCloser;
#endif
}

/// `text` up to its first zero byte.
[[nodiscard]] std::string_view upToZero(std::string_view text) {
    return text.substr(0, std::min(text.size(), text.find('\0')));
}

/// Writes the text of a date stored as characters, a field of `size` bytes at `c` that may be
/// read as eight, when `format` writes it as it is (in either encoding), and returns its end;
/// null leaves it to the general way. Its text goes from registers to the output: rendered
/// into memory and read back to be checked, it waited for the bytes to reach memory.
template <Format format>
[[gnu::always_inline]] inline char* plainDateChars(char* p, const std::uint8_t* c,
                                                   std::size_t size) {
#if defined(__SSE2__) && defined(__x86_64__) // a 64-bit register to an SSE2 one
    if constexpr (std::endian::native == std::endian::little) {
        if (size >= field_render::kDateCharBytes) {
            const field_render::DateCharsText words = field_render::dateCharsText(c);
            const __m128i text =
                _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(words.head)),
                                   _mm_cvtsi32_si128(words.tail));
            if ((closerLanes<format>(text) & 0x3FF) == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), text);
                return p + 10;
            }
        }
    }
#endif
    (void)p;
    (void)c;
    (void)size;
    return nullptr;
}

/// Room for one cell of a `size`-byte field with its separator, in either format: a text
/// takes at most six bytes per byte ("\u00xx", or a shown character's three bytes, doubled
/// quotes and all), a rendering that is not the field's own bytes at most 38; copiedPlain
/// writes up to kSlack bytes past the text.
[[nodiscard]] constexpr std::size_t cellRoom(std::size_t size) {
    return 64 + 6 * size;
}

/// A text in the encoding asked for, converted where that needs it into `scratch`, with kSlack
/// bytes to spare after it.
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
        scratch_.resize(bytes.size() * kMaxShownBytesPerByte + kSlack);
        return std::string_view(scratch_.data(), shownText(bytes, scratch_.data()));
    }

private:
    TextEncoding encoding_;
    std::string scratch_;
};

/// The rendering of each column, by index.
[[nodiscard]] std::vector<Rendering> columnRenderings(const LogTable& table) {
    std::vector<Rendering> renderings(static_cast<std::size_t>(table.columnCount()));
    for (std::size_t column = 0; column < renderings.size(); ++column)
        renderings[column] = table.columnRendering(static_cast<int>(column));
    return renderings;
}

[[nodiscard]] std::string_view fieldChars(Field field) {
    return {reinterpret_cast<const char*>(field.data()), field.size()};
}

/// Writes the cells of a row's columns after the first with writeCell(p, column, field), which
/// writes at p within cellRoom(field's size) and returns the end of what it wrote, then
/// `rowEnd`. Empties each entry of `fields` it takes.
template <typename WriteCell>
[[gnu::always_inline]] inline void writeCells(OutputBuffer& out, std::span<Field> fields,
                                              std::string_view rowEnd, WriteCell&& writeCell) {
    // Room for as many cells as the buffer holds at once, a whole row unless it has hundreds
    // of columns: asking for room cell by cell cost as much as writing most cells.
    constexpr std::size_t kMostCellRoom = cellRoom(255);
    const std::size_t cellsAtOnce = std::max<std::size_t>(1, out.capacity() / kMostCellRoom);
    std::size_t column = 1;
    for (;;) {
        const std::size_t end = std::min(fields.size(), column + cellsAtOnce);
        char* p = out.room((end - column) * kMostCellRoom + rowEnd.size());
        for (; column < end; ++column)
            p = writeCell(p, column, std::exchange(fields[column], Field()));
        if (column == fields.size()) {
            std::memcpy(p, rowEnd.data(), rowEnd.size());
            out.commit(p + rowEnd.size());
            return;
        }
        out.commit(p);
    }
}

/// Row `row`'s number, one more than its index, at p: room for kDecimalRoom.
char* writeRowNumber(char* p, int row) {
    return writeDecimal(p, static_cast<std::uint32_t>(row) + 1);
}

// CSV

/// `text` between quotes, its quotes doubled; room for 2 + 2 × its size.
char* csvQuoted(char* p, std::string_view text) {
    *p++ = '"';
    if (text.find('"') == std::string_view::npos) { // quoted for a comma or a line break
        std::memcpy(p, text.data(), text.size());
        p += text.size();
        *p++ = '"';
        return p;
    }
    for (const char c : text) {
        if (c == '"') *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

/// A caption, of any length.
void csvText(OutputBuffer& out, std::string_view text) {
    if ((scanText(text) & kCsvQuote) == 0) {
        out.append(text);
        return;
    }
    out.put('"');
    for (const char c : text) {
        if (c == '"') out.put('"');
        out.put(c);
    }
    out.put('"');
}

/// csvFieldText for a text that copiedPlain could not vouch for.
[[gnu::noinline]] char* csvLookedAt(char* p, Encoder& encode, std::string_view text,
                                    bool endsAtZero) {
    if (endsAtZero) text = upToZero(text);
    std::uint8_t traits = scanText(text);
    if (!encode.keepsBytes(traits)) {
        text = encode(text);
        traits = scanText(text);
    }
    if ((traits & kCsvQuote) != 0) return csvQuoted(p, text);
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

/// A text taken from a field or a rendering of one, written in the encoding asked for and
/// ended at its first zero byte where `endsAtZero`; kSlack bytes after it must be readable.
[[gnu::always_inline]] inline char* csvFieldText(char* p, Encoder& encode, std::string_view text,
                                                 bool endsAtZero) {
    const std::size_t plain = copiedPlain<Format::Csv>(p, text, endsAtZero);
    if (plain != kLookCloser) return p + plain;
    return csvLookedAt(p, encode, text, endsAtZero);
}

char* csvCell(char* p, Encoder& encode, Rendering rendering, Field field) {
    using field_render::writeRendering;
    // Each case renders with its rendering known, so the rendering's own dispatch folds away.
    switch (rendering) {
    case Rendering::ByLength:
        return writeRendering(p, Rendering::ByLength, field);
    case Rendering::DateTime: // always holds ", " and never a quote
        *p++ = '"';
        p = writeRendering(p, Rendering::DateTime, field);
        *p++ = '"';
        return p;
    case Rendering::Text: // the field's own bytes, up to a zero byte
        return csvFieldText(p, encode, fieldChars(field), true);
    case Rendering::DateChars: {
        if (char* end = plainDateChars<Format::Csv>(p, field.data(), field.size())) return end;
        std::array<char, maxFieldTextLength(Rendering::DateChars, 8) + kSlack> text{};
        const char* end = writeRendering(text.data(), Rendering::DateChars, field);
        return csvFieldText(p, encode, std::string_view(text.data(), end - text.data()), false);
    }
    }
    return p;
}

// JSON

/// `text` escaped for a JSON string: each byte taken as the character of the same code, or, for
/// UTF-8, the bytes from 0x80 on as they are. Room for 6 × its size.
char* jsonEscaped(char* p, std::string_view text, bool utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : text) {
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
    return p;
}

/// jsonEscaped between quotes; room for 2 + 6 × the text's size.
char* jsonText(char* p, std::string_view text, bool utf8) {
    *p++ = '"';
    p = jsonEscaped(p, text, utf8);
    *p++ = '"';
    return p;
}

/// A caption or message, of any length, in the encoding asked for.
void jsonText(OutputBuffer& out, Encoder& encode, std::string_view bytes) {
    const std::string_view text = encode(bytes);
    const bool utf8 = encode.encoding() == TextEncoding::Shown;
    // In pieces, so that any length fits the buffer.
    constexpr std::size_t kPiece = 1024;
    out.put('"');
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const std::string_view piece = text.substr(at, kPiece);
        out.commit(jsonEscaped(out.room(6 * piece.size()), piece, utf8));
    }
    out.put('"');
}

/// jsonFieldText for a text that copiedPlain could not vouch for.
[[gnu::noinline]] char* jsonLookedAt(char* p, Encoder& encode, std::string_view text,
                                     bool endsAtZero) {
    if (endsAtZero) text = upToZero(text);
    if (encode.keepsBytes(scanText(text)))
        return jsonText(p, text, encode.encoding() == TextEncoding::Shown);
    return jsonText(p, encode(text), true);
}

/// A text taken from a field or a rendering of one, written in the encoding asked for and
/// ended at its first zero byte where `endsAtZero`; kSlack bytes after it must be readable.
[[gnu::always_inline]] inline char* jsonFieldText(char* p, Encoder& encode, std::string_view text,
                                                  bool endsAtZero) {
    const std::size_t plain = copiedPlain<Format::Json>(p + 1, text, endsAtZero);
    if (plain == kLookCloser) return jsonLookedAt(p, encode, text, endsAtZero);
    *p = '"';
    p += 1 + plain;
    *p++ = '"';
    return p;
}

char* jsonCell(char* p, Encoder& encode, Rendering rendering, Field field) {
    using field_render::writeRendering;
    if (field.empty()) {
        *p++ = '"';
        *p++ = '"';
        return p;
    }
    switch (rendering) {
    case Rendering::ByLength: // digits, a minus and spaces: nothing to escape
        *p++ = '"';
        p = writeRendering(p, Rendering::ByLength, field);
        *p++ = '"';
        return p;
    case Rendering::DateTime: // digits and punctuation: nothing to escape
        *p++ = '"';
        p = writeRendering(p, Rendering::DateTime, field);
        *p++ = '"';
        return p;
    case Rendering::Text:
        return jsonFieldText(p, encode, fieldChars(field), true);
    case Rendering::DateChars: {
        if (char* end = plainDateChars<Format::Json>(p + 1, field.data(), field.size())) {
            *p = '"';
            *end = '"';
            return end + 1;
        }
        std::array<char, maxFieldTextLength(Rendering::DateChars, 8) + kSlack> text{};
        const char* end = writeRendering(text.data(), Rendering::DateChars, field);
        return jsonFieldText(p, encode, std::string_view(text.data(), end - text.data()), false);
    }
    }
    return p;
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
    const std::vector<Rendering> renderings = columnRenderings(table);
    std::vector<Field> fields(static_cast<std::size_t>(columns));
    table.forEachRow(fields, [&](int row, std::span<Field> rowFields) {
        if (const std::string* edited = table.editedCaption(row))
            csvText(out, encode(*edited));
        else
            out.commit(writeRowNumber(out.room(kDecimalRoom), row));
        writeCells(out, rowFields, "\r\n", [&](char* p, std::size_t column, Field field) {
            *p++ = ',';
            return field.empty() ? p : csvCell(p, encode, renderings[column], field);
        });
    });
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
        char* p = out.room(16);
        out.commit(std::to_chars(p, p + 16, table.columnWidth(column)).ptr);
        out.put('}');
    }
    out.append("], \"rows\": [");
    const std::vector<Rendering> renderings = columnRenderings(table);
    std::vector<Field> fields(static_cast<std::size_t>(columns));
    table.forEachRow(fields, [&](int row, std::span<Field> rowFields) {
        if (const std::string* edited = table.editedCaption(row)) {
            out.append(row > 0 ? ",\n  [" : "\n  [");
            jsonText(out, encode, *edited);
        } else {
            char* p = out.room(8 + kDecimalRoom);
            if (row > 0) *p++ = ',';
            std::memcpy(p, "\n  [\"", 5);
            p = writeRowNumber(p + 5, row);
            *p++ = '"';
            out.commit(p);
        }
        writeCells(out, rowFields, "]", [&](char* p, std::size_t column, Field field) {
            *p++ = ',';
            *p++ = ' ';
            return jsonCell(p, encode, renderings[column], field);
        });
    });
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
