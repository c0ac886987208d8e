#pragma once
// The session's way to a system-wide hotkey: on a Wayland session the desktop portal's GlobalShortcuts when
// one runs, otherwise (and on X11) an X11 grab, which on Wayland sees keys only while a Cantora window has the
// focus: then one line on standard error says so. Event-loop thread (GTK).
#include "platform/global_shortcut.h"
#include "platform/linux/session_kind.h"
#include <functional>
#include <memory>

namespace cantora::platform::linux_backend {

class DesktopGlobalShortcut final : public GlobalShortcut {
public:
    using Notice = std::function<void(std::string const&)>;
    DesktopGlobalShortcut(SessionKind session, Notice notice);
    std::expected<void, std::string> register_shortcut(Shortcut const& shortcut, Handler handler) override;

private:
    SessionKind m_session;
    Notice m_notice;
    std::unique_ptr<GlobalShortcut> m_backend;
};

// The description the desktop shows for the lock shortcut in its settings.
inline constexpr char const* kLockShortcutDescription = "Lock or unlock Cantora's desktop lyrics";

} // namespace cantora::platform::linux_backend
