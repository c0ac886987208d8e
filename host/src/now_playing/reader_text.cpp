/*
 * Converts and cleans text by way of whole code points. Trimming decodes the input, drops blanks
 * at both ends and encodes the rest again, so malformed bytes are replaced in the middle of a text
 * as well. The decoder moves forward on every call, which is what ends the trimming loop.
 */
#include "now_playing/reader_text.h"
#include <cstdint>
#include <vector>

namespace cantora::now_playing {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes the shortest form for the value: U+00E9 becomes C3 A9. The caller must pass no surrogate
// and nothing above U+10FFFF, since neither is checked here.
void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at `at`, advancing it; malformed sequences yield U+FFFD for one byte.
char32_t decode_utf8(std::string_view text, std::size_t& at)
{
    auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // Length by lead byte. Continuation bytes, C0, C1 and anything above F4 cannot start a valid
    // sequence and give 0.
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4
        : lead >= 0xE0 && lead <= 0xEF        ? 3
        : lead >= 0xC2 && lead <= 0xDF        ? 2
                                              : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
    // and 4.
    char32_t cp = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        std::uint8_t next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is given up, so the bytes after it are decoded afresh: E2 41 42
            // yields U+FFFD, "A" and "B".
            ++at;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Length 2 needs no test because leads C0 and C1 were already refused. E0 80 80 would decode
    // to 0 and is rejected here.
    bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return cp;
}

bool is_white_space(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680
        || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F
        || cp == 0x3000;
}

} // namespace

std::string utf8_from_utf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // The bound is checked before the next unit is read, so a high surrogate at the very end
        // falls through to the replacement.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_utf8(out, kReplacement);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::string trim_white_space(std::string_view utf8)
{
    std::vector<char32_t> points;
    points.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();)
        points.push_back(decode_utf8(utf8, at));
    std::size_t first = 0;
    std::size_t last = points.size();
    while (first < last && is_white_space(points[first]))
        ++first;
    // The test against `first` stops this loop on text that is all blanks, which comes out empty.
    while (last > first && is_white_space(points[last - 1]))
        --last;
    std::string out;
    // Only a first guess: one malformed byte grows to the three bytes of U+FFFD, so the result can
    // be longer than the input.
    out.reserve(utf8.size());
    for (std::size_t i = first; i < last; ++i)
        append_utf8(out, points[i]);
    return out;
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        // A plain range test does not depend on the locale and leaves the bytes of multi-byte
        // characters alone.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

} // namespace cantora::now_playing
