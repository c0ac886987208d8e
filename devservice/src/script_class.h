#pragma once
// Which script a code point belongs to, as the analyser needs it. Pure functions, any thread.

namespace devservice {

bool is_han(char32_t c);
bool is_kana(char32_t c); // Hiragana or Katakana script, or the prolonged sound mark
bool is_hangul_syllable(char32_t c);

} // namespace devservice
