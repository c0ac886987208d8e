#pragma once
// Where a window may be put and how large it may be, from the monitors of the desktop: requests from a
// document are clamped so that a window never grows past the whole desktop or leaves it entirely.
// Pure functions, any thread.
#include "platform/geometry.h"
#include <expected>
#include <string>
#include <vector>

namespace cantora {

// The part of a window that stays on the desktop however far it is moved, in logical pixels per axis.
inline constexpr double kMinVisiblePart = 32;
// The limits used when no monitor is known.
inline constexpr double kFallbackDesktopExtent = 16384;

struct LogicalRect {
    double x { 0 };
    double y { 0 };
    double width { 0 };
    double height { 0 };
};

// The smallest rectangle holding every monitor, each in its own logical pixels (physical / scale);
// a square of kFallbackDesktopExtent at the origin when there is none.
LogicalRect desktop_bounds(std::vector<platform::Monitor> const& monitors);

// Between 1 × 1 and the desktop's size; an error for a non-finite number.
std::expected<platform::LogicalSize, std::string> clamp_window_size(platform::LogicalSize size, LogicalRect desktop);

// Keeps at least kMinVisiblePart (or the whole window, when smaller) on the desktop on each axis;
// an error for a non-finite number.
std::expected<platform::LogicalPoint, std::string> clamp_window_position(
    platform::LogicalPoint position, platform::LogicalSize window, LogicalRect desktop);

} // namespace cantora
