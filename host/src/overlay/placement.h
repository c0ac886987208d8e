#pragma once
// Where the overlay goes: pure geometry, no windows.
#include "platform/geometry.h"
#include <vector>

namespace cantora::overlay {

inline constexpr double placement_width_factor = 0.7;
inline constexpr double placement_max_width = 1000;
inline constexpr double placement_height = 170;
inline constexpr double placement_bottom_offset = 250;

struct Placement {
    platform::LogicalSize size;
    platform::LogicalPoint position;
};

// The reset placement on the primary monitor: 0.7 of its logical width (at most 1000) by 170,
// centred horizontally, top edge 250 logical px above the monitor's bottom edge.
Placement reset_placement_on(platform::Monitor const& primary);

// Whether the window's centre (integer halves) lies inside the full rectangle of any monitor.
bool centre_is_on_a_monitor(
    platform::PhysicalPoint position, platform::PhysicalSize size, std::vector<platform::Monitor> const& monitors);

} // namespace cantora::overlay
