#pragma once
// System-wide hotkeys on X11 through keybinder, which grabs the key with every combination of CapsLock
// and NumLock but reports presses only while CapsLock is off; a filter on the root window reports the
// presses it misses. Presses only: keybinder does not report releases. Event-loop thread (GTK).
#include "platform/global_shortcut.h"
#include <memory>
#include <vector>

namespace cantora::platform::linux_backend {

class KeybinderShortcut final : public GlobalShortcut {
public:
    KeybinderShortcut();
    KeybinderShortcut(KeybinderShortcut const&) = delete;
    KeybinderShortcut& operator=(KeybinderShortcut const&) = delete;
    ~KeybinderShortcut() override;

    std::expected<void, std::string> register_shortcut(Shortcut const& shortcut, Handler handler) override;

    struct Binding;

private:
    std::vector<std::unique_ptr<Binding>> m_bindings;
};

} // namespace cantora::platform::linux_backend
