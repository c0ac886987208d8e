#include "app/facilities.h"
#include "base/host_context.h"
#include "net/http_facility.h"

namespace cantora {

void FacilityTable::add(std::string name, FacilityHandler handler)
{
    m_facilities.insert_or_assign(std::move(name), std::move(handler));
}

void FacilityTable::add_sync(std::string name, std::function<commands::CommandResult(CallOrigin const&, Json const&)> handler)
{
    add(std::move(name), [handler = std::move(handler)](CallOrigin const& origin, Json const& args, Respond respond) {
        respond(handler(origin, args));
    });
}

FacilityHandler const* FacilityTable::find(std::string_view name) const
{
    auto it = m_facilities.find(name);
    return it == m_facilities.end() ? nullptr : &it->second;
}

void register_facilities(FacilityTable& table, HostContext& context)
{
    register_event_facility(table, context);
    register_app_facility(table, context);
    register_window_facility(table, context);
    register_deep_link_facility(table, context);
    register_opener_facility(table, context);
    net::register_http_facility(table, context);
}

} // namespace cantora
