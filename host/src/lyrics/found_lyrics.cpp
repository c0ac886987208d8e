/*
 * Turns raw bytes into checked lyrics: size, cleaning, emptiness, limits and kind are settled in
 * that order, and the first failed check ends it with its reason.
 */
#include "lyrics/found_lyrics.h"
#include "lyrics/lrc_text.h"

namespace cantora::lyrics {

std::expected<FoundLyrics, std::string> lyrics_from_text(std::string_view bytes)
{
    if (bytes.size() > kMaxLyricsBytes)
        return std::unexpected("the lyrics are larger than " + std::to_string(kMaxLyricsBytes / 1024) + " KiB");
    auto text = clean_utf8(bytes);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::unexpected(std::string("the lyrics are empty"));
    // Checked again after cleaning, as that can lengthen the text: one invalid byte becomes the
    // three bytes of U+FFFD.
    if (auto refused = over_limits(text))
        return std::unexpected(*refused);
    auto kind = has_line_timestamps(text) ? LyricsKind::Synced : LyricsKind::Plain;
    // Line times with nothing to sing (a broken tag's empty entries) are no lyrics.
    if (kind == LyricsKind::Synced && !has_lyric_words(text))
        return std::unexpected(std::string("the lyrics are empty"));
    return FoundLyrics { kind, std::move(text) };
}

} // namespace cantora::lyrics
