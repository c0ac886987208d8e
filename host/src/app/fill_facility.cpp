/*
 * Passes a document's fill schedule to the painter of the window that sent it, after moving its
 * start time from the document's clock to the host's. One clock offset is kept per window label
 * and reused by that window's later schedules.
 */
#include "app/facilities.h"
#include "base/host_context.h"
#include "overlay/fill_clock.h"
#include "overlay/fill_schedule.h"
#include "platform/clock.h"
#include "platform/web_window.h"
#include <map>
#include <memory>

namespace cantora {

// window.play_fill: the calling window's painter draws the document's fill schedule (null: nothing). The
// schedule's clock is moved onto the host's monotonic clock at its arrival, per window.
void register_fill_facility(FacilityTable& table, HostContext& context)
{
    // Shared ownership keeps the map alive after registration returns, and copies of the handler
    // see the same offsets.
    auto offsets = std::make_shared<std::map<std::string, overlay::DocumentClockOffset>>();
    table.add_sync(
        "window.play_fill", [&context, offsets](CallOrigin const& origin, Json const& args) -> commands::CommandResult {
            // Read before any other work, so that lookup and parsing do not count as part of the
            // message's arrival time.
            double arrived = context.clock ? context.clock->now_monotonic_ms() : 0;
            auto* window = context.windows ? context.windows->find(origin.label) : nullptr;
            if (!window)
                return std::unexpected("window `" + origin.label + "` not found");
            auto* painter = window->fill_painter();
            if (!painter || !context.clock)
                return std::unexpected(std::string("this window does not draw fills"));
            auto fill = overlay::parse_fill_schedule(args);
            if (!fill)
                return std::unexpected(fill.error());
            if (!*fill) {
                painter->stop();
                return nullptr;
            }
            auto& play = (*fill)->play;
            // The first schedule from a label creates its offset entry here.
            play.clock.at_ms = (*offsets)[origin.label].host_time_of((*fill)->origin, play.clock.at_ms, arrived);
            painter->play(std::move(play));
            return nullptr;
        });
}

} // namespace cantora
