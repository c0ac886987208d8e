#pragma once
// Picks the Linux backends of the platform interfaces. Event-loop thread, once at start-up.
#include "platform/credential_store.h"
#include "platform/global_shortcut.h"
#include "platform/media_sessions.h"
#include "platform/tray.h"
#include <memory>

namespace cantora::platform::linux_backend {

struct Backends {
    std::unique_ptr<MediaSessions> media_sessions;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<Tray> tray;
    std::unique_ptr<GlobalShortcut> shortcut;
};

Backends make_backends();

} // namespace cantora::platform::linux_backend
