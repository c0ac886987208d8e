/*
 * Binds the hotkey through the portal or, failing that, an X11 grab, and holds the successful
 * backend in m_backend until a later registration or destruction releases it.
 */
#include "platform/linux/desktop_global_shortcut.h"
#include "platform/linux/keybinder_shortcut.h"
#include "platform/linux/portal_global_shortcut.h"

namespace cantora::platform::linux_backend {

DesktopGlobalShortcut::DesktopGlobalShortcut(SessionKind session, Notice notice)
    : m_session(session)
    , m_notice(std::move(notice))
{
}

std::expected<void, std::string> DesktopGlobalShortcut::register_shortcut(Shortcut const& shortcut, Handler handler)
{
    if (m_session == SessionKind::Wayland && PortalGlobalShortcut::available()) {
        auto portal
            = std::make_unique<PortalGlobalShortcut>(PortalShortcutText { "lock-overlay", kLockShortcutDescription },
                [notice = m_notice](std::string const& why) { notice("lock shortcut unavailable: " + why); });
        // The handler is copied because the grab below still needs it if the portal refuses; that
        // refusal's error is dropped.
        if (auto bound = portal->register_shortcut(shortcut, handler); bound) {
            m_backend = std::move(portal);
            return {};
        }
    }
    auto grab = std::make_unique<KeybinderShortcut>();
    auto bound = grab->register_shortcut(shortcut, std::move(handler));
    if (!bound)
        return bound;
    // Reached only after success, so a failed call leaves an earlier backend in place.
    m_backend = std::move(grab);
    if (auto line = shortcut_session_notice(m_session, shortcut.text()); !line.empty())
        m_notice(line);
    return {};
}

} // namespace cantora::platform::linux_backend
