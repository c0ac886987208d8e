#pragma once
// `updater.check`, `updater.download_and_install` and `process.restart`. Handlers run on the event-loop
// thread; the exchanges, the signature check and the install run on the I/O pool.
#include "base/facility_table.h"
#include "net/http_client.h"

namespace cantora {
struct HostContext;
}

namespace cantora::net {

struct UpdaterLimits {
    std::size_t manifest_bytes { 1024 * 1024 };
    HttpLimits manifest {
        .connect = std::chrono::seconds(30), .stall = std::chrono::seconds(30), .total = std::chrono::seconds(60)
    };
    std::size_t archive_bytes { 256 * 1024 * 1024 };
    // At most 15 minutes whatever size the server announces, and at least 4 KiB/s over each minute: a slow
    // line gets its time (the largest archive at 300 KiB/s), a trickle does not.
    HttpLimits archive { .connect = std::chrono::seconds(30),
        .stall = std::chrono::seconds(60),
        .total = std::chrono::minutes(15),
        .min_bytes_per_second = 4 * 1024,
        .rate_window = std::chrono::seconds(60) };
};

// Progress of updater.download_and_install, as {rid, event: "Started" | "Progress" | "Finished", data}.
// A download still running when the facility table goes away (the host is closing) is cancelled.
void register_updater_facility(FacilityTable& table, HostContext& context, UpdaterLimits limits = {});

} // namespace cantora::net
