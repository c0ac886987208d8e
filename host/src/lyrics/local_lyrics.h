#pragma once
// The user's own lyrics for a track: in the song file's tags, in a .lrc beside it, in the lyrics folder.
// Any thread; it reads files, so callers run it on the I/O pool.
#include "base/json.h"
#include "lyrics/found_lyrics.h"
#include "platform/local_files.h"
#include <optional>
#include <string>
#include <vector>

namespace cantora::lyrics {

// Most names read from a lyrics folder.
inline constexpr std::size_t kMaxFolderEntries = 100'000;

struct LocalQuery {
    std::optional<std::string> url; // the player's track URL; only file:// URLs are read
    std::string artist;
    std::string title;
    // Absent: ~/.lyrics when it exists. Empty: no folder. Else a full path, "~/" standing for home.
    std::optional<std::string> folder;
};

struct LocalCandidate {
    std::string source; // "file" (tags or the .lrc beside the song) or "folder"
    std::string id;     // "tags", "lrc", or the folder file's name
    std::string name;   // the file's name, for display
    FoundLyrics lyrics;
};

struct LocalProblem {
    std::string source;
    std::string message; // a sentence for the person, naming no more than the file's name
};

struct LocalAnswer {
    std::vector<LocalCandidate> candidates; // in order of precedence
    std::vector<LocalProblem> problems;
};

LocalAnswer find_local_lyrics(platform::LocalFiles& files, LocalQuery const& query);

// {candidates: [{source, id, name, kind: "synced"|"plain", text}], problems: [{source, message}]}
Json to_json(LocalAnswer const& answer);

} // namespace cantora::lyrics
