#pragma once
// The answer of the program's reading mode about one song file's tags, as the bytes the reader process
// writes and the host reads back. Pure, any thread.
#include "lyrics/found_lyrics.h"
#include "platform/local_files.h"
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace cantora::lyrics {

// Lyrics found, none, or why the tags gave none.
using TagAnswer = std::expected<std::optional<FoundLyrics>, std::string>;

// Starts the reading mode: `<program> --read-song-tags <file name>` with the song open as descriptor 3.
inline constexpr std::string_view kReadSongTagsFlag = "--read-song-tags";

std::string encode_tag_answer(TagAnswer const& answer);

// Checks the answer as outside input: the reader has just parsed a file that may be hostile.
TagAnswer decode_tag_answer(std::string_view bytes);

// What the reading mode writes for a file: its tags read with TagLib, encoded.
std::string tag_answer_for(platform::ReadOnlyFile& file, std::string const& name);

} // namespace cantora::lyrics
