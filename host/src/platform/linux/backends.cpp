#include "platform/linux/backends.h"
#include "platform/linux/empty_media_sessions.h"

// Backends join as they land; until one exists its place is taken by a stand-in.
#if __has_include("platform/linux/mpris_media_sessions.h")
#include "platform/linux/mpris_media_sessions.h"
#define CANTORA_HAS_MPRIS 1
#endif
#if __has_include("platform/linux/libsecret_credential_store.h")
#include "platform/linux/libsecret_credential_store.h"
#define CANTORA_HAS_LIBSECRET 1
#endif
#if __has_include("platform/linux/appindicator_tray.h")
#include "platform/linux/appindicator_tray.h"
#define CANTORA_HAS_APPINDICATOR 1
#endif
#if __has_include("platform/linux/keybinder_shortcut.h")
#include "platform/linux/keybinder_shortcut.h"
#define CANTORA_HAS_KEYBINDER 1
#endif

namespace cantora::platform::linux_backend {

namespace {

// Keeps the menu in memory only: start-up works without a notification area backend.
class MemoryTray final : public Tray {
public:
    std::expected<void, std::string> create(std::string const&, std::string const&, std::vector<unsigned char> const&,
        std::vector<TrayMenuItem> const&, MenuHandler) override { return {}; }
    std::expected<void, std::string> set_label(std::string const&, std::string const&) override { return {}; }
    std::expected<void, std::string> set_checked(std::string const&, bool) override { return {}; }
};

class NoShortcut final : public GlobalShortcut {
public:
    std::expected<void, std::string> register_shortcut(Shortcut const&, Handler) override
    {
        return std::unexpected(std::string("no global-shortcut backend"));
    }
};

} // namespace

Backends make_backends()
{
    Backends out;
#ifdef CANTORA_HAS_MPRIS
    out.media_sessions = std::make_unique<MprisMediaSessions>();
#else
    out.media_sessions = std::make_unique<EmptyMediaSessions>();
#endif
#ifdef CANTORA_HAS_LIBSECRET
    out.credentials = std::make_unique<LibsecretCredentialStore>();
#endif
#ifdef CANTORA_HAS_APPINDICATOR
    out.tray = std::make_unique<AppIndicatorTray>();
#else
    out.tray = std::make_unique<MemoryTray>();
#endif
#ifdef CANTORA_HAS_KEYBINDER
    out.shortcut = std::make_unique<KeybinderShortcut>();
#else
    out.shortcut = std::make_unique<NoShortcut>();
#endif
    return out;
}

} // namespace cantora::platform::linux_backend
