/*
 * Both writing a field's text and measuring it go through the same render call and differ only in
 * the sink passed.
 */
#include "fields/field_format.h"

#include "fields/field_render.h"

#include <array>
#include <cstring>

namespace quillet {

using namespace field_render;

Rendering renderingFor(std::string_view caption) {
    // Test order beats position in the caption: "A (x) (s)" gives Text. Only the opening is
    // matched, so "(sec)" does too.
    if (caption.find("(s") != std::string_view::npos) return Rendering::Text;
    if (caption.find("(t") != std::string_view::npos) return Rendering::DateTime;
    if (caption.find("(x") != std::string_view::npos) return Rendering::DateChars;
    return Rendering::ByLength;
}

std::size_t formatField(Rendering rendering, std::span<const std::uint8_t> field, char* out) {
    WritingSink sink(out);
    render(sink, rendering, field);
    return sink.length();
}

std::string formatField(Rendering rendering, std::span<const std::uint8_t> field) {
    std::array<char, kMaxFieldTextLength> text;
    // formatField fills the uninitialised buffer before the string constructor runs, and only the
    // returned length is copied.
    return std::string(text.data(), formatField(rendering, field, text.data()));
}

std::size_t fieldTextLength(Rendering rendering, std::span<const std::uint8_t> field) {
    CountingSink sink;
    render(sink, rendering, field);
    return sink.length();
}

} // namespace quillet
