/*
 * Turns the monitor list into one logical rectangle and fits requested window sizes and positions
 * to it. A caller gets the rectangle from desktop_bounds and passes it to either clamp, so nothing
 * is kept between calls. Both clamps refuse NaN and infinity first, because a NaN would pass
 * through std::clamp unchanged.
 */
#include "app/window_bounds.h"
#include <algorithm>
#include <cmath>

namespace cantora {

LogicalRect desktop_bounds(std::vector<platform::Monitor> const& monitors)
{
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (auto const& m : monitors) {
        // A zero, negative or non-finite scale counts as 1, so the divisions below stay
        // meaningful.
        double scale = m.scale_factor > 0 && std::isfinite(m.scale_factor) ? m.scale_factor : 1.0;
        if (m.size.width <= 0 || m.size.height <= 0)
            continue;
        double x = m.position.x / scale, y = m.position.y / scale;
        double r = x + m.size.width / scale, b = y + m.size.height / scale;
        // The first usable monitor sets the edges outright; folding in the initial zeros would
        // stretch the rectangle to the origin even when no monitor lies there.
        left = any ? std::min(left, x) : x;
        top = any ? std::min(top, y) : y;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    if (!any)
        return { 0, 0, kFallbackDesktopExtent, kFallbackDesktopExtent };
    return { left, top, right - left, bottom - top };
}

std::expected<platform::LogicalSize, std::string> clamp_window_size(platform::LogicalSize size, LogicalRect desktop)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        return std::unexpected(std::string("a size must be a finite number"));
    return platform::LogicalSize {
        std::clamp(size.width, 1.0, std::max(1.0, desktop.width)),
        std::clamp(size.height, 1.0, std::max(1.0, desktop.height)),
    };
}

namespace {

double clamp_axis(double at, double extent, double start, double length)
{
    double keep = std::min(kMinVisiblePart, std::max(1.0, extent));
    // An 800 wide window on a desktop from 0 to 1920 keeps 32, so x may run from -768 to 1888. A
    // 20 wide window keeps all 20 and may run from 0 to 1900.
    double lowest = start - std::max(0.0, extent - keep);
    double highest = start + length - keep;
    // A very short desktop can put highest below lowest, a range std::clamp does not accept;
    // lowest wins then.
    return std::clamp(at, lowest, std::max(lowest, highest));
}

} // namespace

std::expected<platform::LogicalPoint, std::string> clamp_window_position(
    platform::LogicalPoint position, platform::LogicalSize window, LogicalRect desktop)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        return std::unexpected(std::string("a position must be a finite number"));
    // A non-finite window size is no error: 1 stands in, which holds the window's top left corner
    // on the desktop.
    double width = std::isfinite(window.width) ? window.width : 1.0;
    double height = std::isfinite(window.height) ? window.height : 1.0;
    return platform::LogicalPoint {
        clamp_axis(position.x, width, desktop.x, desktop.width),
        clamp_axis(position.y, height, desktop.y, desktop.height),
    };
}

} // namespace cantora
