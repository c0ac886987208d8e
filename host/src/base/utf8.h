#pragma once
// UTF-8, the one module of the host and the development service: one decoder (with the one replacement
// rule), one validator, one encoder, cuts on character boundaries, UTF-16 lengths and conversion.
// Pure functions, any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace cantora {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character at the start of non-empty `text`. Malformed input (a byte that never leads, a lone
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a sequence cut short) is one
// invalid byte: `valid` false, `code` U+FFFD, `length` 1, so the next step starts at the byte after it.
struct Utf8Char {
    char32_t code;
    std::size_t length;
    bool valid;
};
Utf8Char decode_utf8_char(std::string_view text);

// Well-formed UTF-8 without NUL bytes.
bool valid_utf8(std::string_view text);

// `bytes` as valid UTF-8: every invalid byte becomes U+FFFD; valid text comes back unchanged.
std::string make_valid_utf8(std::string_view bytes);

// Appends one code point; a surrogate or a value above U+10FFFF is written as U+FFFD.
void append_utf8(std::string& out, char32_t code);

// Cuts UTF-8 text to at most `max_bytes`, never inside a character.
std::string cut_utf8(std::string_view text, std::size_t max_bytes);
// The first `limit` characters of `text` (an invalid byte counts as one), never cutting inside one.
std::string_view first_chars(std::string_view text, std::size_t limit);

// Code points and back; invalid bytes decode as U+FFFD each.
std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
// The length in UTF-16 code units, the unit of JavaScript string offsets.
std::size_t utf16_units(std::u32string_view text);
std::size_t utf16_units(std::string_view utf8);

} // namespace cantora
