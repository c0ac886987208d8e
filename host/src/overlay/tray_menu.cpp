/*
 * Builds the tray menu and routes its clicks to the overlay control or to the application's
 * actions. Setup creates the tray with the start-up texts first and then registers its items,
 * after which publishing and relabelling can reach them.
 */
#include "overlay/tray_menu.h"
#include "overlay/labels.h"
#include "overlay/lock_shortcut.h"

namespace cantora::overlay {

std::vector<platform::TrayMenuItem> startup_menu()
{
    return {
        { .id = std::string(item_show), .label = "顯示主視窗" },
        { .id = std::string(item_overlay), .label = "桌面歌詞", .checkable = true, .separator_before = true },
        { .id = std::string(item_lock),
            .label = lock_label("鎖定桌面歌詞（{keys}）", lock_shortcut().text()),
            .checkable = true },
        { .id = std::string(item_quit), .label = "結束 Cantora", .separator_before = true },
    };
}

void on_tray_item(OverlayControl& control, TrayActions const& actions, std::string const& item_id)
{
    if (item_id == item_show) {
        // Calling an empty std::function would throw, so an action left unset does nothing.
        if (actions.show_main_window)
            actions.show_main_window();
    } else if (item_id == item_overlay) {
        // Toggles from the window's actual visibility, not from the menu's check mark.
        control.set_visible(!control.status().visible);
    } else if (item_id == item_lock) {
        control.set_locked(!control.locked());
    } else if (item_id == item_quit) {
        if (actions.exit)
            actions.exit(0);
    }
}

std::expected<void, std::string> setup_tray(OverlayControl& control, platform::Tray* tray, TrayActions actions)
{
    if (!tray)
        return std::unexpected("no tray facility");
    auto icon = tray_icon_png();
    // The callback owns the actions but only refers to the control, which must outlive the tray's
    // use of it.
    auto created = tray->create(tray_icon_id, tray_tooltip, std::vector<unsigned char>(icon.begin(), icon.end()),
        startup_menu(), [&control, actions = std::move(actions)](std::string const& item_id) {
            on_tray_item(control, actions, item_id);
        });
    if (!created)
        return std::unexpected(created.error());
    // Done only after creation succeeded; the items keep a pointer, so the tray must stay alive.
    control.register_tray_items(TrayItems(*tray));
    return {};
}

} // namespace cantora::overlay
