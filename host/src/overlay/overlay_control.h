#pragma once
// The overlay window's visibility and lock flag, and the publication of every change to the tray check
// marks and to the documents ("cantora:overlay"). Event-loop thread only, so the flag needs no lock.
#include "base/host_context.h"
#include "base/thread_checker.h"
#include "overlay/overlay_status.h"
#include "overlay/tray_items.h"
#include <optional>

namespace cantora::overlay {

class OverlayControl {
public:
    explicit OverlayControl(HostContext& context);

    OverlayStatus status();
    bool locked() const
    {
        CANTORA_ASSERT_ON_MAIN(m_main_thread);
        return m_locked;
    }

    void set_locked(bool locked);
    void set_visible(bool visible);
    void reset_placement();
    // Every set operation publishes once, also when nothing changed, so a request re-synchronises the tray
    // and the documents.
    void publish();
    // The window system changed the overlay by itself (mapped, unmapped, iconified it, or a remap ended):
    // publishes only when the status differs from the one published last.
    void window_changed();

    // The tray menu items, once the tray exists; until then publishing leaves the tray alone.
    void register_tray_items(TrayItems items) { m_tray_items = items; }
    TrayItems* tray_items() { return m_tray_items ? &*m_tray_items : nullptr; }

    platform::WebWindow* window();

private:
    void move_clear_of_main_window();

    HostContext& m_context;
    bool m_locked { false };
    bool m_shown_before { false };
    OverlayStatus m_published {}; // what the tray and the documents were told last; at start-up hidden, unlocked
    std::optional<TrayItems> m_tray_items;
    [[no_unique_address]] ThreadChecker m_main_thread;
};

} // namespace cantora::overlay
