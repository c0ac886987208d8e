/*
 * Keeps handlers by facility name, with add_sync adapting a function that returns its answer to
 * the responding form that add stores.
 */
#include "base/facility_table.h"

namespace cantora {

void FacilityTable::add(std::string name, FacilityHandler handler)
{
    // Registering a name again silently replaces its handler.
    m_facilities.insert_or_assign(std::move(name), std::move(handler));
}

void FacilityTable::add_sync(std::string name, std::function<FacilityResult(CallOrigin const&, Json const&)> handler)
{
    add(std::move(name), [handler = std::move(handler)](CallOrigin const& origin, Json const& args, Respond respond) {
        respond(handler(origin, args));
    });
}

FacilityHandler const* FacilityTable::find(std::string_view name) const
{
    // An unknown name gives null; otherwise the pointer refers into the map and stays valid when
    // other names are added.
    auto it = m_facilities.find(name);
    return it == m_facilities.end() ? nullptr : &it->second;
}

std::vector<std::string> FacilityTable::names() const
{
    // The map is ordered, so the names come out sorted.
    std::vector<std::string> out;
    for (auto const& [name, handler] : m_facilities)
        out.push_back(name);
    return out;
}

} // namespace cantora
