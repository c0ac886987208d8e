/*
 * Collects the lyrics on the user's disk for one track into a single LocalAnswer, filled in order
 * of precedence: the song's tags, the .lrc beside it, then the lyrics folder. A failure in one
 * source does not keep the next from being tried, so an answer can hold both candidates and
 * problems. Failures are told apart by their English words, so rewording an error text can change
 * the kind reason_of gives it.
 */
#include "lyrics/local_lyrics.h"
#include "lyrics/file_url.h"
#include "lyrics/lrc_text.h"
#include "lyrics/lyrics_file_text.h"
#include "lyrics/name_fold.h"

namespace cantora::lyrics {

namespace {

std::string base_name(std::string_view path)
{
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A lyrics file's text, in whatever encoding it came, as lyrics.
std::expected<FoundLyrics, std::string> lyrics_from_file(LocalReaders const& readers, std::string const& path)
{
    // The limit here is on the file's own bytes; lyrics_from_text applies it again to the decoded
    // text, which can be longer, as a Windows-1252 byte above 0x7F takes two or three bytes in
    // UTF-8.
    auto bytes = platform::read_small_file(readers.files, path, kMaxLyricsBytes);
    if (!bytes)
        return std::unexpected(bytes.error());
    return lyrics_from_text(lyrics_file_text(*bytes, readers.charsets));
}

void from_song_file(LocalReaders const& readers, std::string const& url, LocalAnswer& answer)
{
    auto path = path_from_file_url(url);
    if (!path) {
        // This one error, compared by its exact words, passes quietly: a track that is not a local
        // file is no problem to report.
        if (path.error() != "not a local file")
            answer.problems.push_back({ "file", path.error(), ProblemReason::Unreadable, {} });
        return;
    }
    auto name = base_name(*path);
    if (auto song = readers.files.open_regular(*path); !song) {
        answer.problems.push_back({ "file", name + ": " + song.error(), reason_of(song.error()), name });
    } else if (readers.tags) {
        // Three outcomes: an error becomes a problem, an answer without lyrics adds nothing, and
        // lyrics become a candidate.
        if (auto tags = readers.tags->read(**song, *path, name); !tags)
            answer.problems.push_back({ "file", name + ": " + tags.error(), reason_of(tags.error()), name });
        else if (*tags)
            answer.candidates.push_back({ "file", "tags", name, std::move(**tags) });
    }

    auto lrc_path = sibling_lrc_path(*path);
    auto lrc_name = base_name(lrc_path);
    auto found = lyrics_from_file(readers, lrc_path);
    if (!found) {
        if (found.error() != "the file does not exist")
            answer.problems.push_back({ "file", lrc_name + ": " + found.error(), reason_of(found.error()), lrc_name });
        return;
    }
    answer.candidates.push_back({ "file", "lrc", lrc_name, std::move(*found) });
}

// Gives the full path of the folder to search, or nothing when there is none. Only the default
// folder is checked for existence here; a given one is first touched when from_folder lists it.
std::optional<std::string> folder_path(
    platform::LocalFiles& files, std::optional<std::string> const& folder, LocalAnswer& answer)
{
    auto home = files.home_folder();
    if (!folder) {
        if (home && files.is_folder(*home + "/.lyrics"))
            return *home + "/.lyrics";
        return std::nullopt;
    }
    if (folder->empty())
        return std::nullopt;
    std::string path = *folder;
    if (path == "~" || path.starts_with("~/")) {
        if (!home) {
            answer.problems.push_back({ "folder", "the home folder is not known", ProblemReason::Folder, {} });
            return std::nullopt;
        }
        // Dropping just the "~" keeps the slash: with the home "/home/me", "~/Lyrics" becomes
        // "/home/me/Lyrics". A form such as "~other/x" is not expanded and is refused below as no
        // full path.
        path = *home + path.substr(1);
    }
    if (!path.starts_with('/')) {
        answer.problems.push_back({ "folder", "the lyrics folder must be a full path", ProblemReason::Folder, {} });
        return std::nullopt;
    }
    return path;
}

void from_folder(LocalReaders const& readers, LocalQuery const& query, LocalAnswer& answer)
{
    auto& files = readers.files;
    auto folder = folder_path(files, query.folder, answer);
    if (!folder)
        return;
    auto wanted = folder_file_names(query.artist, query.title);
    if (wanted.empty())
        return;
    auto names = files.list_folder(*folder, kMaxFolderEntries);
    if (!names) {
        answer.problems.push_back(
            { "folder", "the lyrics folder cannot be read: " + names.error(), ProblemReason::Folder, {} });
        return;
    }
    // The wanted names are tried in order, so "Artist-Title.lrc" wins over "Artist - Title.lrc"
    // wherever they stand in the listing. Several files can match one wanted name when they differ
    // only in case; the first that gives lyrics ends the search, and those that failed before it
    // leave their problems.
    for (auto const& want : wanted) {
        auto folded = fold_name(want);
        for (auto const& name : *names) {
            if (fold_name(name) != folded)
                continue;
            // Opened by the name as listed, not the folded one, which may not exist on a
            // case-sensitive disk.
            auto found = lyrics_from_file(readers, *folder + "/" + name);
            if (!found) {
                answer.problems.push_back({ "folder", name + ": " + found.error(), reason_of(found.error()), name });
                continue;
            }
            answer.candidates.push_back({ "folder", name, name, std::move(*found) });
            return;
        }
    }
}

bool has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

std::string_view to_string(ProblemReason reason)
{
    switch (reason) {
    case ProblemReason::NotRegular:
        return "notRegular";
    case ProblemReason::LinkLoop:
        return "linkLoop";
    case ProblemReason::Permission:
        return "permission";
    case ProblemReason::TooLong:
        return "tooLong";
    case ProblemReason::NotSong:
        return "notSong";
    case ProblemReason::Unreadable:
        return "unreadable";
    case ProblemReason::Folder:
        return "folder";
    }
    return "unreadable";
}

// The tests run from top to bottom and the first phrase found wins; a text with no known phrase is
// Unreadable. Callers pass the error without the file name they put before it in the message, so a
// song called "tags.mp3" does not become NotSong through that prefix.
ProblemReason reason_of(std::string_view message)
{
    if (has(message, "not a regular file") || has(message, "a folder, not a file"))
        return ProblemReason::NotRegular;
    if (has(message, "symbolic links"))
        return ProblemReason::LinkLoop;
    if (has(message, "no permission"))
        return ProblemReason::Permission;
    if (has(message, " KiB") || has(message, " lines") || has(message, " entries") || has(message, "too large"))
        return ProblemReason::TooLong;
    if (has(message, "TagLib") || has(message, "tags"))
        return ProblemReason::NotSong;
    return ProblemReason::Unreadable;
}

LocalAnswer find_local_lyrics(LocalReaders const& readers, LocalQuery const& query)
{
    LocalAnswer answer;
    // Without a URL the folder can still answer, as it needs only the artist and title.
    if (query.url && !query.url->empty())
        from_song_file(readers, *query.url, answer);
    from_folder(readers, query, answer);
    return answer;
}

Json to_json(LocalAnswer const& answer)
{
    Json candidates = Json::array();
    for (auto const& candidate : answer.candidates) {
        Json out = Json::object();
        // File names are bytes; the document gets them as valid text.
        out["source"] = candidate.source;
        out["id"] = clean_utf8(candidate.id);
        out["name"] = clean_utf8(candidate.name);
        out["kind"] = candidate.lyrics.kind == LyricsKind::Synced ? "synced" : "plain";
        out["text"] = candidate.lyrics.text;
        candidates.push_back(std::move(out));
    }
    Json problems = Json::array();
    for (auto const& problem : answer.problems) {
        Json out = Json::object();
        out["source"] = problem.source;
        out["reason"] = to_string(problem.reason);
        out["name"] = clean_utf8(problem.name);
        out["message"] = clean_utf8(problem.message);
        problems.push_back(std::move(out));
    }
    Json out = Json::object();
    out["candidates"] = std::move(candidates);
    out["problems"] = std::move(problems);
    return out;
}

} // namespace cantora::lyrics
