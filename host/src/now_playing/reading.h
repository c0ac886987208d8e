#pragma once
// One reading of the players: candidates, choice, demo step. Any thread; blocks on the media sessions.
#include "now_playing/deadline_batch.h"
#include "now_playing/report.h"
#include "platform/media_sessions.h"

namespace cantora::now_playing {

class DemoClock;

NowPlayingReport take_reading(platform::MediaSessions& sessions, DemoClock& demo, SpawnBlocking const& spawn);

} // namespace cantora::now_playing
