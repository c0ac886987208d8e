/*
 * Reads and writes UTF-8 one character at a time. The loops over UTF-8 text advance by the length
 * decode_utf8_char returns, which is at least one even for malformed input, so they end and agree
 * on where characters start. Code points are encoded through append_utf8, which replaces what
 * UTF-8 cannot carry. cut_utf8 is the exception: it looks at raw bytes near the limit and does not
 * validate.
 */
#include "base/utf8.h"

namespace cantora {

namespace {

constexpr Utf8Char kInvalidByte { kReplacementCharacter, 1, false };

bool is_surrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

} // namespace

// The lead byte gives the sequence length and the first bits of the code, and each continuation
// byte adds six more. E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC. The text must not
// be empty, because the first byte is read unchecked.
Utf8Char decode_utf8_char(std::string_view text)
{
    auto const lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return { lead, 1, true };
    std::size_t length;
    char32_t code;
    // The smallest code that needs this length; anything below it is an overlong form. C0 80
    // decodes to 0, which is under 0x80, and is refused.
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return kInvalidByte;
    }
    if (text.size() < length)
        return kInvalidByte;
    for (std::size_t k = 1; k < length; ++k) {
        auto const next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return kInvalidByte;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || is_surrogate(code))
        return kInvalidByte;
    return { code, length, true };
}

bool valid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        auto const c = decode_utf8_char(text.substr(at));
        // NUL decodes as a valid character, so it needs its own test.
        if (!c.valid || c.code == 0)
            return false;
        at += c.length;
    }
    return true;
}

std::string make_valid_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        auto const c = decode_utf8_char(bytes.substr(at));
        if (c.valid)
            out.append(bytes.substr(at, c.length));
        else
            append_utf8(out, kReplacementCharacter);
        at += c.length;
    }
    return out;
}

void append_utf8(std::string& out, char32_t code)
{
    // Replaced before the length is chosen, so the branches below only see codes that fit in one
    // to four bytes.
    if (code > 0x10FFFF || is_surrogate(code))
        code = kReplacementCharacter;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string cut_utf8(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return std::string(text);
    // text[cut] is the first byte left out, and it exists because the text is longer than the
    // limit. Cutting 61 C3 A9 to 2 bytes finds the continuation byte A9, steps back to C3 and
    // keeps only 61. If only continuation bytes precede the limit, the result is empty.
    std::size_t cut = max_bytes;
    // Step back over continuation bytes to the start of the character that straddles the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

std::string_view first_chars(std::string_view text, std::size_t limit)
{
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < limit; ++seen)
        at += decode_utf8_char(text.substr(at)).length;
    return text.substr(0, at);
}

std::u32string utf8_to_u32(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto const c = decode_utf8_char(text.substr(at));
        out.push_back(c.code);
        at += c.length;
    }
    return out;
}

std::string u32_to_utf8(std::u32string_view text)
{
    std::string out;
    // Three bytes cover each code up to U+FFFF; characters that take four may still make the
    // string grow.
    out.reserve(text.size() * 3);
    for (char32_t c : text)
        append_utf8(out, c);
    return out;
}

std::string utf16_to_utf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t const unit = text[i];
        bool const high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            append_utf8(out, unit); // a lone surrogate is written as U+FFFD
        }
    }
    return out;
}

std::size_t utf16_units(std::u32string_view text)
{
    std::size_t units = 0;
    for (char32_t c : text)
        units += c > 0xFFFF ? 2 : 1;
    return units;
}

std::size_t utf16_units(std::string_view utf8)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        auto const c = decode_utf8_char(utf8.substr(at));
        // An invalid byte decodes as U+FFFD and counts as one unit, so the total matches that of
        // the text after utf8_to_u32.
        units += c.code > 0xFFFF ? 2 : 1;
        at += c.length;
    }
    return units;
}

} // namespace cantora
