#pragma once
// Lyrics in a song file's tags, read with TagLib from a file that is already open: ID3v2 SYLT frames
// become timed lines; LRC text in USLT, Vorbis LYRICS or SYNCEDLYRICS, MP4 ©lyr or APE lyrics counts as
// synced, other text as plain. Synced lyrics win over plain ones. Any thread; one call per file.
#include "lyrics/found_lyrics.h"
#include "platform/local_files.h"
#include <expected>
#include <optional>
#include <string>

namespace cantora::lyrics {

// Nothing when the tags hold no lyrics; an error when the file is no song TagLib can read or its lyrics are
// over the limits. `name` (the file's path) picks the format by its extension, else TagLib looks inside.
std::expected<std::optional<FoundLyrics>, std::string> read_tag_lyrics(
    platform::ReadOnlyFile& file, std::string const& name);

} // namespace cantora::lyrics
