#pragma once
// System-wide hotkeys through the desktop portal's GlobalShortcuts interface (org.freedesktop.portal.Desktop on
// the session bus), the way a Wayland desktop offers them: one portal session, the shortcuts bound in it (the
// desktop may ask the user), presses and releases as its Activated and Deactivated signals. Event-loop thread:
// the portal's answers and signals arrive on the main context that was current when the shortcut was registered.
#include "platform/global_shortcut.h"
#include <functional>
#include <memory>
#include <string>

namespace cantora::platform::linux_backend {

// What the portal is told about the one shortcut the host binds.
struct PortalShortcutText {
    std::string id;          // "lock-overlay"
    std::string description; // shown by the desktop in its shortcut settings
};

class PortalGlobalShortcut final : public GlobalShortcut {
public:
    // `failure` gets one line when the portal refuses later (after register_shortcut answered).
    PortalGlobalShortcut(PortalShortcutText text, std::function<void(std::string const&)> failure);
    PortalGlobalShortcut(PortalGlobalShortcut const&) = delete;
    PortalGlobalShortcut& operator=(PortalGlobalShortcut const&) = delete;
    ~PortalGlobalShortcut() override;

    // Whether the session bus has a portal speaking GlobalShortcuts (asks it, up to one second).
    static bool available();

    // Starts the portal session and the binding; fails at once only when the portal cannot be reached.
    std::expected<void, std::string> register_shortcut(Shortcut const& shortcut, Handler handler) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The portal's trigger text for a shortcut: "CTRL+ALT+l", the form desktops read. Pure.
std::string portal_trigger(Shortcut const& shortcut);

} // namespace cantora::platform::linux_backend
