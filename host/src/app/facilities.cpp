/*
 * Fills the facility table by handing the same table and context to one registration function per
 * group. Handlers may keep the context, as window.play_fill does, so it must outlive the table.
 */
#include "app/facilities.h"
#include "base/host_context.h"
#include "net/http_facility.h"
#include "net/updater_facility.h"

namespace cantora {

void register_facilities(FacilityTable& table, HostContext& context)
{
    register_event_facility(table, context);
    register_app_facility(table, context);
    register_window_facility(table, context);
    register_fill_facility(table, context);
    register_deep_link_facility(table, context);
    register_opener_facility(table, context);
    register_save_facility(table, context);
    net::register_http_facility(table, context);
    net::register_updater_facility(table, context);
}

} // namespace cantora
