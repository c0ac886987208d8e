#pragma once
// Where the overlay goes: pure geometry, no windows.
#include "platform/geometry.h"
#include <optional>
#include <vector>

namespace cantora::overlay {

inline constexpr double placement_width_factor = 0.7;
inline constexpr double placement_max_width = 1000;
inline constexpr double placement_height = 170;
inline constexpr double placement_bottom_offset = 250;
// The space kept between the overlay and the main window it is moved clear of, logical px.
inline constexpr double placement_clear_gap = 8;

struct Placement {
    platform::LogicalSize size;
    platform::LogicalPoint position;
};

// The reset placement on the primary monitor: 0.7 of its logical width (at most 1000) by 170,
// centred horizontally, top edge 250 logical px above the monitor's bottom edge.
Placement reset_placement_on(platform::Monitor const& primary);

struct PhysicalRect {
    platform::PhysicalPoint position;
    platform::PhysicalSize size;
};

// Where the overlay goes so that it covers no part of `window` (the main window with its bars): directly
// below it, else above it (both keeping the overlay's column), else to its right, else to its left, `gap`
// physical px away and wholly on `monitor`. Nothing when the overlay covers none of it already, or when the
// monitor has no room for it beside the window.
std::optional<platform::PhysicalPoint> clear_of_window(
    PhysicalRect overlay, PhysicalRect window, PhysicalRect monitor, int gap);

// Whether the window's centre (integer halves) lies inside the full rectangle of any monitor.
bool centre_is_on_a_monitor(
    platform::PhysicalPoint position, platform::PhysicalSize size, std::vector<platform::Monitor> const& monitors);

} // namespace cantora::overlay
