#include "platform/linux/session_kind.h"
#include <string_view>

namespace cantora::platform::linux_backend {

SessionKind session_kind(char const* xdg_session_type, char const* wayland_display)
{
    if (xdg_session_type && *xdg_session_type)
        return std::string_view(xdg_session_type) == "wayland" ? SessionKind::Wayland : SessionKind::X11;
    return wayland_display && *wayland_display ? SessionKind::Wayland : SessionKind::X11;
}

std::string shortcut_session_notice(SessionKind kind, std::string const& shortcut_text)
{
    if (kind != SessionKind::Wayland)
        return {};
    // An X11 grab through XWayland sees keys only while an X11 window has the focus.
    return "this is a Wayland session: the shortcut " + shortcut_text
        + " works only while a Cantora window has the focus (use the tray menu or the main window otherwise)";
}

} // namespace cantora::platform::linux_backend
