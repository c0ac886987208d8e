/*
 * Registers the command and moves its disk work off the calling thread: the arguments are checked
 * at once, then a queued job searches and answers from a reading thread. One queue and one tag
 * reader are made at registration and shared by all requests, so failed files stay remembered
 * between them.
 */
#include "lyrics/local_lyrics_command.h"
#include "commands/args.h"
#include "lyrics/file_reading_queue.h"
#include "lyrics/local_lyrics.h"
#include <memory>

namespace cantora::lyrics {

namespace {

constexpr char const* kCommand = "local_lyrics";
constexpr char const* kReplaced = "a newer reading of the user's files came first";

std::expected<LocalQuery, std::string> query_of(Json const& json)
{
    commands::Args args(kCommand, json);
    auto url = args.optional_string("url");
    if (!url)
        return std::unexpected(url.error());
    auto artist = args.string("artist");
    if (!artist)
        return std::unexpected(artist.error());
    auto title = args.string("title");
    if (!title)
        return std::unexpected(title.error());
    auto folder = args.optional_string("folder");
    if (!folder)
        return std::unexpected(folder.error());
    return LocalQuery { std::move(*url), std::move(*artist), std::move(*title), std::move(*folder) };
}

} // namespace

void register_local_lyrics(commands::CommandTable& table, HostContext& context)
{
    std::shared_ptr<SongTagReading> tags;
    if (context.song_tags)
        tags = std::make_shared<SongTagReading>(*context.song_tags);
    // The handler shares ownership of the queue and tags, so they last as long as it does; the
    // files, the charsets and the reader behind tags are only referred to and must outlive the
    // jobs.
    auto queue = std::make_shared<FileReadingQueue>();
    platform::LocalFiles* files = context.local_files;
    platform::TextCharsets* charsets = context.charsets;
    table.add_async(kCommand, [files, charsets, tags, queue](Json const& json, commands::Answer answer) {
        auto query = query_of(json);
        if (!query)
            return answer(std::unexpected(query.error()));
        if (!files)
            return answer(to_json(LocalAnswer {}));
        // Either callback may be the one that runs, so each holds its own copy of answer.
        queue->submit(
            [files, charsets, tags, query = std::move(*query), answer] {
                answer(to_json(find_local_lyrics({ *files, tags.get(), charsets }, query)));
            },
            [answer] { answer(std::unexpected(std::string(kReplaced))); });
    });
}

} // namespace cantora::lyrics
