#pragma once
// Click-through for the overlay window on X11. An empty input shape lets clicks pass, but a window
// manager that frames the window (openbox) keeps taking clicks on its frame. So while click-through,
// the window is unmanaged (override-redirect): no frame, and the host itself keeps it above other
// windows; when it takes clicks again it is an ordinary managed window with keep-above and WM moves.
// Event-loop thread (GTK).
#include <functional>
#include <optional>

typedef struct _GtkWidget GtkWidget;

namespace cantora::platform::linux_backend {

// `window` is a GtkWindow; it may be hidden or not yet realized. Calling it again with the same value
// is harmless. Override-redirect may only change while the window is unmapped, so a shown window is
// remapped: the change ends after the server (and a window manager, when one frames the window) has
// unmapped it and mapped it again, and the window is back at its place. Then `settled` (the one given
// last) runs; it never runs from within this call. `before_map` (the one given last) runs right before the
// remap maps the window again: a window manager takes the states the window has then.
void set_click_through(
    GtkWidget* window, bool click_through, std::function<void()> settled = {}, std::function<void()> before_map = {});

bool is_click_through(GtkWidget* window);

// While a remap runs: whether the window is to be shown when it ends (what the user sees as its
// visibility); nothing otherwise.
std::optional<bool> shown_after_remap(GtkWidget* window);

// Show and hide requests during a remap only change what it ends with; answers false when no remap runs
// (the caller shows or hides the window itself).
bool request_shown_after_remap(GtkWidget* window, bool shown);

// A move during a remap becomes the place it ends at; answers false when no remap runs.
bool request_place_after_remap(GtkWidget* window, int x, int y);

} // namespace cantora::platform::linux_backend
