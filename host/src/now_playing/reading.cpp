/*
 * Chains candidate collection, choice and the demo step into one report.
 */
#include "now_playing/reading.h"
#include "now_playing/choose.h"
#include "now_playing/demo_clock.h"
#include "now_playing/reader.h"

namespace cantora::now_playing {

NowPlayingReport take_reading(
    platform::MediaSessions& sessions, DemoClock& demo, SpawnBlocking const& spawn, Followed followed)
{
    NowPlayingReport report;
    report.track = demo.apply_to_reading(choose_track(read_candidates(sessions, spawn, kReadingDeadline, followed)));
    // This second query runs after the demo step, so a track from that step also skips it.
    if (!report.track && followed == Followed::Supported)
        report.elsewhere = playing_elsewhere(sessions, spawn);
    return report;
}

} // namespace cantora::now_playing
