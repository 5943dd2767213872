#include "export/table_export.h"

#include "fields/decimal.h"
#include "fields/field_format.h"
#include "fields/field_render.h"
#include "table/log_table.h"
#include "text/shown_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The vector paths where the processor has SSE2; QUILLET_SCALAR_PATHS builds the scalar ones
// instead, as a 32-bit x86 target without SSE2 does, so that they are tested on any machine.
#if defined(__SSE2__) && !defined(QUILLET_SCALAR_PATHS)
#define QUILLET_SSE2 1
#include <emmintrin.h>
#else
#define QUILLET_SSE2 0
#endif

namespace quillet {

namespace {

using Field = std::span<const std::uint8_t>;

/// What a text's bytes hold, found in one pass: whether CSV must quote it, and whether it holds
/// bytes from 0x80 on (the only ones the shown encoding changes: every code page the window can
/// use shows the bytes below 0x80 as themselves). JSON quotes every text and escapes it a byte
/// at a time, so it asks only the second.
enum TextTraits : std::uint8_t {
    kCsvQuote = 1, ///< ',', '"', CR or LF
    kHighByte = 2, ///< 0x80 or more
};

constexpr std::array<std::uint8_t, 256> kTraits = [] {
    std::array<std::uint8_t, 256> traits{};
    for (int c = 0x80; c < 0x100; ++c)
        traits[c] = kHighByte;
    traits['\r'] = traits['\n'] = traits['"'] = traits[','] = kCsvQuote;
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
static_assert(LogTable::kReadableAfterField >= kSlack);

/// What copiedPlain returns for a text it leaves to a closer look.
constexpr std::size_t kLookCloser = std::string_view::npos;

// What sets the formats apart: which texts go between quotes and how a text is escaped there,
// what separates cells, and how a row starts and ends. Every step of the writing is written once
// below, over these.

/// CSV (RFC 4180): a text goes between quotes where it holds a comma, a quote or a line break,
/// its quotes doubled; a line per row, ended by CR LF.
struct Csv {
    /// Whether a text of these traits goes between quotes.
    [[nodiscard]] static constexpr bool quoted(std::uint8_t traits) {
        return (traits & kCsvQuote) != 0;
    }
    /// The most bytes a byte of text becomes between the quotes.
    static constexpr std::size_t kMostPerByte = 2;
    /// The highest byte that may need a closer look, the space aside (the control characters,
    /// the quote and the comma).
    static constexpr char kHighestSpecial = ',';
    /// Whether a backslash needs a closer look.
    static constexpr bool kBackslashSpecial = false;
    /// What comes between two cells, the caption being the first; kFirstCellSeparated: also
    /// between the caption and the first cell after it.
    static constexpr std::string_view kCellSeparator = ",";
    static constexpr bool kFirstCellSeparated = true;
    /// The most rowStart writes.
    static constexpr std::size_t kRowStartRoom = 0;
    /// What comes between a row's caption and its cells.
    static constexpr std::string_view kBeforeCells = "";
    static constexpr std::string_view kRowEnd = "\r\n";

    /// Writes what comes before the caption of row `row`, the `place`-th row written.
    static char* rowStart(char* p, int /*row*/, int /*place*/) { return p; }

    /// `text` as it is written between quotes; room for kMostPerByte × its size. Texts keep
    /// their bytes in either encoding, so `utf8` changes nothing.
    static char* escaped(char* p, std::string_view text, bool /*utf8*/) {
        if (text.find('"') == std::string_view::npos) { // quoted for a comma or a line break
            std::memcpy(p, text.data(), text.size());
            return p + text.size();
        }
        for (const char c : text) {
            if (c == '"') *p++ = '"';
            *p++ = c;
        }
        return p;
    }
};

/// JSON (RFC 8259): every text is a string between quotes; the rows are an array of arrays, each
/// on a line of its own.
struct Json {
    [[nodiscard]] static constexpr bool quoted(std::uint8_t /*traits*/) { return true; }
    static constexpr std::size_t kMostPerByte = 6; // "\u00xx"
    static constexpr char kHighestSpecial = '"';
    static constexpr bool kBackslashSpecial = true;
    static constexpr std::string_view kCellSeparator = ", ";
    static constexpr bool kFirstCellSeparated = true;
    static constexpr std::size_t kRowStartRoom = 5;
    static constexpr std::string_view kBeforeCells = "";
    static constexpr std::string_view kRowEnd = "]";

    static char* rowStart(char* p, int /*row*/, int place) {
        if (place > 0) *p++ = ',';
        std::memcpy(p, "\n  [", 4);
        return p + 4;
    }

    /// `text` escaped for a JSON string: each byte taken as the character of the same code, or,
    /// for UTF-8, the bytes from 0x80 on as they are. Room for kMostPerByte × its size.
    static char* escaped(char* p, std::string_view text, bool utf8) {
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
};

/// JSON Lines: texts as in JSON, each row an object on a line of its own, {"row": N, "caption":
/// "…", "cells": […]}.
struct JsonLines : Json {
    static constexpr bool kFirstCellSeparated = false;
    static constexpr std::string_view kRowKey = "{\"row\": ";
    static constexpr std::string_view kCaptionKey = ", \"caption\": ";
    static constexpr std::size_t kRowStartRoom = kRowKey.size() + kDecimalRoom + kCaptionKey.size();
    static constexpr std::string_view kBeforeCells = ", \"cells\": [";
    static constexpr std::string_view kRowEnd = "]}\n";

    static char* rowStart(char* p, int row, int /*place*/) {
        std::memcpy(p, kRowKey.data(), kRowKey.size());
        p = writeDecimal(p + kRowKey.size(), static_cast<std::uint32_t>(row) + 1);
        std::memcpy(p, kCaptionKey.data(), kCaptionKey.size());
        return p + kCaptionKey.size();
    }
};

/// Whether a text that needs nothing done still goes between quotes in `Format`.
template <typename Format> constexpr bool kPlainQuoted = Format::quoted(0);

#if QUILLET_SSE2
/// The lanes of `bytes` that may need a closer look in `Format`, as a mask: a coarse test for a
/// byte from 0x80 on, or one up to the format's highest special character but the space (zero,
/// control characters, '"', and for CSV ','), or for JSON a backslash.
template <typename Format> [[gnu::always_inline]] inline unsigned closerLanes(__m128i bytes) {
    const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i upToHighest =
        _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(Format::kHighestSpecial)), bytes);
    __m128i closer = _mm_andnot_si128(is(' '), upToHighest);
    if constexpr (Format::kBackslashSpecial) closer = _mm_or_si128(closer, is('\\'));
    // The sign bits hold the bytes from 0x80 on.
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(closer, bytes)));
}
#endif

/// Copies `text` to `out` and returns its length when it is written as it is in `Format`, in
/// either encoding: up to its first zero byte where `endsAtZero`, and nothing before that
/// needing quoting, escaping or converting. kLookCloser leaves the text to a closer look.
/// kSlack bytes after the text must be readable and after its copy writable.
template <typename Format>
[[gnu::always_inline]] inline std::size_t copiedPlain(char* out, std::string_view text,
                                                      bool endsAtZero) {
#if QUILLET_SSE2
    // Sixteen bytes at a time, while they are copied: most cells' texts need nothing else, and
    // the byte at a time table cost four instructions per byte.
    for (std::size_t at = 0; at < text.size(); at += kSlack) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
        const std::size_t left = text.size() - at;
        const unsigned closer =
            closerLanes<Format>(bytes) & (left >= kSlack ? 0xFFFFu : (1u << left) - 1);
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
/// read as eight, when `Format` writes it as it is (in either encoding), and returns its end;
/// null leaves it to the general way. Its text goes from registers to the output: rendered
/// into memory and read back to be checked, it waited for the bytes to reach memory.
template <typename Format>
[[gnu::always_inline]] inline char* plainDateChars(char* p, const std::uint8_t* c,
                                                   std::size_t size) {
#if QUILLET_SSE2 && defined(__x86_64__) // a 64-bit register to an SSE2 one
    if constexpr (std::endian::native == std::endian::little) {
        if (size >= field_render::kDateCharBytes) {
            const field_render::DateCharsText words = field_render::dateCharsText(c);
            const __m128i text =
                _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(words.head)),
                                   _mm_cvtsi32_si128(words.tail));
            if ((closerLanes<Format>(text) & 0x3FF) == 0) {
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
static_assert(Csv::kMostPerByte <= 6 && Json::kMostPerByte <= 6 && kMaxShownBytesPerByte <= 6);

/// A text in the encoding asked for, converted where that needs it into `scratch`, with kSlack
/// bytes to spare after it.
class Encoder {
public:
    explicit Encoder(TextEncoding encoding) : encoding_(encoding) {}
    /// Whether texts are written as UTF-8 (rather than a byte per character).
    [[nodiscard]] bool utf8() const { return encoding_ == TextEncoding::Shown; }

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

/// Sets `renderings` to the rendering of each column, by index.
void readRenderings(const LogTable& table, std::vector<Rendering>& renderings) {
    renderings.resize(static_cast<std::size_t>(table.columnCount()));
    for (std::size_t column = 0; column < renderings.size(); ++column)
        renderings[column] = table.columnRendering(static_cast<int>(column));
}

/// The rendering of each column, by index.
[[nodiscard]] std::vector<Rendering> columnRenderings(const LogTable& table) {
    std::vector<Rendering> renderings;
    readRenderings(table, renderings);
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

/// `text` between quotes, escaped; room for 2 + kMostPerByte × its size.
template <typename Format> char* quotedText(char* p, std::string_view text, bool utf8) {
    *p++ = '"';
    p = Format::escaped(p, text, utf8);
    *p++ = '"';
    return p;
}

/// `text`, whose traits are `traits`, between quotes where it needs them and as it is otherwise;
/// room for 2 + kMostPerByte × its size.
template <typename Format>
char* writtenText(char* p, std::string_view text, std::uint8_t traits, bool utf8) {
    if (Format::quoted(traits)) return quotedText<Format>(p, text, utf8);
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

/// A text that render(p) writes at p, known to need no escaping and to have `traits` (a comma
/// or not): between quotes where the format quotes such a text.
template <typename Format, typename Render>
[[gnu::always_inline]] inline char* renderedText(char* p, std::uint8_t traits, Render&& render) {
    if (!Format::quoted(traits)) return render(p);
    *p++ = '"';
    p = render(p);
    *p++ = '"';
    return p;
}

/// A caption, message or edited row caption, of any length, in the encoding asked for.
template <typename Format>
void writeText(OutputBuffer& out, Encoder& encode, std::string_view bytes) {
    const std::string_view text = encode(bytes);
    if (!Format::quoted(scanText(text))) {
        out.append(text);
        return;
    }
    // In pieces, so that any length fits the buffer.
    constexpr std::size_t kPiece = 1024;
    out.put('"');
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const std::string_view piece = text.substr(at, kPiece);
        out.commit(
            Format::escaped(out.room(Format::kMostPerByte * piece.size()), piece, encode.utf8()));
    }
    out.put('"');
}

/// fieldText for a text that copiedPlain could not vouch for.
template <typename Format>
[[gnu::noinline]] char* lookedAt(char* p, Encoder& encode, std::string_view text, bool endsAtZero) {
    if (endsAtZero) text = upToZero(text);
    std::uint8_t traits = scanText(text);
    if (!encode.keepsBytes(traits)) {
        text = encode(text);
        traits = scanText(text);
    }
    return writtenText<Format>(p, text, traits, encode.utf8());
}

/// Where a plain text starts, past its opening quote if the format gives it one.
template <typename Format> [[gnu::always_inline]] inline char* plainStart(char* p) {
    return kPlainQuoted<Format> ? p + 1 : p;
}

/// Ends a plain text written from plainStart(p) to `end`: its quotes, if the format gives it
/// some.
template <typename Format> [[gnu::always_inline]] inline char* plainEnd(char* p, char* end) {
    if constexpr (kPlainQuoted<Format>) {
        *p = '"';
        *end++ = '"';
    }
    return end;
}

/// A text taken from a field or a rendering of one, written in the encoding asked for and
/// ended at its first zero byte where `endsAtZero`; kSlack bytes after it must be readable.
template <typename Format>
[[gnu::always_inline]] inline char* fieldText(char* p, Encoder& encode, std::string_view text,
                                              bool endsAtZero) {
    char* start = plainStart<Format>(p);
    const std::size_t plain = copiedPlain<Format>(start, text, endsAtZero);
    if (plain == kLookCloser) return lookedAt<Format>(p, encode, text, endsAtZero);
    return plainEnd<Format>(p, start + plain);
}

template <typename Format>
[[gnu::always_inline]] inline char* writeCell(char* p, Encoder& encode, Rendering rendering,
                                              Field field) {
    using field_render::writeRendering;
    if (field.empty()) return renderedText<Format>(p, 0, [](char* q) { return q; });
    // Each case renders with its rendering known, so the rendering's own dispatch folds away.
    switch (rendering) {
    case Rendering::ByLength: // digits, a minus and spaces: nothing to quote or escape
        return renderedText<Format>(
            p, 0, [&](char* q) { return writeRendering(q, Rendering::ByLength, field); });
    case Rendering::DateTime: // digits and punctuation, always with ", " and never a quote
        return renderedText<Format>(
            p, kCsvQuote, [&](char* q) { return writeRendering(q, Rendering::DateTime, field); });
    case Rendering::Text: // the field's own bytes, up to a zero byte
        return fieldText<Format>(p, encode, fieldChars(field), true);
    case Rendering::DateChars: {
        if (char* end = plainDateChars<Format>(plainStart<Format>(p), field.data(), field.size()))
            return plainEnd<Format>(p, end);
        std::array<char, maxFieldTextLength(Rendering::DateChars, 8) + kSlack> text{};
        const char* end = writeRendering(text.data(), Rendering::DateChars, field);
        return fieldText<Format>(p, encode, std::string_view(text.data(), end - text.data()),
                                 false);
    }
    }
    return p;
}

/// Writes row `row`, the `place`-th row written, of `table`: what starts it, its caption
/// (edited, or its number), its cells from `fields` (by column, emptied as they are taken), what
/// ends it.
template <typename Format>
[[gnu::always_inline]] inline void
writeTableRow(const LogTable& table, OutputBuffer& out, Encoder& encode,
              std::span<const Rendering> renderings, int row, int place, std::span<Field> fields) {
    if (const std::string* edited = table.editedCaption(row)) {
        out.commit(Format::rowStart(out.room(Format::kRowStartRoom), row, place));
        writeText<Format>(out, encode, *edited);
    } else {
        char* p = Format::rowStart(out.room(Format::kRowStartRoom + 2 + kDecimalRoom), row, place);
        out.commit(renderedText<Format>(
            p, 0, [&](char* q) { return writeDecimal(q, static_cast<std::uint32_t>(row) + 1); }));
    }
    if constexpr (!Format::kBeforeCells.empty()) out.append(Format::kBeforeCells);
    // Inlined by demand: called from the walk and from RowStream, the compiler left the cell
    // a call of its own, which made the CSV writing a quarter slower.
    const auto writeSeparatedCell = [&](char* p, std::size_t column, Field field)
        __attribute__((always_inline)) {
        if (Format::kFirstCellSeparated || column > 1) {
            for (const char c : Format::kCellSeparator)
                *p++ = c;
        }
        return writeCell<Format>(p, encode, renderings[column], field);
    };
    writeCells(out, fields, Format::kRowEnd, writeSeparatedCell);
}

/// Writes each row, or with kFiltered each row `choose` chooses, as writeTableRow writes it.
/// Returns how many rows it wrote. The filter is a template parameter so that the whole
/// table's walk pays nothing for it (its branch cost 2.4 % of the CSV writing).
template <typename Format, bool kFiltered>
[[gnu::always_inline]] inline int writeRows(const LogTable& table, OutputBuffer& out,
                                            Encoder& encode, const RowChoice* choose) {
    const std::vector<Rendering> renderings = columnRenderings(table);
    std::vector<Field> fields(renderings.size());
    int written = 0;
    int passed = 0; // the whole table's rows: a row the log no longer holds ends the pass
    table.forEachRow(fields, [&](int row, std::span<Field> rowFields) {
        ++passed;
        int place = row; // what comes before a row depends on whether one came
        if constexpr (kFiltered) {
            if (!(*choose)(row, rowFields)) {
                // Left out: its fields are taken all the same, as the walk wants.
                std::fill(rowFields.begin(), rowFields.end(), Field{});
                return;
            }
            place = written++;
        }
        writeTableRow<Format>(table, out, encode, renderings, row, place, rowFields);
    });
    return kFiltered ? written : passed;
}

template <typename Format>
int writeRows(const LogTable& table, OutputBuffer& out, Encoder& encode, const RowChoice* choose) {
    return choose != nullptr ? writeRows<Format, true>(table, out, encode, choose)
                             : writeRows<Format, false>(table, out, encode, nullptr);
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

namespace {

/// The CSV line of column captions.
void writeCsvCaptions(const LogTable& table, OutputBuffer& out, Encoder& encode) {
    for (int column = 0; column < table.columnCount(); ++column) {
        if (column > 0) out.append(Csv::kCellSeparator);
        writeText<Csv>(out, encode, table.columnCaption(column));
    }
    out.append(Csv::kRowEnd);
}

} // namespace

void writeCsv(const LogTable& table, OutputBuffer& out, TextEncoding encoding,
              const RowChoice* choose) {
    Encoder encode(encoding);
    writeCsvCaptions(table, out, encode);
    writeRows<Csv>(table, out, encode, choose);
}

/// What a RowStream keeps from row to row, so that a row costs no allocation of its own.
struct RowStream::Kept {
    explicit Kept(TextEncoding encoding) : encode(encoding) {}
    Encoder encode;
    std::vector<Rendering> renderings;
    std::vector<Field> fields;
};

RowStream::RowStream(const LogTable& table, OutputBuffer& out, StreamFormat format,
                     TextEncoding encoding)
    : table_(table), out_(out), format_(format), kept_(std::make_unique<Kept>(encoding)) {}

RowStream::~RowStream() = default;

void RowStream::writeColumns() {
    Encoder& encode = kept_->encode;
    if (format_ == StreamFormat::Csv) {
        writeCsvCaptions(table_, out_, encode);
        return;
    }
    out_.append("{\"columns\": [");
    for (int column = 0; column < table_.columnCount(); ++column) {
        if (column > 0) out_.append(Json::kCellSeparator);
        writeText<Json>(out_, encode, table_.columnCaption(column));
    }
    out_.append("]}\n");
}

void RowStream::writeRow(int row) {
    // The table may have gained columns since the last row.
    readRenderings(table_, kept_->renderings);
    table_.rowFields(row, kept_->fields);
    if (format_ == StreamFormat::Csv)
        writeTableRow<Csv>(table_, out_, kept_->encode, kept_->renderings, row, row, kept_->fields);
    else
        writeTableRow<JsonLines>(table_, out_, kept_->encode, kept_->renderings, row, row,
                                 kept_->fields);
}

void RowStream::writeOutcome(std::string_view outcome, std::string_view message) {
    Encoder& encode = kept_->encode;
    out_.append("{\"outcome\": ");
    writeText<Json>(out_, encode, outcome);
    out_.append(", \"message\": ");
    writeText<Json>(out_, encode, message);
    out_.append("}\n");
}

void writeJsonLines(const LogTable& table, LoadOutcome outcome, std::string_view message,
                    OutputBuffer& out, TextEncoding encoding, const std::vector<int>* rows) {
    RowStream stream(table, out, StreamFormat::JsonLines, encoding);
    stream.writeColumns();
    if (rows != nullptr) {
        for (const int row : *rows)
            stream.writeRow(row);
    } else {
        for (int row = 0; row < table.rowCount(); ++row)
            stream.writeRow(row);
    }
    stream.writeOutcome(outcomeName(outcome), message);
}

void writeJson(const LogTable& table, LoadOutcome outcome, std::string_view message,
               OutputBuffer& out, TextEncoding encoding, const RowChoice* choose) {
    Encoder encode(encoding);
    out.append("{\"outcome\": ");
    writeText<Json>(out, encode, outcomeName(outcome));
    out.append(", \"message\": ");
    writeText<Json>(out, encode, message);
    out.append(", \"columns\": [");
    for (int column = 0; column < table.columnCount(); ++column) {
        out.append(column > 0 ? ", {\"caption\": " : "{\"caption\": ");
        writeText<Json>(out, encode, table.columnCaption(column));
        out.append(", \"width\": ");
        char* p = out.room(16);
        out.commit(std::to_chars(p, p + 16, table.columnWidth(column)).ptr);
        out.put('}');
    }
    out.append("], \"rows\": [");
    const int written = writeRows<Json>(table, out, encode, choose);
    out.append(written > 0 ? "\n]}\n" : "]}\n");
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
