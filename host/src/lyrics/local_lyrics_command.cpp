#include "lyrics/local_lyrics_command.h"
#include "commands/args.h"
#include "lyrics/local_lyrics.h"
#include <memory>

namespace cantora::lyrics {

namespace {

constexpr char const* kCommand = "local_lyrics";

} // namespace

void register_local_lyrics(commands::CommandTable& table, HostContext& context)
{
    std::shared_ptr<SongTagReading> tags;
    if (context.song_tags)
        tags = std::make_shared<SongTagReading>(*context.song_tags);
    table.add(kCommand, commands::RunsOn::IoWorker, [&context, tags](Json const& json) -> commands::CommandResult {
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
        LocalQuery query { std::move(*url), std::move(*artist), std::move(*title), std::move(*folder) };
        if (!context.local_files)
            return to_json(LocalAnswer {});
        return to_json(find_local_lyrics(*context.local_files, tags.get(), query));
    });
}

} // namespace cantora::lyrics
