#pragma once
// The user's own lyrics for a track: in the song file's tags, in a .lrc beside it, in the lyrics folder.
// Any thread; it reads files, so callers run it on threads of their own (FileReadingQueue).
#include "base/json.h"
#include "lyrics/found_lyrics.h"
#include "lyrics/song_tag_reading.h"
#include "platform/local_files.h"
#include "platform/text_charsets.h"
#include <optional>
#include <string>
#include <string_view>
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

// Why a file gave nothing, in the few kinds the document words for the person.
enum class ProblemReason { NotRegular, LinkLoop, Permission, TooLong, NotSong, Unreadable, Folder };

std::string_view to_string(ProblemReason reason);

// The kind of one of this module's own failure texts (a file's, a tag's or the limits').
ProblemReason reason_of(std::string_view message);

struct LocalProblem {
    std::string source;
    std::string message; // the whole reason in English, for logs and tests
    ProblemReason reason { ProblemReason::Unreadable };
    std::string name; // the file's name; empty for the lyrics folder itself
};

struct LocalAnswer {
    std::vector<LocalCandidate> candidates; // in order of precedence
    std::vector<LocalProblem> problems;
};

// What reads the user's files. `tags` null: the song file's tags are not read (no isolated reader on this
// system); `charsets` null: a lyrics file that is not Unicode is read as Windows-1252.
struct LocalReaders {
    platform::LocalFiles& files;
    SongTagReading* tags { nullptr };
    platform::TextCharsets* charsets { nullptr };
};

LocalAnswer find_local_lyrics(LocalReaders const& readers, LocalQuery const& query);

// {candidates: [{source, id, name, kind: "synced"|"plain", text}], problems: [{source, reason, name, message}]}
Json to_json(LocalAnswer const& answer);

} // namespace cantora::lyrics
