#include "lyrics/lrc_text.h"
#include <algorithm>

namespace cantora::lyrics {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits from `at`, between `least` and `most` of them; answers the position after them or npos.
std::size_t digits(std::string_view text, std::size_t at, std::size_t least, std::size_t most)
{
    std::size_t n = 0;
    while (at + n < text.size() && is_digit(text[at + n]) && n < most + 1)
        ++n;
    if (n < least || n > most)
        return std::string_view::npos;
    return at + n;
}

bool line_time_at(std::string_view line)
{
    if (line.empty() || line[0] != '[')
        return false;
    auto at = digits(line, 1, 1, 3);
    if (at == std::string_view::npos || at >= line.size() || line[at] != ':')
        return false;
    at = digits(line, at + 1, 1, 2);
    if (at == std::string_view::npos || at >= line.size())
        return false;
    if (line[at] == '.' || line[at] == ':') {
        at = digits(line, at + 1, 1, 3);
        if (at == std::string_view::npos || at >= line.size())
            return false;
    }
    return line[at] == ']';
}

// Decodes one code point's length at `at`, or 0 when the bytes there are not valid UTF-8.
std::size_t valid_sequence(std::string_view s, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(at);
    if (b0 < 0x80)
        return 1;
    std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (length == 0 || b0 > 0xF4 || at + length > s.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    unsigned char b1 = byte(at + 1);
    if (b0 == 0xE0 && b1 < 0xA0)
        return 0; // overlong
    if (b0 == 0xED && b1 >= 0xA0)
        return 0; // surrogate
    if (b0 == 0xF0 && b1 < 0x90)
        return 0; // overlong
    if (b0 == 0xF4 && b1 >= 0x90)
        return 0; // above U+10FFFF
    return length;
}

} // namespace

bool has_line_timestamps(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        auto first = line.find_first_not_of(" \t\r\f\v");
        if (first != std::string_view::npos && line_time_at(line.substr(first)))
            return true;
        start = end + 1;
    }
    return false;
}

std::size_t count_lines(std::string_view text)
{
    if (text.empty())
        return 0;
    return std::size_t(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::string clean_utf8(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        auto length = valid_sequence(bytes, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        if (!(length == 1 && bytes[at] == '\0'))
            out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

std::optional<std::string> over_limits(std::string_view text)
{
    if (text.size() > kMaxLyricsBytes)
        return "the lyrics are larger than " + std::to_string(kMaxLyricsBytes / 1024) + " KiB";
    if (count_lines(text) > kMaxLyricsLines)
        return "the lyrics have more than " + std::to_string(kMaxLyricsLines) + " lines";
    return std::nullopt;
}

} // namespace cantora::lyrics
