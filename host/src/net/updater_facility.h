#pragma once
// `updater.check`, `updater.download_and_install` and `process.restart`. Handlers run on the event-loop
// thread; the exchanges, the signature check and the install run on the worker pool.
#include "base/facility_table.h"

namespace cantora {
struct HostContext;
}

namespace cantora::net {

// Progress of updater.download_and_install, as {rid, event: "Started" | "Progress" | "Finished", data}.
void register_updater_facility(FacilityTable& table, HostContext& context);

} // namespace cantora::net
