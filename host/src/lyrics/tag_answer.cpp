/*
 * Turns a TagAnswer into bytes and back: a first line that names the outcome, then the lyrics or
 * the message, unescaped, up to the end. tag_answer_for reads a file's tags and encodes what comes
 * out; decode_tag_answer takes such bytes apart. Both directions use the same marks, each ending
 * in its line break.
 */
#include "lyrics/tag_answer.h"
#include "base/utf8.h"
#include "lyrics/lrc_text.h"
#include "lyrics/tag_lyrics.h"

namespace cantora::lyrics {

namespace {

constexpr std::string_view kNone = "none\n";
constexpr std::string_view kSynced = "synced\n";
constexpr std::string_view kPlain = "plain\n";
constexpr std::string_view kProblem = "problem\n";
constexpr std::size_t kMaxProblemBytes = 300;

} // namespace

std::string encode_tag_answer(TagAnswer const& answer)
{
    if (!answer)
        return std::string(kProblem) + answer.error();
    if (!*answer)
        return std::string(kNone);
    auto const& found = **answer;
    return std::string(found.kind == LyricsKind::Synced ? kSynced : kPlain) + found.text;
}

TagAnswer decode_tag_answer(std::string_view bytes)
{
    if (bytes == kNone)
        return std::optional<FoundLyrics>();
    if (bytes.starts_with(kProblem)) {
        auto message = cut_utf8(clean_utf8(bytes.substr(kProblem.size())), kMaxProblemBytes);
        return std::unexpected(message.empty() ? std::string("the song's tags cannot be read") : message);
    }
    bool synced = bytes.starts_with(kSynced);
    if (!synced && !bytes.starts_with(kPlain))
        return std::unexpected(std::string("the song file's reader gave an answer that cannot be understood"));
    // The mark only tells how many bytes to cut off. Whether the lyrics are synced, and whether
    // they keep the limits, is worked out again from the text.
    auto found = lyrics_from_text(bytes.substr(synced ? kSynced.size() : kPlain.size()));
    if (!found)
        return std::unexpected(found.error());
    return std::optional<FoundLyrics>(std::move(*found));
}

std::string tag_answer_for(platform::ReadOnlyFile& file, std::string const& name)
{
    return encode_tag_answer(read_tag_lyrics(file, name));
}

} // namespace cantora::lyrics
