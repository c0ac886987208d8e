/*
 * Validates, cuts, decodes, encodes and measures Unicode text by working on the lead and
 * continuation bits directly. Only valid_utf8 judges its input; the other functions take
 * well-formed text for granted and do arithmetic on whatever they get. Bytes from outside
 * therefore have to be checked before they reach utf8_to_u32, whose result feeds u32_to_utf8 and
 * utf16_units.
 */
#include "base/utf8.h"

namespace cantora {

bool valid_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        char32_t code;
        // The smallest code point that needs this length. C0 AF decodes to 0x2F, which is below
        // 0x80, so it is refused as overlong.
        char32_t min;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap, and the loop below never reads
        // past the end.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string cut_utf8(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return std::string(text);
    // text[cut] exists because the text is longer than max_bytes. For 61 C3 A9 cut to 2 bytes,
    // text[2] is a continuation byte, so cut drops to 1 and only "a" is kept.
    std::size_t cut = max_bytes;
    // Step back over continuation bytes to the start of the character that straddles the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

std::u32string utf8_to_u32(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto const lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone sets the width. A stray continuation byte would count as the start
        // of a pair, hence the need for checked input.
        std::size_t const width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + width > text.size())
            break;
        char32_t value = width == 1 ? lead : lead & (width == 2 ? 0x1F : width == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < width; ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += width;
    }
    return out;
}

std::string u32_to_utf8(std::u32string_view text)
{
    std::string out;
    // Three bytes each is enough up to U+FFFF; text with many higher code points makes the string
    // grow.
    out.reserve(text.size() * 3);
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // U+1F600 splits into 0, 1F, 18 and 0, giving F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::size_t utf16_units(std::u32string_view text)
{
    // Code points above U+FFFF take a surrogate pair in UTF-16, so they count twice.
    std::size_t units = 0;
    for (char32_t c : text)
        units += c > 0xFFFF ? 2 : 1;
    return units;
}

} // namespace cantora
