#pragma once
// The one list of what a platform backend provides. The backend fills it once; the Application hands it
// to every subsystem as part of HostContext. Every pointer outlives the Application; null means "not on
// this system" (a missing tray, no credential store).
#include "base/executor.h"
#include <functional>
#include <string>

// The services are platform/ interfaces; the ground floor only points at them.
namespace cantora::platform {
class Autostart;
class Clock;
class CredentialStore;
class DeviceIdentity;
class DiskSpace;
class GlobalShortcut;
class Installer;
class LocalFiles;
class MediaSessions;
class Monitors;
class Opener;
class SchemeRegistrar;
class SongTagReader;
class TextCharsets;
class Tray;
class WebEngine;
class WebWindow;

// What the backend says about the system it runs on. Read-only, any thread.
struct PlatformFacts {
    std::string name;          // device_info's and the error reports' platform ("linux")
    std::string update_target; // the update manifest's platform key ("linux-x86_64")
    // "package" (a package manager updates it), "archive" (it updates itself) or "build" (never replaced).
    std::string installation { "build" };
};
} // namespace cantora::platform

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
    platform::LocalFiles* local_files { nullptr };  // the file-reading threads
    platform::SongTagReader* song_tags { nullptr }; // any thread
    platform::TextCharsets* charsets { nullptr };   // any thread
    platform::Autostart* autostart { nullptr };     // event-loop thread
    platform::DiskSpace* disk_space { nullptr };    // any thread: the data folder's file system
    // Ends the event loop with this exit status (the tray's quit item). Event-loop thread.
    std::function<void(int status)> request_exit;
    // Ends the event loop and starts the installed program again. Event-loop thread.
    std::function<void()> request_restart;
};

} // namespace cantora
