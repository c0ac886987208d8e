#pragma once
// Click-through for the overlay window on X11. An empty input shape lets clicks pass, but a window
// manager that frames the window (openbox) keeps taking clicks on its frame. So while click-through,
// the window is unmanaged (override-redirect): no frame, and the host itself keeps it above other
// windows; when it takes clicks again it is an ordinary managed window with keep-above and WM moves.
// Event-loop thread (GTK).
typedef struct _GtkWidget GtkWidget;

namespace cantora::platform::linux_backend {

// `window` is a GtkWindow; it may be hidden or not yet realized. Calling it again with the same value
// is harmless.
void set_click_through(GtkWidget* window, bool click_through);

bool is_click_through(GtkWidget* window);

} // namespace cantora::platform::linux_backend
