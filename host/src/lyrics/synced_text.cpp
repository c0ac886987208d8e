/*
 * Builds LRC text from timed entries that may hold whole lines or single words. A first pass looks
 * for line breaks between entries: if there are any, they mark the lines and the entries get word
 * times within them, else each entry is a line of its own.
 */
#include "lyrics/synced_text.h"
#include "lyrics/lrc_text.h"
#include <algorithm>
#include <cstdio>

namespace cantora::lyrics {

namespace {

// Minutes of an LRC time tag have at most three digits.
constexpr std::int64_t kLastMs = 999LL * 60'000 + 59'990;

std::string time_of(std::int64_t ms)
{
    // Clamped so the minutes fit their three digits. Hundredths are cut, not rounded: 62,509 ms
    // gives "01:02.50".
    ms = std::clamp<std::int64_t>(ms, 0, kLastMs);
    char out[16];
    std::snprintf(out, sizeof out, "%02lld:%02lld.%02lld", static_cast<long long>(ms / 60'000),
        static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms / 10 % 100));
    return out;
}

bool is_break(char c)
{
    return c == '\n' || c == '\r';
}

std::string without_breaks(std::string_view text)
{
    std::string out;
    for (char c : text)
        out += is_break(c) ? ' ' : c;
    return out;
}

} // namespace

std::expected<std::string, std::string> lrc_from_timed_text(std::vector<TimedText> const& entries)
{
    if (entries.size() > kMaxLyricsLines * 20)
        return std::unexpected("the synced lyrics have more than " + std::to_string(kMaxLyricsLines * 20) + " entries");
    bool marks_breaks = false;
    // Only breaks between two entries count: one at the very start or end says nothing about how
    // the song is split.
    for (std::size_t i = 1; i < entries.size() && !marks_breaks; ++i) {
        auto const& text = entries[i].text;
        marks_breaks = (!text.empty() && is_break(text.front()))
            || (!entries[i - 1].text.empty() && is_break(entries[i - 1].text.back()));
    }
    std::string lrc;
    std::size_t lines = 0;
    bool open_line = false;
    bool break_before = true;
    for (auto const& entry : entries) {
        std::string_view text = entry.text;
        // Both flags are read before the breaks are stripped below, which would hide them. The
        // texts "Hel", "lo" and "\nBye" at 1000, 1500 and 2000 ms give
        // "[00:01.00]<00:01.00>Hel<00:01.50>lo", then "[00:02.00]<00:02.00>Bye" on the next line.
        bool starts_line = !marks_breaks || break_before || (!text.empty() && is_break(text.front()));
        break_before = !text.empty() && is_break(text.back());
        while (!text.empty() && is_break(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && is_break(text.back()))
            text.remove_suffix(1);
        if (starts_line) {
            if (open_line)
                lrc += '\n';
            if (++lines > kMaxLyricsLines)
                return std::unexpected(
                    "the synced lyrics have more than " + std::to_string(kMaxLyricsLines) + " lines");
            lrc += '[' + time_of(entry.ms) + ']';
            open_line = true;
            if (marks_breaks)
                lrc += '<' + time_of(entry.ms) + '>';
        } else {
            lrc += '<' + time_of(entry.ms) + '>';
        }
        // Breaks left inside an entry become spaces, as a real one would start a line without a
        // time.
        lrc += without_breaks(text);
        if (lrc.size() > kMaxLyricsBytes)
            return std::unexpected(
                "the synced lyrics are larger than " + std::to_string(kMaxLyricsBytes / 1024) + " KiB");
    }
    if (open_line)
        lrc += '\n';
    return lrc;
}

} // namespace cantora::lyrics
