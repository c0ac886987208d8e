#include "lyrics/name_fold.h"

namespace cantora::lyrics {

namespace {

char32_t lower(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs letters as upper (even) then lower, with an odd run between 0x139 and 0x148
        // and between 0x179 and 0x17E.
        bool odd_run = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool upper = odd_run ? (c % 2 == 1) : (c % 2 == 0);
        return upper ? c + 1 : c;
    }
    return c;
}

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string safe_part(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        if (c == '/')
            c = '_';
    }
    return out;
}

} // namespace

std::string fold_name(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto b0 = static_cast<unsigned char>(utf8[i]);
        // Only two-byte sequences hold the letters folded here; everything else is copied byte for byte.
        if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < utf8.size()
            && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            char32_t c = (char32_t(b0 & 0x1F) << 6) | char32_t(static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            append_utf8(out, lower(c));
            i += 2;
            continue;
        }
        out += b0 < 0x80 ? char(lower(b0)) : char(b0);
        ++i;
    }
    return out;
}

std::vector<std::string> folder_file_names(std::string_view artist, std::string_view title)
{
    if (title.empty())
        return {};
    if (artist.empty())
        return { safe_part(title) + ".lrc" };
    auto a = safe_part(artist);
    auto t = safe_part(title);
    return { a + "-" + t + ".lrc", a + " - " + t + ".lrc" };
}

std::string sibling_lrc_path(std::string_view song_path)
{
    auto slash = song_path.rfind('/');
    auto dot = song_path.rfind('.');
    bool has_extension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
    std::string out(has_extension ? song_path.substr(0, dot) : song_path);
    return out + ".lrc";
}

} // namespace cantora::lyrics
