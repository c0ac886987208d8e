#include "lyrics/local_lyrics.h"
#include "lyrics/file_url.h"
#include "lyrics/lrc_text.h"
#include "lyrics/name_fold.h"
#include "lyrics/tag_lyrics.h"

namespace cantora::lyrics {

namespace {

std::string base_name(std::string_view path)
{
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void from_song_file(platform::LocalFiles& files, std::string const& url, LocalAnswer& answer)
{
    auto path = path_from_file_url(url);
    if (!path) {
        if (path.error() != "not a local file")
            answer.problems.push_back({ "file", path.error() });
        return;
    }
    auto name = base_name(*path);
    if (auto song = files.open_regular(*path); !song) {
        answer.problems.push_back({ "file", name + ": " + song.error() });
    } else if (auto tags = read_tag_lyrics(**song, *path); !tags) {
        answer.problems.push_back({ "file", name + ": " + tags.error() });
    } else if (*tags) {
        answer.candidates.push_back({ "file", "tags", name, std::move(**tags) });
    }

    auto lrc_path = sibling_lrc_path(*path);
    auto lrc_name = base_name(lrc_path);
    auto text = platform::read_small_file(files, lrc_path, kMaxLyricsBytes);
    if (!text) {
        if (text.error() != "the file does not exist")
            answer.problems.push_back({ "file", lrc_name + ": " + text.error() });
        return;
    }
    auto found = lyrics_from_text(*text);
    if (!found)
        answer.problems.push_back({ "file", lrc_name + ": " + found.error() });
    else
        answer.candidates.push_back({ "file", "lrc", lrc_name, std::move(*found) });
}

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
            answer.problems.push_back({ "folder", "the home folder is not known" });
            return std::nullopt;
        }
        path = *home + path.substr(1);
    }
    if (!path.starts_with('/')) {
        answer.problems.push_back({ "folder", "the lyrics folder must be a full path" });
        return std::nullopt;
    }
    return path;
}

void from_folder(platform::LocalFiles& files, LocalQuery const& query, LocalAnswer& answer)
{
    auto folder = folder_path(files, query.folder, answer);
    if (!folder)
        return;
    auto wanted = folder_file_names(query.artist, query.title);
    if (wanted.empty())
        return;
    auto names = files.list_folder(*folder, kMaxFolderEntries);
    if (!names) {
        answer.problems.push_back({ "folder", "the lyrics folder cannot be read: " + names.error() });
        return;
    }
    for (auto const& want : wanted) {
        auto folded = fold_name(want);
        for (auto const& name : *names) {
            if (fold_name(name) != folded)
                continue;
            auto text = platform::read_small_file(files, *folder + "/" + name, kMaxLyricsBytes);
            auto found = text ? lyrics_from_text(*text) : std::unexpected(text.error());
            if (!found) {
                answer.problems.push_back({ "folder", name + ": " + found.error() });
                continue;
            }
            answer.candidates.push_back({ "folder", name, name, std::move(*found) });
            return;
        }
    }
}

} // namespace

LocalAnswer find_local_lyrics(platform::LocalFiles& files, LocalQuery const& query)
{
    LocalAnswer answer;
    if (query.url && !query.url->empty())
        from_song_file(files, *query.url, answer);
    from_folder(files, query, answer);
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
        out["message"] = clean_utf8(problem.message);
        problems.push_back(std::move(out));
    }
    Json out = Json::object();
    out["candidates"] = std::move(candidates);
    out["problems"] = std::move(problems);
    return out;
}

} // namespace cantora::lyrics
