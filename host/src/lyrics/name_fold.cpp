#include "lyrics/name_fold.h"
#include "base/utf8.h"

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
    for (std::size_t at = 0; at < utf8.size();) {
        auto const c = decode_utf8_char(utf8.substr(at));
        // Bytes that are not UTF-8 are copied as they are: a file name on disk may hold them.
        if (c.valid)
            append_utf8(out, lower(c.code));
        else
            out += utf8[at];
        at += c.length;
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
