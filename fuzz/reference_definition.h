#pragma once

#include "logdef/definition_reader.h"
#include "logdef/log_definition.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillet::fuzz {

/// What reading a definition file must give: the definition, or the status and line of the
/// error.
struct ExpectedDefinition {
    std::optional<LogDefinition> definition;
    DefinitionStatus status = DefinitionStatus::MissingLine;
    int line = 0;
};

/// Works out from the file's bytes alone, along a different road than the reader (the whole
/// file in memory, the text-mode rules applied first, numbers through std::from_chars), what
/// reading it must give.
[[nodiscard]] ExpectedDefinition expectDefinition(std::span<const std::uint8_t> file);

/// The number a definition line must give, worked out independently of parseInteger.
[[nodiscard]] std::optional<std::int32_t> expectInteger(std::string_view text);

} // namespace quillet::fuzz
