#include "load/load_diagnostic.h"

#include "fields/hex.h"
#include "logdef/definition_reader.h"
#include "logdef/log_definition.h"

namespace quillet {

std::string LoadDiagnostic::text() const {
    if (kind == FailureKind::None) return {};
    if (byte) return logPlace(file, *byte) + reason;
    if (line > 0) return definitionPlace(file, line) + reason;
    return file + ": " + reason;
}

std::string hexByte(std::int32_t value) {
    if (value < 0 || value > 0xFF) return std::to_string(value);
    return std::string(hexDigits(static_cast<std::uint8_t>(value)));
}

std::string definitionPlace(std::string_view definitionPath, int line) {
    return std::string(definitionPath) + ":" + std::to_string(line) + ": ";
}

std::string logPlace(std::string_view logFileName, std::uint64_t position) {
    return std::string(logFileName) + ": byte " + std::to_string(position) + ": ";
}

LoadDiagnostic definitionDiagnostic(std::string_view definitionPath, const DefinitionError& error) {
    return {FailureKind::MalformedDefinition, std::string(definitionPath), error.line(),
            std::nullopt, error.what()};
}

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
