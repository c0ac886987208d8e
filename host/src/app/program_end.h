#pragma once
// The one way out of the program: what the documents stored in local storage is saved before the backend
// ends its loop, whether it then exits with a status or starts the installed program again. Every exit
// request (tray, signal, crash dialog, update restart) comes through here. Event-loop thread.
#include "app/window_set.h"
#include "platform/web_engine.h"
#include <chrono>
#include <functional>

namespace cantora {

// How long the end may wait for the engine to write local storage; it usually takes a few milliseconds.
inline constexpr std::chrono::milliseconds kLocalStorageSaveLimit { 3000 };

class ProgramEnd {
public:
    // `engine` may be null (no windows); a null `end_loop` or `restart_loop` means the backend cannot do that.
    ProgramEnd(platform::WebEngine* engine, WindowSet const& windows, std::function<void(int status)> end_loop,
        std::function<void()> restart_loop);

    bool can_exit() const { return bool(m_end_loop); }
    bool can_restart() const { return bool(m_restart_loop); }
    void exit(int status);
    void restart();

private:
    // Saves local storage once; false when an end is already under way (a second signal while saving).
    bool begin();

    platform::WebEngine* m_engine;
    WindowSet const& m_windows;
    std::function<void(int)> m_end_loop;
    std::function<void()> m_restart_loop;
    bool m_ending { false };
};

} // namespace cantora
