/*
 * The overlay's two-flag state with its JSON form, and the names its windows and its event go by.
 */
#pragma once
#include "base/json.h"
#include "shared_facts.h"

namespace cantora::overlay {

inline constexpr char const* overlay_label = "overlay";
inline constexpr char const* main_label = "main";
inline constexpr char const* overlay_event = shared::ipc::overlay_event.data(); // config/shared.json

struct OverlayStatus {
    bool visible { false };
    bool locked { false };
    // OverlayControl::window_changed compares with this, so a field added here also decides when
    // to publish; it needs its line in to_json too.
    bool operator==(OverlayStatus const&) const = default;
};

inline Json to_json(OverlayStatus status)
{
    Json out = Json::object();
    out["visible"] = status.visible;
    out["locked"] = status.locked;
    return out;
}

} // namespace cantora::overlay
