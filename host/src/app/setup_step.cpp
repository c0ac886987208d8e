/*
 * Runs the start-up steps in a fixed order and decides how much each failure matters. Failed
 * scheme registration is only logged, a tray failure returns before the placement reset and the
 * poller start, and a poller that cannot start aborts the process.
 */
#include "app/setup_step.h"
#include "base/config.h"
#include "now_playing/poller.h"
#include "now_playing/reading.h"
#include <cstdio>
#include <cstdlib>

namespace cantora {

std::expected<void, std::string> run_setup_step(HostContext& context)
{
    if (context.schemes) {
        if (auto registered = context.schemes->register_schemes(context.config->deep_link_schemes); !registered)
            std::fprintf(stderr, "deep links unavailable: %s\n", registered.error().c_str());
    }

    if (auto tray = create_tray(context); !tray)
        return std::unexpected(tray.error());

    reset_overlay_placement(context);

    now_playing::PollerParts poller;
    // The poller calls this after the setup step has moved on, so the captured context must
    // outlive the poller. Without a media-session service it gives a default report.
    poller.read = [&context] {
        if (!context.media_sessions)
            return now_playing::NowPlayingReport {};
        return now_playing::take_reading(*context.media_sessions);
    };
    poller.clock = context.clock;
    poller.wake = &context.wake;
    poller.events = context.events;
    if (!now_playing::start_poller(std::move(poller))) {
        std::fprintf(stderr, "failed to spawn thread\n");
        std::abort();
    }

    if (auto shortcut = register_lock_shortcut(context); !shortcut)
        std::fprintf(stderr, "lock shortcut unavailable: %s\n", shortcut.error().c_str());
    return {};
}

} // namespace cantora
