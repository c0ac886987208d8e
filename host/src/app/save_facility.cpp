// dialog.save_text: the system's chooser in save mode, then the text written where the user chose.
#include "app/facilities.h"
#include "base/host_context.h"
#include "commands/args.h"
#include "lyrics/lrc_text.h"
#include "platform/web_window.h"
#include <cerrno>
#include <cstring>
#include <fstream>

namespace cantora {

namespace {

constexpr char const* kSaveText = "dialog.save_text";

// Success means that the open, the write and the close all went through.
std::expected<void, std::string> write_text(std::string const& path, std::string const& text)
{
    // Binary mode keeps the text's line ends as they are; truncation replaces what the file held
    // before.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(text.data(), std::streamsize(text.size()));
    // Closed here and not in the destructor, because the last buffered bytes may be written only
    // now and a full disk must still show in the check below.
    if (file)
        file.close();
    if (!file)
        return std::unexpected("cannot write " + path + ": " + std::strerror(errno));
    return {};
}

} // namespace

void register_save_facility(FacilityTable& table, HostContext& context)
{
    // The first bad argument ends the request, so the chooser opens only when all of them have
    // passed. The handler keeps a reference to the context, which must outlive the table.
    table.add(kSaveText, [&context](CallOrigin const& origin, Json const& json, Respond respond) {
        commands::Args args(kSaveText, json);
        auto name = args.string("name");
        if (!name)
            return respond(std::unexpected(name.error()));
        // A name only: where it goes is the user's choice in the chooser.
        if (name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")
            return respond(std::unexpected(args.error("name", "expected a file name without a folder")));
        auto text = args.string("text");
        if (!text)
            return respond(std::unexpected(text.error()));
        if (auto refused = lyrics::over_limits(*text))
            return respond(std::unexpected(args.error("text", *refused)));
        auto folder = args.optional_string("folder");
        if (!folder)
            return respond(std::unexpected(folder.error()));
        auto title = args.optional_string("title");
        if (!title)
            return respond(std::unexpected(title.error()));
        // Looked up by the caller's label, so the chooser belongs to the window whose document
        // asked.
        auto* window = context.windows ? context.windows->find(origin.label) : nullptr;
        if (!window)
            return respond(std::unexpected("no window " + origin.label));
        platform::SaveFileRequest request { title->value_or(""), *name, folder->value_or("") };
        // The answer may come after this handler has returned, so the callback owns the text and
        // its own copy of respond.
        window->choose_save_file(request,
            [&context, respond, text = std::move(*text)](
                std::expected<std::optional<std::string>, std::string> chosen) mutable {
                if (!chosen)
                    return respond(std::unexpected(chosen.error()));
                // A chooser closed without a choice is a success with null, which the document can
                // tell from a path or an error.
                if (!*chosen)
                    return respond(nullptr);
                // The disk may be slow; the event loop never waits for it.
                context.executor->spawn_io([respond, path = **chosen, text = std::move(text)] {
                    // On success the document gets the chosen path back; respond is called from
                    // the I/O task here.
                    auto written = write_text(path, text);
                    respond(written ? FacilityResult(path) : std::unexpected(written.error()));
                });
            });
    });
}

} // namespace cantora
