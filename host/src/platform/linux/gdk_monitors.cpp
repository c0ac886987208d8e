/*
 * Turns GDK's monitors into Monitor values, scaling their logical geometry up to device pixels.
 * Both queries start from the default display, give an error when there is none, and share
 * describe for the conversion.
 */
#include "platform/linux/gdk_monitors.h"
#include <gtk/gtk.h>

namespace cantora::platform::linux_backend {

namespace {

Monitor describe(GdkMonitor* monitor, int index)
{
    GdkRectangle area {};
    gdk_monitor_get_geometry(monitor, &area);
    int scale = gdk_monitor_get_scale_factor(monitor);
    char const* model = gdk_monitor_get_model(monitor);
    Monitor out;
    // The index is only used for a monitor without a model: index 1 gives "monitor 1".
    out.name = model ? model : "monitor " + std::to_string(index);
    // GDK's geometry is in logical pixels: at scale 2, an area 1920 wide at x 1920 becomes 3840
    // wide at x 3840.
    out.position = { area.x * scale, area.y * scale };
    out.size = { area.width * scale, area.height * scale };
    out.scale_factor = double(scale);
    return out;
}

} // namespace

std::expected<std::vector<Monitor>, std::string> GdkMonitors::all()
{
    auto* display = gdk_display_get_default();
    if (!display)
        return std::unexpected(std::string("no display"));
    // A display without monitors gives an empty list, not an error.
    std::vector<Monitor> out;
    int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i)
        if (auto* monitor = gdk_display_get_monitor(display, i))
            out.push_back(describe(monitor, i));
    return out;
}

std::expected<Monitor, std::string> GdkMonitors::primary()
{
    auto* display = gdk_display_get_default();
    if (!display)
        return std::unexpected(std::string("no display"));
    // X servers without RandR outputs (Xvfb) may name no primary monitor: the first one stands in.
    auto* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return std::unexpected(std::string("no primary monitor"));
    return describe(monitor, 0);
}

} // namespace cantora::platform::linux_backend
