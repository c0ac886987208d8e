#pragma once
// The tray icon and its menu: the start-up texts, the menu-event table and the set-up that builds both.
// Event-loop thread.
#include "base/host_context.h"
#include "overlay/overlay_control.h"
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace cantora::overlay {

inline constexpr char const* tray_icon_id = "cantora";
inline constexpr char const* tray_tooltip = "Cantora";

// What the menu asks of the application beyond the overlay.
struct TrayActions {
    std::function<void()> show_main_window;
    std::function<void(int status)> exit;
};

// The menu as it reads before the document sends its labels (Traditional Chinese).
std::vector<platform::TrayMenuItem> startup_menu();

// The menu-event table; unknown identifiers are ignored.
void on_tray_item(OverlayControl& control, TrayActions const& actions, std::string const& item_id);

// Creates the icon and menu and registers the tray items with the overlay control. Any failure fails
// the caller's setup step.
std::expected<void, std::string> setup_tray(OverlayControl& control, platform::Tray* tray, TrayActions actions);

// The 44 x 44 RGBA PNG shown in the notification area (config/icons/tray.png).
std::span<unsigned char const> tray_icon_png();

} // namespace cantora::overlay
