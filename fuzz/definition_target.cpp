// Fuzz target: arbitrary bytes as a definition file, read from disk through TextModeFile.
// Whatever the bytes, reading must either give the definition an independent reading of the
// same bytes gives, or fail with the same status at the same line; no other exception.

#include "check.h"
#include "reference_definition.h"
#include "scratch_files.h"

#include "io/text_mode_file.h"
#include "logdef/definition_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using quillet::DefinitionError;
using quillet::LogDefinition;

bool isPlainLine(const std::string& text) {
    return text.size() <= 254 && std::none_of(text.begin(), text.end(), [](char c) {
               return c == '\n' || c == '\r' || c == '\0' || c == 0x1A;
           });
}

void checkSame(const LogDefinition& actual, const LogDefinition& expected) {
    QUILLET_FUZZ_CHECK(actual.logFileName == expected.logFileName);
    QUILLET_FUZZ_CHECK(actual.headerLength == expected.headerLength);
    QUILLET_FUZZ_CHECK(actual.versionByte1 == expected.versionByte1);
    QUILLET_FUZZ_CHECK(actual.versionByte2 == expected.versionByte2);
    QUILLET_FUZZ_CHECK(actual.recordMarker == expected.recordMarker);
    QUILLET_FUZZ_CHECK(actual.columnCaptions == expected.columnCaptions);
    QUILLET_FUZZ_CHECK(actual.headerLength >= 2);
    QUILLET_FUZZ_CHECK(isPlainLine(actual.logFileName));
    QUILLET_FUZZ_CHECK(
        std::all_of(actual.columnCaptions.begin(), actual.columnCaptions.end(), isPlainLine));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto path = quillet::fuzz::scratch().write("input.def", bytes);
    const auto expected = quillet::fuzz::expectDefinition(bytes);

    quillet::TextModeFile file(path);
    QUILLET_FUZZ_CHECK(file.isOpen());
    try {
        const LogDefinition definition = quillet::readDefinition(file);
        QUILLET_FUZZ_CHECK(expected.definition.has_value());
        checkSame(definition, *expected.definition);
    } catch (const DefinitionError& error) {
        QUILLET_FUZZ_CHECK(!expected.definition.has_value());
        QUILLET_FUZZ_CHECK(error.status() == expected.status);
        QUILLET_FUZZ_CHECK(error.line() == expected.line);
    }
    return 0;
}
