/*
 * Stands in for a media-session backend by always handing out a cursor that has no current
 * session, while its clock still gives the real time.
 */
#pragma once
// A session manager with no sessions, for systems without a media-session backend. Any thread.
#include "platform/media_sessions.h"
#include <ctime>

namespace cantora::platform::linux_backend {

class EmptyMediaSessions final : public MediaSessions {
public:
    std::expected<std::unique_ptr<MediaSessionCursor>, std::string> sessions() override
    {
        struct NoSessions final : MediaSessionCursor {
            std::expected<bool, std::string> has_current() override { return false; }
            std::expected<std::shared_ptr<MediaSession>, std::string> current() override { return std::unexpected(std::string("no session")); }
            std::expected<void, std::string> move_next() override { return {}; }
        };
        return std::make_unique<NoSessions>();
    }
    Ticks now_ticks() override
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        constexpr Ticks unix_epoch_in_1601_ticks = 116444736000000000LL;
        // A tick is 100 ns, so a second is 10,000,000 of them: 1 s and 500 ns after the Unix epoch
        // adds 10,000,005 to the offset.
        return unix_epoch_in_1601_ticks + Ticks(ts.tv_sec) * 10'000'000 + ts.tv_nsec / 100;
    }
};

} // namespace cantora::platform::linux_backend
