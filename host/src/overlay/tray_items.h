#pragma once
// The live tray menu items "show", "overlay", "lock" and "quit", reached through the tray backend.
// Event-loop thread.
#include "platform/tray.h"
#include <string_view>

namespace cantora::overlay {

inline constexpr std::string_view item_show = "show";
inline constexpr std::string_view item_overlay = "overlay";
inline constexpr std::string_view item_lock = "lock";
inline constexpr std::string_view item_quit = "quit";

class TrayItems {
public:
    explicit TrayItems(platform::Tray& tray)
        : m_tray(&tray)
    {
    }

    // Failures are ignored: a menu that cannot be relabelled or re-marked keeps its old look.
    void set_text(std::string_view item, std::string const& text) { (void)m_tray->set_label(std::string(item), text); }
    void set_checked(std::string_view item, bool checked) { (void)m_tray->set_checked(std::string(item), checked); }

private:
    platform::Tray* m_tray;
};

} // namespace cantora::overlay
