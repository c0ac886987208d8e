/*
 * Cleans text by decoding it to code points first, so that a multi-byte character is never split
 * or partly taken for a blank; ascii_lower alone works on bytes.
 */
#include "now_playing/reader_text.h"
#include "base/utf8.h"

namespace cantora::now_playing {

namespace {

bool is_white_space(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680
        || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F
        || cp == 0x3000;
}

} // namespace

std::string trim_white_space(std::string_view utf8)
{
    auto const points = utf8_to_u32(utf8);
    std::size_t first = 0;
    std::size_t last = points.size();
    // Text made only of blanks moves first up to last, so the second loop does not run and the
    // result is empty.
    while (first < last && is_white_space(points[first]))
        ++first;
    while (last > first && is_white_space(points[last - 1]))
        --last;
    return u32_to_utf8(std::u32string_view(points).substr(first, last - first));
}

std::string shown_text(std::string_view utf8)
{
    std::u32string kept;
    for (char32_t cp : utf8_to_u32(utf8)) {
        // Has to come before the range test, which would drop these controls and join words:
        // "a\tb" becomes "a b", and a CR LF pair gives two spaces.
        if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 || cp == 0x2029)
            kept += U' ';
        else if (cp >= 0x20 && (cp < 0x7F || cp > 0x9F))
            kept += cp;
    }
    return trim_white_space(u32_to_utf8(kept));
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

} // namespace cantora::now_playing
