/*
 * Scans lyrics text to tell synced from plain and worded from empty, repairs its encoding and
 * measures it against the limits. The two line tests share any_line and stop at the first line
 * that passes. They treat '\r' as a blank, so files with CRLF line ends need no conversion first.
 */
#include "lyrics/lrc_text.h"
#include "base/utf8.h"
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
    // Counts one digit past `most`, so a longer run is refused rather than cut: with `most` 3,
    // "1234:" stops at n = 4 and gives npos.
    while (at + n < text.size() && is_digit(text[at + n]) && n < most + 1)
        ++n;
    if (n < least || n > most)
        return std::string_view::npos;
    return at + n;
}

// In "[01:02.50]" the minutes end at index 3, the seconds at 6 and the fraction at 9, where the
// "]" must stand. The fraction may be left out, or follow a ":" instead of the dot. Only the
// number of digits is checked, not their value.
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

// Whether `holds` is true of some line of `text` (lines end at '\n').
template <class Test> bool any_line(std::string_view text, Test holds)
{
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (holds(text.substr(start, end - start)))
            return true;
        // Steps over the break; after a last '\n' this reaches the end, so no extra empty line is
        // tested.
        start = end + 1;
    }
    return false;
}

} // namespace

bool has_line_timestamps(std::string_view text)
{
    return any_line(text, [](std::string_view line) {
        auto first = line.find_first_not_of(" \t\r\f\v");
        return first != std::string_view::npos && line_time_at(line.substr(first));
    });
}

bool has_lyric_words(std::string_view text)
{
    return any_line(text, [](std::string_view line) {
        // Leading tags, then what is left without word times.
        for (;;) {
            auto first = line.find_first_not_of(" \t\r\f\v");
            if (first == std::string_view::npos || line[first] != '[')
                break;
            // A "[" without its "]" is left in place and then counts as a word.
            auto close = line.find(']', first);
            if (close == std::string_view::npos)
                break;
            line.remove_prefix(close + 1);
        }
        bool in_word_time = false;
        for (char c : line) {
            if (c == '<')
                in_word_time = true;
            else if (c == '>' && in_word_time)
                in_word_time = false;
            else if (!in_word_time && c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
                return true;
        }
        return false;
    });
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
    auto out = make_valid_utf8(bytes);
    // A NUL is a whole character in UTF-8, so erasing it last leaves the text valid.
    std::erase(out, '\0');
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
