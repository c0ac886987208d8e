#pragma once
// Lyrics found on the user's disk: in a song's tags, beside it or in the lyrics folder. Plain values.
#include <expected>
#include <string>
#include <string_view>

namespace cantora::lyrics {

enum class LyricsKind { Synced, Plain };

struct FoundLyrics {
    LyricsKind kind { LyricsKind::Plain };
    std::string text; // LRC text when synced; UTF-8, within the lyrics limits
};

// Synced when the text carries line times, else plain; refused when it is empty or over the limits.
std::expected<FoundLyrics, std::string> lyrics_from_text(std::string_view bytes);

} // namespace cantora::lyrics
