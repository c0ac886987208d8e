#pragma once
// UTF-8: checks on raw bytes, cuts on character boundaries, code points and back, UTF-16 lengths. The one
// UTF-8 module of the host and the development service. Pure functions, any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace cantora {

// Well-formed UTF-8 without NUL bytes: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text);

// Cuts UTF-8 text to at most `max_bytes`, never inside a character.
std::string cut_utf8(std::string_view text, std::size_t max_bytes);

// Decodes checked UTF-8 (valid_utf8, or a JSON parser's check) into code points; a sequence cut short
// at the end ends the text.
std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);
// The length in UTF-16 code units, the unit of JavaScript string offsets.
std::size_t utf16_units(std::u32string_view text);

} // namespace cantora
