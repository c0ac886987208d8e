#pragma once
// File-name comparison for the lyrics folder: case-insensitive for Latin, Greek and Cyrillic letters.
// Pure, any thread.
#include <string>
#include <string_view>
#include <vector>

namespace cantora::lyrics {

// Lower-cases the letters of the alphabets named above; every other code point stays as it is.
std::string fold_name(std::string_view utf8);

// Lyrics-folder names from a track: "Artist-Title.lrc" and "Artist - Title.lrc" (a "/" becomes "_"),
// or "Title.lrc" without an artist.
std::vector<std::string> folder_file_names(std::string_view artist, std::string_view title);

// The same song's file name with ".lrc" in place of its extension.
std::string sibling_lrc_path(std::string_view song_path);

} // namespace cantora::lyrics
