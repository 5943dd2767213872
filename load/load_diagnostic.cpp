/*
 * Turns what ended a load into a LoadDiagnostic, and a diagnostic into one line of text. Failures
 * arrive as exceptions, which failureDiagnostic() rethrows to sort by type, while a version
 * mismatch is no exception and goes through versionDiagnostic(). Diagnostics keep file names raw;
 * they are escaped by visibleName() only when text() or a place prefix is built.
 */
#include "load/load_diagnostic.h"

#include "fields/hex.h"
#include "io/binary_file.h"
#include "logdef/definition_reader.h"
#include "logdef/log_definition.h"
#include "logfile/record_reader.h"

#include <algorithm>
#include <new>

namespace quillet {

namespace {

/// The length of the well-formed UTF-8 sequence at the start of `bytes`, and its code point;
/// a length of 0 where none starts.
struct Utf8Sequence {
    std::size_t length = 0;
    char32_t codePoint = 0;
};

// `bytes` must not be empty, since the first byte is read unchecked. The lead byte gives the
// length and the top bits, and each following byte adds six more: C3 A9 gives 0x03, then 0x03 << 6
// | 0x29 = 0xE9.
Utf8Sequence sequenceAt(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the name counts as malformed; without this the loop would
    // read past the view.
    if (bytes.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values beyond Unicode and surrogates. C0 AF, for example, decodes to
    // 0x2F, which is below the 0x80 that two bytes must reach.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    return {length, codePoint};
}

/// Characters that take no room on screen: controls, the soft hyphen, zero-width and
/// direction marks, invisible operators and the byte-order mark.
bool isInvisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

} // namespace

// A name starting with a byte-order mark gets "\xEF\xBB\xBF" in front. A backslash already in the
// name passes unchanged, so the result is for reading and cannot be turned back reliably.
std::string visibleName(std::string_view name) {
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        const Utf8Sequence sequence = sequenceAt(name.substr(i));
        if (sequence.length > 0 && !isInvisible(sequence.codePoint)) {
            shown += name.substr(i, sequence.length);
            i += sequence.length;
            continue;
        }
        // An invisible character is escaped whole; a byte that starts no sequence alone.
        for (std::size_t end = i + std::max<std::size_t>(sequence.length, 1); i < end; ++i) {
            shown += "\\x";
            shown += hexDigits(static_cast<std::uint8_t>(name[i]));
        }
    }
    return shown;
}

namespace {

/// Room enough for a diagnostic and the message of the host that tells it.
constexpr std::size_t kFailureRoom = std::size_t{64} << 10;

} // namespace

// The room is left uninitialised, as its bytes are never read; only its size matters.
FailureRoom::FailureRoom() : room_(std::make_unique_for_overwrite<char[]>(kFailureRoom)) {}

std::string LoadDiagnostic::text() const {
    if (kind == FailureKind::None) return {};
    // Tests whether a byte is present, not its value, so byte 0 is still reported. A byte takes
    // precedence over a line.
    if (byte) return logPlace(file, *byte) + reason;
    if (line > 0) return definitionPlace(file, line) + reason;
    return visibleName(file) + ": " + reason;
}

// 10 gives "0A", while 256 gives "256" and -1 gives "-1". The range check must come first, because
// the cast would cut 256 down to 00.
std::string hexByte(std::int32_t value) {
    if (value < 0 || value > 0xFF) return std::to_string(value);
    return std::string(hexDigits(static_cast<std::uint8_t>(value)));
}

std::string definitionPlace(std::string_view definitionPath, int line) {
    return visibleName(definitionPath) + ":" + std::to_string(line) + ": ";
}

std::string logPlace(std::string_view logFileName, std::uint64_t position) {
    return visibleName(logFileName) + ": byte " + std::to_string(position) + ": ";
}

LoadDiagnostic definitionDiagnostic(std::string_view definitionPath, const DefinitionError& error) {
    return {FailureKind::MalformedDefinition, std::string(definitionPath), error.line(),
            std::nullopt, error.what()};
}

// Copying the name and the reason allocates, so a caller handling exhausted memory has to release
// its FailureRoom first. The handlers are tried in order, so the specific types must stay ahead of
// std::exception, which would otherwise catch std::bad_alloc too.
LoadDiagnostic failureDiagnostic(const std::exception_ptr& failure, std::string_view file,
                                 std::optional<std::uint64_t> reached) {
    const std::string name(file);
    try {
        std::rethrow_exception(failure);
    } catch (const DefinitionError& error) {
        return definitionDiagnostic(file, error);
    } catch (const LogFormatError& error) {
        return {FailureKind::MalformedLog, name, 0, error.position(), error.what()};
    } catch (const LogReadError& error) {
        return {FailureKind::UnreadableLog, name, 0, error.position(), error.what()};
    } catch (const std::bad_alloc&) {
        return {FailureKind::OutOfMemory, name, 0, reached, "the memory ran out"};
    } catch (const std::exception& error) {
        return {FailureKind::Other, name, 0, reached, error.what()};
    } catch (...) {
        return {FailureKind::Other, name, 0, reached, "an unknown failure"};
    }
}

// Only the first `found.count` bytes are shown, so a short log lists fewer, and an empty one reads
// "no version bytes".
LoadDiagnostic versionDiagnostic(const LogDefinition& definition, const VersionBytes& found) {
    std::string bytes;
    for (std::size_t i = 0; i < found.count; ++i) {
        if (i > 0) bytes += ' ';
        bytes += hexByte(found.bytes[i]);
    }
    return {FailureKind::WrongVersion, definition.logFileName, 0, 0,
            (found.count == 0 ? std::string("no version bytes") : "version bytes " + bytes) +
                ", the definition wants " + hexByte(definition.versionByte1) + " " +
                hexByte(definition.versionByte2)};
}

} // namespace quillet
