#pragma once
// Kana readings: katakana folded to hiragana, and Hepburn romanisation. Pure functions, any thread.
#include <string>
#include <string_view>

namespace devservice {

// Katakana U+30A1..U+30F6 become the hiragana 0x60 below them; everything else stays.
std::string to_hiragana(std::string_view text);

// Modified Hepburn of a kana reading: digraphs (きゃ kya, しゃ sha), っ doubling the next consonant (っち tchi),
// ん before a vowel or y written n', ー lengthening the vowel before it with a macron. Characters that are
// not kana are kept as they are.
std::string hepburn(std::string_view kana);

} // namespace devservice
