#include "app/deep_link.h"
#include "app/facilities.h"
#include "base/config.h"
#include "base/host_context.h"
#include "commands/args.h"
#include "net/url_scope.h"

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
        if (!context.deep_link || !context.deep_link->current())
            return nullptr;
        return Json::array({ *context.deep_link->current() });
    });
}

void register_opener_facility(FacilityTable& table, HostContext& context)
{
    table.add_sync("opener.open_url", [&context](CallOrigin const&, Json const& json) -> commands::CommandResult {
        commands::Args args("opener.open_url", json);
        auto url = args.string("url");
        if (!url)
            return std::unexpected(url.error());
        auto const& config = *context.config;
        if (!net::opener_allows(config.opener_schemes, config.opener_patterns, *url)) {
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
    // working folder.
    table.add_sync("opener.reveal_item", [&context](CallOrigin const&, Json const& json) -> commands::CommandResult {
        commands::Args args("opener.reveal_item", json);
        auto path = args.string("path");
        if (!path)
            return std::unexpected(path.error());
        if (!path->starts_with('/') || path->find('\0') != std::string::npos)
            return std::unexpected(args.error("path", "expected an absolute path"));
        if (!context.opener)
            return std::unexpected(std::string("no file manager on this system"));
        auto revealed = context.opener->reveal_item(*path);
        if (!revealed)
            return std::unexpected(revealed.error());
        return nullptr;
    });
}

} // namespace cantora
