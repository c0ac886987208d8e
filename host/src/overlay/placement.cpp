/*
 * Computes overlay positions from plain rectangles and keeps no state. reset_placement_on works in
 * logical pixels, the other functions in physical ones, so callers must convert between them.
 * Rectangles are half-open: the right and bottom edges are the first pixels outside.
 */
#include "overlay/placement.h"
#include <algorithm>

namespace cantora::overlay {

Placement reset_placement_on(platform::Monitor const& primary)
{
    double scale = primary.scale_factor > 0 ? primary.scale_factor : 1.0;
    double logical_width = primary.size.width / scale;
    double logical_height = primary.size.height / scale;
    // On a 1920x1080 monitor at scale 1, 0.7 * 1920 = 1344 is capped to 1000, which gives x = 460
    // and y = 1080 - 250 = 830. A 1280 px wide one stays under the cap with 896.
    double width = std::min(placement_width_factor * logical_width, placement_max_width);
    // The primary monitor's origin is (0, 0) on most desktops; X11 allows it elsewhere, so add it.
    double origin_x = primary.position.x / scale;
    double origin_y = primary.position.y / scale;
    return Placement {
        .size = { width, placement_height },
        .position = { origin_x + (logical_width - width) * 0.5, origin_y + logical_height - placement_bottom_offset },
    };
}

namespace {

int right(PhysicalRect const& r)
{
    return r.position.x + r.size.width;
}

int bottom(PhysicalRect const& r)
{
    return r.position.y + r.size.height;
}

bool overlap(PhysicalRect const& a, PhysicalRect const& b)
{
    // Strict comparisons: rectangles that only touch do not overlap, so a gap of 0 still yields
    // usable candidates.
    return a.position.x < right(b) && b.position.x < right(a) && a.position.y < bottom(b) && b.position.y < bottom(a);
}

bool inside(PhysicalRect const& inner, PhysicalRect const& outer)
{
    return outer.position.x <= inner.position.x && right(inner) <= right(outer) && outer.position.y <= inner.position.y
        && bottom(inner) <= bottom(outer);
}

} // namespace

// The row used beside the window is clamped with an upper limit never below the monitor's top,
// because std::clamp needs ordered limits even when the overlay is taller than the monitor.
std::optional<platform::PhysicalPoint> clear_of_window(
    PhysicalRect overlay, PhysicalRect window, PhysicalRect monitor, int gap)
{
    if (!overlap(overlay, window))
        return std::nullopt;
    int const width = overlay.size.width;
    int const height = overlay.size.height;
    // Beside the window the overlay keeps its row, moved onto the monitor when it reached past an edge.
    int const row
        = std::clamp(overlay.position.y, monitor.position.y, std::max(monitor.position.y, bottom(monitor) - height));
    platform::PhysicalPoint const candidates[] = {
        { overlay.position.x, bottom(window) + gap },
        { overlay.position.x, window.position.y - gap - height },
        { right(window) + gap, row },
        { window.position.x - gap - width, row },
    };
    // The first fit wins, so the order of the candidates is the preference. With a monitor bottom
    // at 1080, a window ending at 900, gap 8 and height 170, the overlay spans 908 to 1078 and
    // fits below; a window ending at 910 would push it to 1088, so the place above is tried next.
    for (auto const& candidate : candidates) {
        PhysicalRect const placed { candidate, overlay.size };
        if (inside(placed, monitor) && !overlap(placed, window))
            return candidate;
    }
    return std::nullopt;
}

bool centre_is_on_a_monitor(
    platform::PhysicalPoint position, platform::PhysicalSize size, std::vector<platform::Monitor> const& monitors)
{
    int centre_x = position.x + size.width / 2;
    int centre_y = position.y + size.height / 2;
    // A centre on the seam of two monitors belongs to one of them: with 1920 px wide monitors side
    // by side from 0, x = 1920 is on the second. An empty list gives false, which makes
    // set_visible reset the placement.
    return std::ranges::any_of(monitors, [&](platform::Monitor const& m) {
        return m.position.x <= centre_x && centre_x < m.position.x + m.size.width && m.position.y <= centre_y
            && centre_y < m.position.y + m.size.height;
    });
}

} // namespace cantora::overlay
