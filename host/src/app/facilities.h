#pragma once
// Registration of the framework facilities the host offers. Event-loop thread, before the loop starts.
#include "base/facility_table.h"
#include "commands/command_table.h"

namespace cantora {

struct HostContext;

// event.*, app.*, window.*, deep_link.*, opener.*, dialog.*, http.*, updater.*, process.*.
void register_facilities(FacilityTable& table, HostContext& context);

void register_event_facility(FacilityTable& table, HostContext& context);
void register_app_facility(FacilityTable& table, HostContext& context);
void register_window_facility(FacilityTable& table, HostContext& context);
void register_fill_facility(FacilityTable& table, HostContext& context);
void register_opener_facility(FacilityTable& table, HostContext& context);
void register_deep_link_facility(FacilityTable& table, HostContext& context);
void register_save_facility(FacilityTable& table, HostContext& context);

} // namespace cantora
