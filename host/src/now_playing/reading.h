#pragma once
// One reading of the players: candidates, choice, demo step. Any thread; blocks on the media sessions.
#include "now_playing/deadline_batch.h"
#include "now_playing/reader.h"
#include "now_playing/report.h"
#include "platform/media_sessions.h"

namespace cantora::now_playing {

class DemoClock;

// Without every player followed, a reading with no track names a player that plays elsewhere.
NowPlayingReport take_reading(platform::MediaSessions& sessions, DemoClock& demo, SpawnBlocking const& spawn,
    Followed followed = Followed::Supported);

} // namespace cantora::now_playing
