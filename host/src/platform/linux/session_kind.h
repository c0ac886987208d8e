#pragma once
// Which display server the desktop session runs, from what the session puts in the environment (the host
// itself always talks X11, through XWayland on a Wayland desktop). Pure functions, any thread.
#include <string>

namespace cantora::platform::linux_backend {

enum class SessionKind { X11, Wayland };

// XDG_SESSION_TYPE decides where it is set; otherwise a WAYLAND_DISPLAY means Wayland. Either may be null.
SessionKind session_kind(char const* xdg_session_type, char const* wayland_display);

// The one line for standard error about a global shortcut on this kind of session; empty on X11.
std::string shortcut_session_notice(SessionKind kind, std::string const& shortcut_text);

} // namespace cantora::platform::linux_backend
