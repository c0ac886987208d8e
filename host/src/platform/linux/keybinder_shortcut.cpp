/*
 * Registers global hotkeys on two paths, a keybinder grab and a raw X event filter on the root
 * window, both ending in the binding's handler with Pressed. Both callbacks receive the address of
 * a heap-allocated Binding, so it has to outlive them: the destructor detaches both before the
 * vector frees it. The paths share last_event_time, which keeps one press from being reported
 * twice.
 */
#include "platform/linux/keybinder_shortcut.h"
#include "platform/linux/session_kind.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <keybinder.h>

namespace cantora::platform::linux_backend {

struct KeybinderShortcut::Binding {
    Shortcut shortcut;
    Handler handler;
    std::string accelerator;
    // A key name can sit on several physical keys, so all their hardware codes are kept.
    std::vector<unsigned> keycodes;
    unsigned x_modifiers { 0 };
    // X timestamp of the last reported press; 0 before the first, which on_keybinder does not take
    // for a repeat.
    unsigned long last_event_time { 0 };
};

namespace {

bool has(Modifier set, Modifier m)
{
    return (unsigned(set) & unsigned(m)) != 0;
}

// Control and Shift with key "K" give "<Ctrl><Shift>K". The result is stored in the Binding
// because unbinding needs the same string again.
std::string accelerator_for(Shortcut const& shortcut)
{
    std::string out;
    if (has(shortcut.modifiers, Modifier::Control))
        out += "<Ctrl>";
    if (has(shortcut.modifiers, Modifier::Alt))
        out += "<Alt>";
    if (has(shortcut.modifiers, Modifier::Shift))
        out += "<Shift>";
    if (has(shortcut.modifiers, Modifier::Super))
        out += "<Super>";
    return out + shortcut.key;
}

unsigned x_modifiers_for(Modifier modifiers)
{
    unsigned mask = 0;
    if (has(modifiers, Modifier::Control))
        mask |= ControlMask;
    if (has(modifiers, Modifier::Alt))
        mask |= Mod1Mask;
    if (has(modifiers, Modifier::Shift))
        mask |= ShiftMask;
    if (has(modifiers, Modifier::Super))
        mask |= Mod4Mask;
    return mask;
}

void on_keybinder(char const*, void* data)
{
    auto* binding = static_cast<KeybinderShortcut::Binding*>(data);
    // The root filter has already reported this very press.
    if (binding->last_event_time != 0 && binding->last_event_time == keybinder_get_current_event_time())
        return;
    binding->last_event_time = keybinder_get_current_event_time();
    binding->handler(binding->shortcut, ShortcutState::Pressed);
}

// Presses with CapsLock on reach the root window through keybinder's grab, but keybinder drops them.
GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data)
{
    auto* binding = static_cast<KeybinderShortcut::Binding*>(data);
    auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress || !(event->xkey.state & LockMask))
        return GDK_FILTER_CONTINUE;
    // Drops CapsLock, NumLock and pointer button bits. Ctrl with CapsLock arrives as 4 | 2 = 6 and
    // is cut to 4, which equals ControlMask; an additional Shift would make it 5 and fail the
    // exact comparison below.
    unsigned relevant = event->xkey.state & (ControlMask | Mod1Mask | ShiftMask | Mod4Mask);
    bool our_key = std::ranges::find(binding->keycodes, event->xkey.keycode) != binding->keycodes.end();
    if (!our_key || relevant != binding->x_modifiers || binding->last_event_time == event->xkey.time)
        return GDK_FILTER_CONTINUE;
    binding->last_event_time = event->xkey.time;
    binding->handler(binding->shortcut, ShortcutState::Pressed);
    // Continues even after reporting, so that other filters still see the event.
    return GDK_FILTER_CONTINUE;
}

std::vector<unsigned> keycodes_for(std::string const& key)
{
    std::vector<unsigned> out;
    // Lowercasing makes "K" and "k" look up the same keys. An unknown name yields
    // GDK_KEY_VoidSymbol and so an empty list, which register_shortcut turns into an error.
    unsigned keyval = gdk_keyval_to_lower(gdk_keyval_from_name(key.c_str()));
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (keyval != GDK_KEY_VoidSymbol
        && gdk_keymap_get_entries_for_keyval(
            gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count)) {
        for (gint i = 0; i < count; ++i)
            out.push_back(keys[i].keycode);
        g_free(keys);
    }
    return out;
}

} // namespace

KeybinderShortcut::KeybinderShortcut() = default;

KeybinderShortcut::~KeybinderShortcut()
{
    for (auto& binding : m_bindings) {
        keybinder_unbind(binding->accelerator.c_str(), on_keybinder);
        gdk_window_remove_filter(gdk_get_default_root_window(), on_root_event, binding.get());
    }
}

std::expected<void, std::string> KeybinderShortcut::register_shortcut(Shortcut const& shortcut, Handler handler)
{
    GdkDisplay* display = gdk_display_get_default();
    // The grabs and the XEvent filter exist only on X11, so a Wayland display is refused before
    // keybinder is initialised.
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return std::unexpected("global shortcuts need an X11 display");
    static bool const initialised = [] {
        keybinder_init();
        return true;
    }();
    (void)initialised;

    auto binding = std::make_unique<Binding>();
    binding->shortcut = shortcut;
    binding->handler = std::move(handler);
    binding->accelerator = accelerator_for(shortcut);
    binding->keycodes = keycodes_for(shortcut.key);
    binding->x_modifiers = x_modifiers_for(shortcut.modifiers);
    if (binding->keycodes.empty())
        return std::unexpected("no key on this keyboard types " + shortcut.key);
    // The raw pointer stays valid after the move into m_bindings, since the owner moves and the
    // object does not. The filter is added only once the bind has succeeded, because a failed bind
    // destroys the Binding on return.
    if (!keybinder_bind(binding->accelerator.c_str(), on_keybinder, binding.get()))
        return std::unexpected(shortcut.text() + " is taken by another program");
    gdk_window_add_filter(gdk_get_default_root_window(), on_root_event, binding.get());
    m_bindings.push_back(std::move(binding));
    return {};
}

} // namespace cantora::platform::linux_backend
