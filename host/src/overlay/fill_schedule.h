#pragma once
// The desktop lyrics' fill schedule as the document sends it (window.play_fill): the current line's rows with
// their bands and edge keyframes, the pictures' layout and where the copies lie, and the document's clock.
// Parsing is pure; anything out of shape or out of bounds is an error, never a partial schedule.
#include "base/json.h"
#include "platform/overlay_fill.h"
#include <expected>
#include <optional>
#include <string>

namespace cantora::overlay {

// Bounds on what a document may ask the painter to draw.
inline constexpr std::size_t kMaxFillRows = 32;
inline constexpr std::size_t kMaxEdgeKeys = 4096;
inline constexpr int kMaxDevicePixels = 1 << 16;

// A schedule in the document's own clock: `play.clock.at_ms` is the document's monotonic time of its reading,
// which belongs to the document that started at `origin`.
struct DocumentFill {
    platform::FillPlay play;
    double origin { 0 };
};

// `{ "schedule": null }` is nothing to draw (std::nullopt).
std::expected<std::optional<DocumentFill>, std::string> parse_fill_schedule(Json const& args);

} // namespace cantora::overlay
