#pragma once
// The desktop lyrics' moving fill as the host draws it: the current line's visual rows, each a band of the view
// with its fill edge over display time, and display time on the host's monotonic clock. The painter draws it
// over the window's page with the window's own frame clock. Values and evaluation are pure; a painter lives on
// the event-loop thread.
#include <cstdint>
#include <vector>

namespace cantora::platform {

// The fill edge at a display time (seconds): x in device pixels of the view. Two keys at one time are a step.
struct EdgeKey {
    double time;
    double x;
    bool operator==(EdgeKey const&) const = default;
};

// One visual row: its band in device pixels of the view and the edge's keyframes (time never decreasing).
struct FillRow {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    std::vector<EdgeKey> edge;
    bool operator==(FillRow const&) const = default;
};

// Display time on the host's monotonic clock: `time` at `at_ms`, moving one second a second when `running`.
struct DisplayClock {
    double at_ms { 0 };
    double time { 0 };
    bool running { false };
    double time_at(double host_ms) const { return running ? time + (host_ms - at_ms) / 1000.0 : time; }
    bool operator==(DisplayClock const&) const = default;
};

// What the painter draws. `layout` names the page's pictures of the row: the sung copy `sung_shift` and the
// unsung copy `unsung_shift` device pixels below the row on the page; a new number is a new picture.
struct FillPlay {
    std::int64_t layout { 0 };
    DisplayClock clock;
    int sung_shift { 0 };
    int unsung_shift { 0 };
    double rate { 30 }; // frames a second at most while an edge moves
    std::vector<FillRow> rows;
    bool operator==(FillPlay const&) const = default;
};

// The edge at display time t: linear between keys, held before the first and after the last, the later key of
// a step at its own time.
double edge_at(std::vector<EdgeKey> const& keys, double t);

// The edge on a whole device pixel, within the row's band.
int edge_pixel(FillRow const& row, double t);

// When the row's edge next moves, at or after t: t itself while it moves, the next key while it holds,
// infinity after the last key.
double next_edge_motion(std::vector<EdgeKey> const& keys, double t);

class OverlayFillPainter {
public:
    virtual ~OverlayFillPainter() = default;
    // Draws `play` from now on; a play with the layout already shown keeps its pictures (a clock change).
    virtual void play(FillPlay play) = 0;
    // Draws nothing over the page any more.
    virtual void stop() = 0;
};

} // namespace cantora::platform
