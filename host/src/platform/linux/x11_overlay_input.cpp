#include "platform/linux/x11_overlay_input.h"
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace cantora::platform::linux_backend {

namespace {

constexpr char const* state_key = "cantora-click-through";

struct ClickThrough {
    GtkWidget* window { nullptr };
    bool on { false };
    bool unmanaged { false };
    bool watching_root { false };
};

Window xid_of(GtkWidget* window)
{
    GdkWindow* gdk = gtk_widget_get_window(window);
    return gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_window_get_xid(gdk) : 0;
}

// An unmanaged window is not restacked by the window manager, so it is raised again whenever another
// top-level window is mapped or put directly above it.
GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data)
{
    auto* state = static_cast<ClickThrough*>(data);
    if (!state->on || !gtk_widget_get_mapped(state->window))
        return GDK_FILTER_CONTINUE;
    auto* event = static_cast<XEvent*>(native);
    Window ours = xid_of(state->window);
    bool covered = (event->type == MapNotify && event->xmap.window != ours)
        || (event->type == ConfigureNotify && event->xconfigure.window != ours && event->xconfigure.above == ours);
    if (covered && ours)
        gdk_window_raise(gtk_widget_get_window(state->window));
    return GDK_FILTER_CONTINUE;
}

void watch_root(ClickThrough* state)
{
    if (state->watching_root)
        return;
    GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(state->window));
    gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_SUBSTRUCTURE_MASK));
    gdk_window_add_filter(root, on_root_event, state);
    state->watching_root = true;
}

void forget(gpointer data)
{
    auto* state = static_cast<ClickThrough*>(data);
    if (state->watching_root)
        gdk_window_remove_filter(
            gdk_screen_get_root_window(gtk_widget_get_screen(state->window)), on_root_event, state);
    delete state;
}

ClickThrough* state_of(GtkWidget* window)
{
    auto* state = static_cast<ClickThrough*>(g_object_get_data(G_OBJECT(window), state_key));
    if (!state) {
        state = new ClickThrough { window };
        g_object_set_data_full(G_OBJECT(window), state_key, state, forget);
    }
    return state;
}

void set_input_shape(GtkWidget* window, bool empty)
{
    // The GtkWidget variant survives GTK's own shape updates; the GdkWindow one does not.
    if (empty) {
        cairo_region_t* none = cairo_region_create();
        gtk_widget_input_shape_combine_region(window, none);
        cairo_region_destroy(none);
    } else {
        gtk_widget_input_shape_combine_region(window, nullptr);
    }
}

} // namespace

bool is_click_through(GtkWidget* window)
{
    auto* state = static_cast<ClickThrough*>(g_object_get_data(G_OBJECT(window), state_key));
    return state && state->on;
}

void set_click_through(GtkWidget* window, bool click_through)
{
    auto* state = state_of(window);
    state->on = click_through;
    set_input_shape(window, click_through);

    gtk_widget_realize(window);
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk))
        return;
    if (click_through)
        watch_root(state);
    if (state->unmanaged == click_through)
        return;
    state->unmanaged = click_through;
    // Override-redirect may only change while the window is unmapped; a shown window is remapped
    // in place.
    bool shown = gtk_widget_get_visible(window);
    int x = 0, y = 0;
    if (shown) {
        // The server's own idea of the place: GTK's is stale after the unmanaged window was moved.
        if (GdkWindow* mapped = gtk_widget_get_window(window); mapped && gtk_widget_get_mapped(window))
            gdk_window_get_root_origin(mapped, &x, &y);
        else
            gtk_window_get_position(GTK_WINDOW(window), &x, &y);
        gtk_widget_hide(window);
    }
    gdk_window_set_override_redirect(gdk, click_through);
    if (shown) {
        gtk_window_move(GTK_WINDOW(window), x, y);
        gtk_widget_show(window);
        // A window manager may place the newly managed window by its own policy when it maps it; a
        // move asked after the map request is honoured, so the window stays where the user left it.
        gdk_window_move(gdk, x, y);
    }
}

} // namespace cantora::platform::linux_backend
