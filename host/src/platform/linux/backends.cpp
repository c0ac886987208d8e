/*
 * Creates one backend for each of the four platform interfaces and hands them to the caller, who
 * owns them from then on.
 */
#include "platform/linux/backends.h"
#include "platform/linux/appindicator_tray.h"
#include "platform/linux/desktop_global_shortcut.h"
#include "platform/linux/libsecret_credential_store.h"
#include "platform/linux/mpris_media_sessions.h"
#include <cstdio>
#include <cstdlib>

namespace cantora::platform::linux_backend {

Backends make_backends()
{
    Backends out;
    out.media_sessions = std::make_unique<MprisMediaSessions>();
    out.credentials = std::make_unique<LibsecretCredentialStore>();
    // Only constructed here; no icon appears until create() is called on it.
    out.tray = std::make_unique<AppIndicatorTray>();
    out.shortcut = std::make_unique<DesktopGlobalShortcut>(
        session_kind(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY")),
        [](std::string const& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    return out;
}

} // namespace cantora::platform::linux_backend
