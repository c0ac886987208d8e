#pragma once
// The one list of what a platform backend provides. The backend fills it once; the Application hands it
// to every subsystem as part of HostContext. Every pointer outlives the Application; null means "not on
// this system" (a missing tray, no credential store).
#include "base/executor.h"
#include "platform/autostart.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/device_identity.h"
#include "platform/global_shortcut.h"
#include "platform/installer.h"
#include "platform/local_files.h"
#include "platform/media_sessions.h"
#include "platform/opener.h"
#include "platform/platform_facts.h"
#include "platform/song_tag_reader.h"
#include "platform/tray.h"
#include "platform/web_engine.h"
#include "platform/web_window.h"
#include <functional>

namespace cantora {

struct PlatformServices {
    platform::PlatformFacts facts;               // any thread
    Executor* executor { nullptr };              // any thread
    platform::WebEngine* web_engine { nullptr }; // event-loop thread
    platform::Monitors* monitors { nullptr };    // event-loop thread
    platform::MediaSessions* media_sessions { nullptr };
    platform::CredentialStore* credentials { nullptr };
    platform::Tray* tray { nullptr };
    platform::GlobalShortcut* shortcut { nullptr };
    platform::Opener* opener { nullptr };
    platform::SchemeRegistrar* schemes { nullptr };
    platform::Clock* clock { nullptr };
    platform::DeviceIdentity* device { nullptr };
    platform::Installer* installer { nullptr };     // worker threads
    platform::LocalFiles* local_files { nullptr };  // I/O pool
    platform::SongTagReader* song_tags { nullptr }; // any thread
    platform::Autostart* autostart { nullptr };     // event-loop thread
    // Ends the event loop with this exit status (the tray's quit item). Event-loop thread.
    std::function<void(int status)> request_exit;
    // Ends the event loop and starts the installed program again. Event-loop thread.
    std::function<void()> request_restart;
};

} // namespace cantora
