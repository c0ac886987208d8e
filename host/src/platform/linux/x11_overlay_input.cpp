#include "platform/linux/x11_overlay_input.h"
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace cantora::platform::linux_backend {

namespace {

constexpr char const* state_key = "cantora-click-through";
// A window manager answers within milliseconds; one that stalls must not leave the overlay unmapped.
constexpr guint step_limit_ms = 2000;

enum class Remap {
    Idle,
    AwaitingUnmap, // hidden: the server unmaps it, and a framing window manager gives it back to the root
    AwaitingMap,   // shown again: the server maps it, after a window manager (if it manages it) framed it
};

struct ClickThrough {
    GtkWidget* window { nullptr };
    bool on { false };
    bool unmanaged { false };
    bool watching_root { false };
    bool watching_window { false };
    Remap remap { Remap::Idle };
    bool unmapped { false };
    bool framed { false }; // still inside a window manager's frame
    bool shown_after { false };
    GdkPoint place {};
    guint pending { 0 }; // the step's time limit, or the deferred next step
    std::function<void()> settled;
    std::function<void()> before_map;
};

Window xid_of(GtkWidget* window)
{
    GdkWindow* gdk = gtk_widget_get_window(window);
    return gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_window_get_xid(gdk) : 0;
}

Display* display_of(GtkWidget* window)
{
    return GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(window));
}

Window root_of(GtkWidget* window)
{
    return GDK_WINDOW_XID(gdk_screen_get_root_window(gtk_widget_get_screen(window)));
}

bool inside_a_frame(GtkWidget* window)
{
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_of(window), xid_of(window), &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return parent != None && parent != root;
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

void begin_remap(ClickThrough* state);
void after_unmap(ClickThrough* state);
void after_map(ClickThrough* state);

void cancel_pending(ClickThrough* state)
{
    if (state->pending)
        g_source_remove(state->pending);
    state->pending = 0;
}

// Runs the step that the awaited event, or the step's time limit, calls for.
gboolean run_next_step(gpointer data)
{
    auto* state = static_cast<ClickThrough*>(data);
    state->pending = 0;
    if (state->remap == Remap::AwaitingUnmap)
        after_unmap(state);
    else if (state->remap == Remap::AwaitingMap)
        after_map(state);
    return G_SOURCE_REMOVE;
}

void await(ClickThrough* state, Remap step)
{
    cancel_pending(state);
    state->remap = step;
    state->pending = g_timeout_add(step_limit_ms, run_next_step, state);
}

// The next step runs from the main loop, after GDK has taken in the event: showing the window while GDK
// still has an unmap of it queued would make GDK count the window as iconified.
void step_soon(ClickThrough* state)
{
    cancel_pending(state);
    state->pending = g_idle_add(run_next_step, state);
}

GdkFilterReturn on_window_event(GdkXEvent* native, GdkEvent*, gpointer data)
{
    auto* state = static_cast<ClickThrough*>(data);
    auto* event = static_cast<XEvent*>(native);
    Window ours = xid_of(state->window);
    if (state->remap == Remap::AwaitingUnmap) {
        if (event->type == UnmapNotify && event->xunmap.window == ours)
            state->unmapped = true;
        if (event->type == ReparentNotify && event->xreparent.window == ours
            && event->xreparent.parent == root_of(state->window))
            state->framed = false;
        if (state->unmapped && !state->framed)
            step_soon(state);
    } else if (state->remap == Remap::AwaitingMap && event->type == MapNotify && event->xmap.window == ours) {
        step_soon(state);
    }
    return GDK_FILTER_CONTINUE;
}

void watch_window(ClickThrough* state)
{
    if (state->watching_window)
        return;
    gdk_window_add_filter(gtk_widget_get_window(state->window), on_window_event, state);
    state->watching_window = true;
}

void forget(gpointer data)
{
    auto* state = static_cast<ClickThrough*>(data);
    cancel_pending(state);
    if (state->watching_root)
        gdk_window_remove_filter(
            gdk_screen_get_root_window(gtk_widget_get_screen(state->window)), on_root_event, state);
    if (GdkWindow* gdk = gtk_widget_get_window(state->window); gdk && state->watching_window)
        gdk_window_remove_filter(gdk, on_window_event, state);
    delete state;
}

ClickThrough* existing_state(GtkWidget* window)
{
    return static_cast<ClickThrough*>(g_object_get_data(G_OBJECT(window), state_key));
}

ClickThrough* state_of(GtkWidget* window)
{
    auto* state = existing_state(window);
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

// Brings the window to the wanted management, remapping it when it is shown.
void apply(ClickThrough* state)
{
    GdkWindow* gdk = gtk_widget_get_window(state->window);
    if (state->unmanaged == state->on)
        return;
    if (!gtk_widget_get_visible(state->window)) {
        gdk_window_set_override_redirect(gdk, state->on);
        state->unmanaged = state->on;
        return;
    }
    begin_remap(state);
}

void begin_remap(ClickThrough* state)
{
    GtkWidget* window = state->window;
    GdkWindow* gdk = gtk_widget_get_window(window);
    // The server's own idea of the place: GTK's is stale after the unmanaged window was moved.
    int x = 0, y = 0;
    if (gtk_widget_get_mapped(window))
        gdk_window_get_root_origin(gdk, &x, &y);
    else
        gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    state->place = { x, y };
    state->unmapped = false;
    state->framed = inside_a_frame(window);
    state->shown_after = true;
    watch_window(state);
    await(state, Remap::AwaitingUnmap);
    gtk_widget_hide(window);
}

void after_unmap(ClickThrough* state)
{
    GtkWidget* window = state->window;
    gdk_window_set_override_redirect(gtk_widget_get_window(window), state->on);
    state->unmanaged = state->on;
    if (!state->shown_after) {
        after_map(state);
        return;
    }
    if (state->before_map)
        state->before_map();
    // Asked before the map, the place is where a window manager puts the window it starts managing.
    gtk_window_move(GTK_WINDOW(window), state->place.x, state->place.y);
    await(state, Remap::AwaitingMap);
    gtk_widget_show(window);
}

void after_map(ClickThrough* state)
{
    GtkWidget* window = state->window;
    cancel_pending(state);
    state->remap = Remap::Idle;
    if (gtk_widget_get_visible(window) && !state->shown_after)
        gtk_widget_hide(window);
    if (gtk_widget_get_visible(window)) {
        // A window manager may still place a window it just framed by its own policy; a move asked once
        // it manages the window is honoured.
        gtk_window_move(GTK_WINDOW(window), state->place.x, state->place.y);
        gdk_window_move(gtk_widget_get_window(window), state->place.x, state->place.y);
    }
    if (state->unmanaged != state->on) {
        apply(state); // the lock changed again meanwhile
        if (state->remap != Remap::Idle)
            return;
    }
    if (state->settled)
        state->settled();
}

} // namespace

bool is_click_through(GtkWidget* window)
{
    auto* state = existing_state(window);
    return state && state->on;
}

void set_click_through(
    GtkWidget* window, bool click_through, std::function<void()> settled, std::function<void()> before_map)
{
    auto* state = state_of(window);
    state->on = click_through;
    state->settled = std::move(settled);
    state->before_map = std::move(before_map);
    set_input_shape(window, click_through);

    gtk_widget_realize(window);
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk))
        return;
    if (click_through)
        watch_root(state);
    // A running remap takes the latest value when it ends.
    if (state->remap == Remap::Idle)
        apply(state);
}

std::optional<bool> shown_after_remap(GtkWidget* window)
{
    auto* state = existing_state(window);
    if (!state || state->remap == Remap::Idle)
        return std::nullopt;
    return state->shown_after;
}

bool request_shown_after_remap(GtkWidget* window, bool shown)
{
    auto* state = existing_state(window);
    if (!state || state->remap == Remap::Idle)
        return false;
    state->shown_after = shown;
    return true;
}

bool request_place_after_remap(GtkWidget* window, int x, int y)
{
    auto* state = existing_state(window);
    if (!state || state->remap == Remap::Idle)
        return false;
    state->place = { x, y };
    return true;
}

} // namespace cantora::platform::linux_backend
