/*
 * Fills the facility table with calls that tell the program's version, name, identifier and
 * current deep link, and that open URLs or show files through the platform's opener. Each handler
 * keeps a reference to the host context and reads it only when called, so the context must outlive
 * the table. The opener calls check their argument first and the presence of an opener last, so a
 * bad request gets its own error even where there is no opener.
 */
#include "app/deep_link.h"
#include "app/facilities.h"
#include "base/config.h"
#include "base/host_context.h"
#include "commands/args.h"
#include "net/url_scope.h"
#include "platform/opener.h"
#include <filesystem>

namespace cantora {

void register_app_facility(FacilityTable& table, HostContext& context)
{
    table.add_sync("app.version",
        [&context](CallOrigin const&, Json const&) -> commands::CommandResult { return context.config->version; });
    table.add_sync("app.name",
        [&context](CallOrigin const&, Json const&) -> commands::CommandResult { return context.config->product_name; });
    table.add_sync("app.identifier",
        [&context](CallOrigin const&, Json const&) -> commands::CommandResult { return context.config->identifier; });
}

void register_deep_link_facility(FacilityTable& table, HostContext& context)
{
    // The current deep link as a list of URLs, or null when the application was not opened by one.
    table.add_sync("deep_link.get_current", [&context](CallOrigin const&, Json const&) -> commands::CommandResult {
        // Null also covers a host without any deep-link source; both tests must pass before the
        // dereference below.
        if (!context.deep_link || !context.deep_link->current())
            return nullptr;
        return Json::array({ *context.deep_link->current() });
    });
}

namespace {

// Turns the text into the path handed to the file manager: `/home/a/../b/` becomes `/home/b`. The
// `..` is resolved on the text alone, without following links.
std::expected<std::string, std::string> revealable_path(std::string const& text)
{
    // System calls stop at a null character, so the path checked would be shorter than the string
    // returned.
    if (!text.starts_with('/') || text.find('\0') != std::string::npos)
        return std::unexpected(std::string("expected an absolute path"));
    auto normal = std::filesystem::path(text).lexically_normal().string();
    // The length test keeps `/` itself from becoming empty.
    if (normal.size() > 1 && normal.ends_with('/'))
        normal.pop_back();
    std::error_code error;
    // Looks at a link and not at its target, so a dangling link can still be shown. A path that
    // cannot be examined counts as missing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(normal, error)))
        return std::unexpected("no such file or folder: " + normal);
    return normal;
}

} // namespace

void register_opener_facility(FacilityTable& table, HostContext& context)
{
    table.add_sync("opener.open_url", [&context](CallOrigin const&, Json const& json) -> commands::CommandResult {
        commands::Args args("opener.open_url", json);
        auto url = args.string("url");
        if (!url)
            return std::unexpected(url.error());
        // Comes before the permission check, whose refusal quotes the URL in its message.
        if (net::has_control_characters(*url))
            return std::unexpected(args.error("url", "contains control characters"));
        auto const& config = *context.config;
        // Besides the schemes, this call accepts the links configured for the current system;
        // Application::on_external_link passes an empty list there, so clicked links get the
        // schemes only.
        if (!net::opener_allows(config.opener_schemes, config.opener_links_on(context.facts.name), *url)) {
            std::string schemes;
            for (auto const& scheme : config.opener_schemes)
                schemes += (schemes.empty() ? "" : ", ") + scheme;
            return std::unexpected("opening " + *url + " is not allowed: only " + schemes + " URLs may be opened");
        }
        if (!context.opener)
            return std::unexpected(std::string("no URL opener on this system"));
        auto opened = context.opener->open_url(*url);
        if (!opened)
            return std::unexpected(opened.error());
        return nullptr;
    });
    // Shows a file of the computer in its folder; only absolute paths, so nothing depends on the host's
    // working folder, and the file manager gets the path without "." and ".." parts.
    table.add_sync("opener.reveal_item", [&context](CallOrigin const&, Json const& json) -> commands::CommandResult {
        commands::Args args("opener.reveal_item", json);
        auto path = args.string("path");
        if (!path)
            return std::unexpected(path.error());
        auto item = revealable_path(*path);
        if (!item)
            return std::unexpected(args.error("path", item.error()));
        if (!context.opener)
            return std::unexpected(std::string("no file manager on this system"));
        auto revealed = context.opener->reveal_item(*item);
        if (!revealed)
            return std::unexpected(revealed.error());
        return nullptr;
    });
}

} // namespace cantora
