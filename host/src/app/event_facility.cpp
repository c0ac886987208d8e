/*
 * Gives documents the calls to listen for events and to emit them. Each handler wraps its JSON
 * arguments in commands::Args, returns the first argument error it meets and otherwise answers at
 * once. The listening calls keep no record here, while the emitting ones pass name and payload to
 * the context's event sink. Those hold the context by reference, so it must outlive the table.
 */
#include "app/facilities.h"
#include "base/host_context.h"
#include "commands/args.h"
#include <atomic>

namespace cantora {

namespace {

// Event names are short identifiers: letters, digits and - / : _ (as in "deep-link://new-url").
bool valid_event_name(std::string const& name)
{
    if (name.empty() || name.size() > 256)
        return false;
    // The unsigned type matters: std::isalnum is undefined for the negative values a plain char
    // can give for non-ASCII bytes.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_')
            return false;
    return true;
}

std::expected<std::string, std::string> event_name(commands::Args const& args)
{
    auto name = args.string("event");
    if (!name)
        return name;
    // An empty name or one over 256 bytes gets this same text.
    if (!valid_event_name(*name))
        return std::unexpected(args.error("event", "event names may only hold letters, digits and - / : _"));
    return name;
}

Json payload_of(Json const& args)
{
    // The payload is optional: a missing one is emitted as null, just like an explicit null.
    auto it = args.find("payload");
    return it == args.end() ? Json(nullptr) : *it;
}

} // namespace

void register_event_facility(FacilityTable& table, HostContext& context)
{
    // Listening itself is local to the document; the host hands out ids and checks the permission.
    static std::atomic<long long> next_listener_id { 1 };
    table.add_sync("event.listen", [](CallOrigin const&, Json const& json) -> commands::CommandResult {
        commands::Args args("event.listen", json);
        auto name = event_name(args);
        if (!name)
            return std::unexpected(name.error());
        // Returns the value before the increment, so the first id is 1; the counter is static, so
        // a second table in the same process would continue the sequence.
        return next_listener_id.fetch_add(1);
    });
    table.add_sync("event.unlisten", [](CallOrigin const&, Json const& json) -> commands::CommandResult {
        commands::Args args("event.unlisten", json);
        // The id must be a number but is not looked up, as there is no listener entry to remove.
        auto id = args.number("id");
        if (!id)
            return std::unexpected(id.error());
        return nullptr;
    });
    table.add_sync("event.emit", [&context](CallOrigin const&, Json const& json) -> commands::CommandResult {
        commands::Args args("event.emit", json);
        auto name = event_name(args);
        if (!name)
            return std::unexpected(name.error());
        // Without an event sink the call still succeeds with null and nothing is delivered.
        if (context.events)
            context.events->emit_all(*name, payload_of(json));
        return nullptr;
    });
    table.add_sync("event.emit_to", [&context](CallOrigin const&, Json const& json) -> commands::CommandResult {
        commands::Args args("event.emit_to", json);
        // Target comes before name, so when both are wrong the caller hears about the target.
        auto target = args.string("target");
        if (!target)
            return std::unexpected(target.error());
        auto name = event_name(args);
        if (!name)
            return std::unexpected(name.error());
        if (context.events)
            context.events->emit_to(*target, *name, payload_of(json));
        return nullptr;
    });
}

} // namespace cantora
