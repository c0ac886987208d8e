#pragma once
// UTF-8 to code points and back, and UTF-16 lengths (the unit of analysis offsets). Pure functions, any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace devservice {

// Decodes valid UTF-8 (the JSON parser has checked it); a truncated sequence ends the text.
std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);
std::size_t utf16_units(std::u32string_view text);

bool is_han(char32_t c);
bool is_kana(char32_t c);  // Hiragana or Katakana script, or the prolonged sound mark
bool is_hangul_syllable(char32_t c);

}  // namespace devservice
