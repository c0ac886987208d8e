/*
 * Carries out show, hide and lock requests on the overlay window and reports the resulting state.
 * The setters act on the window and end in publish, which reads the state back through status, so
 * what is reported is the window's real visibility and not the requested one. The lock flag lives
 * here and is pushed to the window, while visibility is asked from it each time. Before showing,
 * set_visible may also correct the placement.
 */
#include "overlay/overlay_control.h"
#include "overlay/placement.h"
#include "platform/web_window.h"

namespace cantora::overlay {

OverlayControl::OverlayControl(HostContext& context)
    : m_context(context)
{
}

// Looked up anew on each call and not cached, so callers must handle null each time.
platform::WebWindow* OverlayControl::window()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    return m_context.windows ? m_context.windows->find(overlay_label) : nullptr;
}

OverlayStatus OverlayControl::status()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    auto* overlay = window();
    // No window, or a visibility query that fails, counts as hidden.
    bool visible = overlay && overlay->is_visible().value_or(false);
    return { visible, m_locked };
}

void OverlayControl::set_locked(bool locked)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    m_locked = locked;
    // A locked overlay lets the pointer through. Without a window only the flag is kept, and
    // set_visible applies it before the next show.
    if (auto* overlay = window())
        (void)overlay->set_ignore_cursor_events(locked);
    publish();
}

void OverlayControl::set_visible(bool visible)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    if (auto* overlay = window()) {
        if (visible) {
            // If any of these three queries fails, the overlay stays where it is: only a centre
            // known to be off every monitor triggers the reset.
            auto position = overlay->outer_position();
            auto size = overlay->outer_size();
            auto monitors = m_context.monitors
                ? m_context.monitors->all()
                : std::expected<std::vector<platform::Monitor>, std::string>(std::unexpected("no monitors"));
            // A window left on an unplugged monitor comes back to the reset placement.
            if (position && size && monitors && !centre_is_on_a_monitor(*position, *size, *monitors))
                reset_placement();
            // The reset placement may cover the main window's transport bar; a position the document restored
            // is the user's own.
            if (!m_shown_before && !m_context.placed_by_document.contains(overlay_label))
                move_clear_of_main_window();
            // Set only once a window was really there to show, so the move away from the main
            // window is considered on the first show alone and later shows respect where the
            // overlay stands.
            m_shown_before = true;
            (void)overlay->set_ignore_cursor_events(m_locked);
            (void)overlay->show();
        } else {
            (void)overlay->hide();
        }
    }
    publish();
}

// Does not publish, as the published status holds no position. Without a primary monitor the
// window keeps its place.
void OverlayControl::reset_placement()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    auto* overlay = window();
    if (!overlay || !m_context.monitors)
        return;
    auto primary = m_context.monitors->primary();
    if (!primary)
        return;
    auto placement = reset_placement_on(*primary);
    (void)overlay->set_size(placement.size);
    (void)overlay->set_position(placement.position);
}

// clear_of_window works in physical pixels and the window setters take logical ones, so values are
// multiplied by the scale on the way in and divided on the way out. At scale 1.5 the 8 px gap
// becomes 12, and a result of x = 300 is set as 200.
void OverlayControl::move_clear_of_main_window()
{
    auto* overlay = window();
    auto* main = m_context.windows ? m_context.windows->find(main_label) : nullptr;
    if (!overlay || !main || !main->is_visible().value_or(false) || !m_context.monitors)
        return;
    auto primary = m_context.monitors->primary();
    auto main_position = main->outer_position();
    auto main_size = main->outer_size();
    if (!primary || !main_position || !main_size)
        return;
    // A scale of zero or less would break the division at the end, so 1.0 stands in, as in
    // reset_placement_on.
    double scale = primary->scale_factor > 0 ? primary->scale_factor : 1.0;
    // Where the reset put it (nobody else moved it yet), with the height its document gave it.
    auto reset = reset_placement_on(*primary);
    platform::PhysicalSize size { int(reset.size.width * scale), int(reset.size.height * scale) };
    if (auto outer = overlay->outer_size(); outer && outer->width > 0 && outer->height > 0)
        size = *outer;
    PhysicalRect const placed { { int(reset.position.x * scale), int(reset.position.y * scale) }, size };
    auto clear = clear_of_window(
        placed, { *main_position, *main_size }, { primary->position, primary->size }, int(placement_clear_gap * scale));
    if (clear)
        (void)overlay->set_position({ clear->x / scale, clear->y / scale });
}

void OverlayControl::window_changed()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // After a setter has published, a late notice from the window system finds the same status and
    // stays silent.
    if (status() != m_published)
        publish();
}

void OverlayControl::publish()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    auto current = status();
    // Stored before the tray and the documents are told, so a window_changed arriving during those
    // calls compares with the new status and does not publish it again.
    m_published = current;
    if (auto* items = tray_items()) {
        items->set_checked(item_overlay, current.visible);
        items->set_checked(item_lock, current.locked);
    }
    if (m_context.events)
        m_context.events->emit_all(overlay_event, to_json(current));
}

} // namespace cantora::overlay
