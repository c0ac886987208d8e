/*
 * Wraps one GTK toplevel with a WebKit view inside and translates between the host's window calls
 * and what GTK, the window manager and WebKit report. The constructor builds the pair and connects
 * their signals to the free functions at the top, which pass news on through m_events under the
 * window's label. Hiding and showing belong together: hide() stores the place, show() and
 * notify_mapped() put it back. While a lock change remaps the window, show, hide, visibility and
 * position calls go to the overlay-input helpers first and touch GTK only if those decline.
 */
#include "platform/linux/gtk_web_window.h"
#include "app/ipc_script.h"
#include "platform/linux/native_file_chooser.h"
#include "platform/linux/ui_scheme.h"
#include "platform/linux/web_rendering_policy.h"
#include "platform/linux/webkit_channel.h"
#include "platform/linux/x11_overlay_input.h"
#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

namespace {

// The slash is part of the test: without it a longer host name that merely begins with the origin
// would match too. A null address, as before the first load, is not an app page.
bool is_app_uri(char const* uri)
{
    return uri && std::string_view(uri).starts_with(std::string(kUiOrigin) + "/");
}

struct ScriptReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const noexcept { webkit_script_message_reply_unref(reply); }
};

// The reply to one invoke and the JavaScript context its answer is made in; answered once, maybe later.
struct PendingReply {
    std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref> reply;
    ObjectPtr<JSCContext> context;
};

// Receives one call from the page and hands it to the host with a callback for the answer. Each
// path returns TRUE, which tells WebKit that the reply is dealt with here, either at once with an
// error or later through the callback.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* window = static_cast<GtkWebWindow*>(data);
    // Only the application's own pages may talk to the host.
    if (!is_app_uri(webkit_web_view_get_uri(window->web_view()))) {
        webkit_script_message_reply_return_error_message(reply, "the host answers only the application's own pages");
        return TRUE;
    }
    // A value that is not a string leaves the message empty, and the host is still called with it.
    std::string message;
    if (jsc_value_is_string(value))
        message = OwnedString(jsc_value_to_string(value)).str();
    if (!window->events()) {
        webkit_script_message_reply_return_error_message(reply, "the host is not listening");
        return TRUE;
    }
    // WebKit drops the reply when this handler returns unless a reference is held. Reply and
    // context are kept in a shared object because the callback must stay copyable and a unique_ptr
    // is not; the last copy of the callback releases both.
    auto pending = std::make_shared<PendingReply>(PendingReply {
        std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>(webkit_script_message_reply_ref(reply)),
        ref_object(jsc_value_get_context(value)) });
    window->events()->on_message(window->label(), message, [pending](std::string const& reply_json) {
        // The JSON travels as a JavaScript string made in the context the call came from; it is
        // not parsed on this side.
        ObjectPtr<JSCValue> answer(jsc_value_new_string(pending->context.get(), reply_json.c_str()));
        webkit_script_message_reply_return_value(pending->reply.get(), answer.get());
    });
    return TRUE;
}

// Turns a close by the user into a request. TRUE keeps GTK from running its default, which would
// destroy the widget while this object still points to it.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* window = static_cast<GtkWebWindow*>(data);
    if (window->events())
        window->events()->on_close_request(window->label());
    return TRUE; // windows are hidden, never destroyed
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
{
    // The host ends the web process itself only on its way out.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    auto* window = static_cast<GtkWebWindow*>(data);
    // The reason only shapes the log text. The event that follows is the same for a crash and for
    // a memory kill.
    char const* why = reason == WEBKIT_WEB_PROCESS_CRASHED   ? "crashed"
        : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                             : "was ended";
    std::fprintf(stderr, "the web process of window `%s` %s\n", window->label().c_str(), why);
    if (window->events())
        window->events()->on_web_process_ended(window->label());
}

// FALSE lets GTK go on with its own handling of the event; the map, unmap, configure and state
// handlers here only watch.
gboolean on_map_event(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<GtkWebWindow*>(data)->notify_mapped();
    return FALSE;
}

gboolean on_unmap_event(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<GtkWebWindow*>(data)->notify_unmapped();
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    auto* window = static_cast<GtkWebWindow*>(data);
    // changed_mask has the bit when the window is iconified and also when it is restored, so both
    // directions are reported. Other state changes, such as maximising or gaining focus, are
    // ignored.
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && window->events())
        window->events()->on_map_changed(window->label());
    return FALSE;
}

// Where the server has the window (its frame's origin), not GTK's remembered idea: after a move of the
// unmanaged (locked) window GTK's idea is stale.
std::optional<GdkPoint> server_origin(GtkWidget* window)
{
    // No answer unless the window is realized and mapped, so hide() must ask before it unmaps.
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (!gdk || !gtk_widget_get_mapped(window))
        return std::nullopt;
    // These are GDK's own units, without the scale factor, and gtk_window_move() takes them back
    // unchanged.
    GdkPoint origin {};
    gdk_window_get_root_origin(gdk, &origin.x, &origin.y);
    return origin;
}

// Pins a window the user cannot resize to exactly this size, by hints the window manager keeps too.
void pin_size(GtkWidget* window, GtkWidget* content, int width, int height)
{
    // The size request keeps the content from asking for less, the equal limits stop the user and
    // the window manager, and the resize asks for the size itself. For 400 by 80, minimum and
    // maximum both become 400 by 80, and a later call replaces them with the new size.
    gtk_widget_set_size_request(content, width, height);
    GdkGeometry hints {};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    gtk_window_set_geometry_hints(
        GTK_WINDOW(window), nullptr, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_resize(GTK_WINDOW(window), width, height);
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<GtkWebWindow*>(data)->notify_configured();
    return FALSE;
}

// Decides where a navigation goes. FALSE leaves the decision to WebKit, which then loads the page;
// TRUE means it was settled here.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* window = static_cast<GtkWebWindow*>(data);
    // Response decisions are left to WebKit; the cast below is valid for these two types only.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto* request = webkit_navigation_action_get_request(action);
    char const* uri = webkit_uri_request_get_uri(request);
    // Only a navigation within the view may stay. A request for a new window is turned away even
    // for an app address, since no second view is made for it.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION
        && (is_app_uri(uri) || (uri && std::string_view(uri) == "about:blank")))
        return FALSE;
    // Everything else leaves the web view: links go to the system's handler, never into this window.
    webkit_policy_decision_ignore(decision);
    // Without a click or key press behind it the navigation is dropped silently, so a script alone
    // cannot open the system's handler.
    if (uri && window->events() && webkit_navigation_action_is_user_gesture(action))
        window->events()->on_external_link(uri);
    return TRUE;
}

// The window with its frame in logical pixels: the frame extents once realized, else GTK's position and size.
GdkRectangle outer_frame(GtkWidget* window)
{
    GdkRectangle frame {};
    // The GDK window exists from realization on, even while the window is hidden, so this branch
    // also serves a window that was shown before.
    if (auto* gdk = gtk_widget_get_window(window)) {
        gdk_window_get_frame_extents(gdk, &frame);
        return frame;
    }
    gtk_window_get_position(GTK_WINDOW(window), &frame.x, &frame.y);
    gtk_window_get_size(GTK_WINDOW(window), &frame.width, &frame.height);
    return frame;
}

// The system's chooser instead of WebKit's default one.
gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data)
{
    auto* self = static_cast<GtkWebWindow*>(data);
    run_native_file_chooser(GTK_WINDOW(self->gtk_window()), request, self->file_chooser_texts());
    return TRUE;
}

} // namespace

// Builds the window hidden. The order matters: the visual is chosen before the window is realized,
// the script and message handler are in place before the view exists, and the view is in the
// window before its size is pinned.
GtkWebWindow::GtkWebWindow(WindowConfig const& config, WebKitWebContext* context, GtkWebWindow* related,
    bool automation, WebWindowEvents* events)
    : m_label(config.label)
    , m_resizable(config.resizable)
    , m_focusable(config.focusable)
    , m_keep_above(config.always_on_top)
    , m_sticky(config.visible_on_all_workspaces)
    , m_events(events)
    , m_chooser_texts(default_file_chooser_texts())
{
    // GTK holds its own reference to a toplevel; this one is ours and keeps the pointer valid
    // until the destructor has destroyed the widget.
    m_window.reset(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
    gtk_window_set_title(GTK_WINDOW(m_window.get()), config.title.c_str());
    gtk_window_set_role(GTK_WINDOW(m_window.get()), config.label.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window.get()), config.width, config.height);
    // One positive minimum is enough to set the hint; the other side then goes in as configured,
    // for example 300 by 0.
    if (config.min_width > 0 || config.min_height > 0) {
        GdkGeometry hints {};
        hints.min_width = config.min_width;
        hints.min_height = config.min_height;
        gtk_window_set_geometry_hints(GTK_WINDOW(m_window.get()), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    // GTK sizes a window it may not resize to its content's natural size (the web view's leaked into the
    // overlay's height); a window the user may not resize is pinned by min = max hints instead.
    gtk_window_set_resizable(GTK_WINDOW(m_window.get()), TRUE);
    gtk_window_set_decorated(GTK_WINDOW(m_window.get()), config.decorations);
    gtk_window_set_keep_above(GTK_WINDOW(m_window.get()), config.always_on_top);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_window.get()), config.skip_taskbar);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(m_window.get()), config.skip_taskbar);
    gtk_window_set_accept_focus(GTK_WINDOW(m_window.get()), config.focusable);
    gtk_window_set_focus_on_map(GTK_WINDOW(m_window.get()), config.focus);
    if (config.visible_on_all_workspaces)
        gtk_window_stick(GTK_WINDOW(m_window.get()));
    if (config.transparent) {
        // A screen without an alpha visual gives null, and the window keeps the default one.
        // App-paintable stops GTK from filling the background with the theme's colour, which would
        // cover what should show through.
        if (auto* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_window.get())))
            gtk_widget_set_visual(m_window.get(), visual);
        gtk_widget_set_app_paintable(m_window.get(), TRUE);
    }

    m_content.reset(webkit_user_content_manager_new());
    // Added to the content manager before a view uses it, and run at document start, so the page's
    // own scripts already find the channel. Frames inside the page do not get it.
    auto script = ipc_script(webkit_ipc_channel(), m_label);
    // The document paces its fills by it: on software GL every frame costs CPU.
    if (software_rendering(automation).value_or(false))
        script += "\nwindow.__CANTORA_RENDERING__ = 'software';\n";
    std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> user_script(
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
        webkit_user_script_unref);
    webkit_user_content_manager_add_script(m_content.get(), user_script.get());
    // Connected before the handler name is registered below, so no message can arrive while nobody
    // listens. The part after the colons is that name and must match it.
    m_signals.push_back(connect_guarded<gboolean(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*)>(
        m_content.get(), "script-message-with-reply-received::cantora",
        [this](WebKitUserContentManager* content, JSCValue* value, WebKitScriptMessageReply* reply) {
            return on_script_message(content, value, reply, this);
        }));
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), "cantora", nullptr);

    ObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), automation);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    apply_rendering_policy(
        settings.get(), config.transparent ? ViewSurface::Transparent : ViewSurface::Opaque, automation);
    // The variable's presence counts, not its value: even an empty one turns console output on.
    if (std::getenv("CANTORA_CONSOLE"))
        webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);

    // The related view brings its web context along, so the context argument is used only for the
    // first window.
    if (related) {
        // A related view shares the process and inherits automation control from the first view.
        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->web_view(),
            "user-content-manager", m_content.get(), "settings", settings.get(), nullptr));
    } else {
        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
            m_content.get(), "settings", settings.get(), "is-controlled-by-automation", automation, nullptr));
    }
    if (config.transparent) {
        // A web view paints an opaque background by default, which would hide the window's
        // transparency.
        GdkRGBA clear { 0, 0, 0, 0 };
        webkit_web_view_set_background_color(m_view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(m_window.get()), GTK_WIDGET(m_view));
    if (config.transparent)
        m_fill = std::make_unique<GtkFillPainter>(m_view);
    if (!config.resizable)
        pin_size(m_window.get(), GTK_WIDGET(m_view), config.width, config.height);
    // Shows the view alone. The toplevel stays hidden until show() or show_minimized(), which then
    // needs to show only the window.
    gtk_widget_show(GTK_WIDGET(m_view));

    // Each handler goes with its guard, so none outlives this window.
    auto* window = m_window.get();
    m_signals.push_back(connect_guarded<gboolean(GtkWidget*, GdkEvent*)>(
        window, "delete-event", [this](GtkWidget* widget, GdkEvent* event) { return on_delete(widget, event, this); }));
    m_signals.push_back(connect_guarded<gboolean(GtkWidget*, GdkEvent*)>(window, "configure-event",
        [this](GtkWidget* widget, GdkEvent* event) { return on_configure(widget, event, this); }));
    // The event, not the plain map signal: it comes once the server has mapped the window, when
    // the window manager can take the requests notify_mapped() repeats.
    m_signals.push_back(connect_guarded<gboolean(GtkWidget*, GdkEvent*)>(
        window, "map-event", [this](GtkWidget* widget, GdkEvent* event) { return on_map_event(widget, event, this); }));
    m_signals.push_back(connect_guarded<gboolean(GtkWidget*, GdkEvent*)>(window, "unmap-event",
        [this](GtkWidget* widget, GdkEvent* event) { return on_unmap_event(widget, event, this); }));
    m_signals.push_back(connect_guarded<gboolean(GtkWidget*, GdkEventWindowState*)>(window, "window-state-event",
        [this](GtkWidget* widget, GdkEventWindowState* event) { return on_window_state(widget, event, this); }));
    m_signals.push_back(connect_guarded<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
        m_view, "decide-policy",
        [this](WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
            return on_decide_policy(view, decision, type, this);
        }));
    m_signals.push_back(connect_guarded<void(WebKitWebView*, WebKitWebProcessTerminationReason)>(
        m_view, "web-process-terminated", [this](WebKitWebView* view, WebKitWebProcessTerminationReason reason) {
            on_web_process_terminated(view, reason, this);
        }));
    m_signals.push_back(connect_guarded<gboolean(WebKitWebView*, WebKitFileChooserRequest*)>(
        m_view, "run-file-chooser", [this](WebKitWebView* view, WebKitFileChooserRequest* request) {
            return on_run_file_chooser(view, request, this);
        }));
}

// The painter goes while its view is still alive. The signals go next, because destroying the
// widget can unmap it and would otherwise call back into an object that is being taken apart.
GtkWebWindow::~GtkWebWindow()
{
    m_fill.reset();
    m_signals.clear();
    gtk_widget_destroy(m_window.get());
}

void GtkWebWindow::load(std::string const& url)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // Remembered for reload(), which returns to this address and not to wherever the page has
    // navigated since.
    m_url = url;
    webkit_web_view_load_uri(m_view, url.c_str());
}

void GtkWebWindow::choose_save_file(SaveFileRequest const& request, SaveFileChosen chosen)
{
    run_native_save_chooser(GTK_WINDOW(gtk_window()), request, std::move(chosen));
}

void GtkWebWindow::reload()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    if (!m_url.empty())
        webkit_web_view_load_uri(m_view, m_url.c_str());
}

// Reports real moves only, as configure events also come for resizes. Starting empty, a position
// of 100, 50 is just recorded, a second 100, 50 is dropped, and 120, 50 is reported.
void GtkWebWindow::notify_configured()
{
    auto position = outer_position();
    if (!position)
        return;
    if (m_last_position && m_last_position->x == position->x && m_last_position->y == position->y)
        return;
    bool first = !m_last_position;
    m_last_position = *position;
    if (!first && m_events)
        m_events->on_moved(m_label, *position);
}

void GtkWebWindow::notify_mapped()
{
    // A framing window manager forgets these over an unmap (and a remap for the lock); say them again,
    // and put the window back where the server had it.
    if (m_keep_above)
        gtk_window_set_keep_above(GTK_WINDOW(m_window.get()), TRUE);
    if (m_sticky)
        gtk_window_stick(GTK_WINDOW(m_window.get()));
    // Moves only if the window came up elsewhere, and forgets the place afterwards so that a later
    // map does not pull the window back to it.
    if (m_restore_position) {
        auto now = server_origin(m_window.get());
        if (!now || now->x != m_restore_position->x || now->y != m_restore_position->y)
            gtk_window_move(GTK_WINDOW(m_window.get()), m_restore_position->x, m_restore_position->y);
        m_restore_position.reset();
    }
    // Comes last, so a listener that reacts to it finds the states asked for again and the stored
    // place used up.
    if (m_events)
        m_events->on_map_changed(m_label);
}

// The counterpart to notify_mapped(), for a window about to be mapped: show() calls it for a
// hidden window, and set_ignore_cursor_events() passes it on as a callback.
void GtkWebWindow::ask_states_before_map()
{
    // A framing window manager drops these when it lets the window go, and a window it starts managing
    // without them is shown on one desktop until a request after the map reaches it.
    if (m_keep_above)
        gtk_window_set_keep_above(GTK_WINDOW(m_window.get()), TRUE);
    if (m_sticky)
        gtk_window_stick(GTK_WINDOW(m_window.get()));
}

void GtkWebWindow::notify_unmapped()
{
    if (m_events)
        m_events->on_map_changed(m_label);
}

std::expected<bool, std::string> GtkWebWindow::is_visible()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // A lock change remaps the window: it stays what it was asked to be meanwhile.
    if (auto shown = shown_after_remap(m_window.get()))
        return *shown;
    // What the server shows: shown by us, mapped, and not iconified by the window manager.
    if (!gtk_widget_get_visible(m_window.get()))
        return false;
    // Being visible for GTK is not enough: a minimised window still counts as shown there, but its
    // GDK state has the iconified bit and the answer is false.
    GdkWindow* gdk = gtk_widget_get_window(m_window.get());
    if (!gdk)
        return false;
    return (gdk_window_get_state(gdk) & (GDK_WINDOW_STATE_WITHDRAWN | GDK_WINDOW_STATE_ICONIFIED)) == 0;
}

std::expected<void, std::string> GtkWebWindow::show()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    if (request_shown_after_remap(m_window.get(), true))
        return {};
    if (!gtk_widget_get_visible(m_window.get())) {
        // A framing window manager places a window it starts managing by its own policy unless the window
        // says where it goes: a move asked only after the map may come too late.
        if (m_restore_position)
            gtk_window_move(GTK_WINDOW(m_window.get()), m_restore_position->x, m_restore_position->y);
        ask_states_before_map();
    }
    // Does nothing for a window that is already visible, which may still be minimised; the next
    // step brings that one up.
    gtk_widget_show(m_window.get());
    if (GdkWindow* gdk = gtk_widget_get_window(m_window.get());
        gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED))
        gtk_window_deiconify(GTK_WINDOW(m_window.get()));
    return {};
}

std::expected<void, std::string> GtkWebWindow::hide()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    if (request_shown_after_remap(m_window.get(), false))
        return {};
    // Taken before the hide, since an unmapped window has no origin to give. If the window is
    // already hidden, the place stored earlier stays.
    if (auto origin = server_origin(m_window.get()))
        m_restore_position = PhysicalPoint { origin->x, origin->y };
    gtk_widget_hide(m_window.get());
    return {};
}

std::expected<void, std::string> GtkWebWindow::minimize()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    gtk_window_iconify(GTK_WINDOW(m_window.get()));
    return {};
}

std::expected<void, std::string> GtkWebWindow::show_minimized()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // Iconified before it is mapped: the window manager maps it as an icon (WM_HINTS' initial state). show()
    // would take that back, as it brings a minimised window up.
    gtk_window_iconify(GTK_WINDOW(m_window.get()));
    gtk_widget_show(m_window.get());
    return {};
}

std::expected<void, std::string> GtkWebWindow::unminimize()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    gtk_window_deiconify(GTK_WINDOW(m_window.get()));
    return {};
}

std::expected<void, std::string> GtkWebWindow::set_focus()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // Refused with an error, so the caller learns that nothing happened, instead of raising a
    // window that was built not to accept focus.
    if (!m_focusable)
        return std::unexpected(std::string("this window does not take the focus"));
    gtk_window_present_with_time(GTK_WINDOW(m_window.get()), GDK_CURRENT_TIME);
    // Presenting activates the toplevel; the view needs the focus within it for keys to reach the
    // page.
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    return {};
}

std::expected<void, std::string> GtkWebWindow::set_title(std::string const& title)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    gtk_window_set_title(GTK_WINDOW(m_window.get()), title.c_str());
    return {};
}

std::expected<void, std::string> GtkWebWindow::set_ignore_cursor_events(bool ignore)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // An empty input shape, plus no window-manager frame that would still take the clicks.
    set_click_through(
        m_window.get(), ignore,
        [this] {
            if (m_events)
                m_events->on_map_changed(m_label);
        },
        [this] { ask_states_before_map(); });
    return {};
}

std::expected<double, std::string> GtkWebWindow::scale_factor()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // GTK counts in whole steps, so the answer is 1.0 or 2.0, never 1.5.
    return double(gtk_widget_get_scale_factor(m_window.get()));
}

// The frame's corner in device pixels: a frame at 100, 50 with scale 2 gives 200, 100.
// set_position() takes logical values, so a result from here must be divided by the scale before
// it goes back in.
std::expected<PhysicalPoint, std::string> GtkWebWindow::outer_position()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    int scale = gtk_widget_get_scale_factor(m_window.get());
    GdkRectangle frame = outer_frame(m_window.get());
    return PhysicalPoint { frame.x * scale, frame.y * scale };
}

std::expected<PhysicalSize, std::string> GtkWebWindow::outer_size()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    int scale = gtk_widget_get_scale_factor(m_window.get());
    GdkRectangle frame = outer_frame(m_window.get());
    return PhysicalSize { frame.width * scale, frame.height * scale };
}

std::expected<PhysicalSize, std::string> GtkWebWindow::inner_size()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    int scale = gtk_widget_get_scale_factor(m_window.get());
    int width = gtk_widget_get_allocated_width(GTK_WIDGET(m_view));
    int height = gtk_widget_get_allocated_height(GTK_WIDGET(m_view));
    // Until its first layout a widget has a placeholder allocation of 1 by 1; the toplevel's size
    // stands in for it.
    if (width <= 1 || height <= 1)
        gtk_window_get_size(GTK_WINDOW(m_window.get()), &width, &height);
    return PhysicalSize { width * scale, height * scale };
}

std::expected<void, std::string> GtkWebWindow::set_position(LogicalPoint position)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // An explicit position replaces the one hide() stored; otherwise the next show() would move
    // the window back to the old place.
    m_restore_position.reset();
    if (request_place_after_remap(m_window.get(), int(position.x), int(position.y)))
        return {};
    // The fraction is cut off, not rounded: 10.9 becomes 10 and -10.9 becomes -10.
    gtk_window_move(GTK_WINDOW(m_window.get()), int(position.x), int(position.y));
    return {};
}

std::expected<void, std::string> GtkWebWindow::set_size(LogicalSize size)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    // Rounds to the nearest pixel and keeps at least one, as GTK rejects a size of zero: 299.5
    // becomes 300 and 0.2 becomes 1.
    int width = std::max(1, int(size.width + 0.5));
    int height = std::max(1, int(size.height + 0.5));
    // A plain resize would be held at the old size by the equal minimum and maximum, so a pinned
    // window gets new limits.
    if (!m_resizable)
        pin_size(m_window.get(), GTK_WIDGET(m_view), width, height);
    else
        gtk_window_resize(GTK_WINDOW(m_window.get()), width, height);
    return {};
}

std::expected<void, std::string> GtkWebWindow::start_dragging()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    auto* display = gtk_widget_get_display(m_window.get());
    auto* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (!pointer)
        return std::unexpected(std::string("no pointer"));
    // Root coordinates, which the move below expects as its starting point.
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // A move begun after the button is up follows the pointer until the next click: only while it is down.
    GdkModifierType buttons {};
    if (auto* window = gtk_widget_get_window(m_window.get()))
        gdk_window_get_device_position(window, pointer, nullptr, nullptr, &buttons);
    // With the button already up, or with no GDK window to ask, the mask lacks the bit and the
    // call succeeds without starting a move.
    if (!(buttons & GDK_BUTTON1_MASK))
        return {};
    gtk_window_begin_move_drag(GTK_WINDOW(m_window.get()), 1, x, y, GDK_CURRENT_TIME);
    return {};
}

// Sends an event to the page without waiting. No completion callback is given, so a script error
// or a page that cannot take the event goes unnoticed here.
void GtkWebWindow::dispatch_event(std::string const& name, Json const& payload)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "name", g_variant_new_string(name.c_str()));
    // Compact JSON. Invalid UTF-8 is replaced rather than thrown on, and the variant string below
    // requires valid UTF-8.
    auto text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
    g_variant_builder_add(&args, "{sv}", "payload", g_variant_new_string(text.c_str()));
    // Name and payload go in as arguments of the function, not as part of its source, so quotes or
    // line breaks in them cannot change the script. A document without the channel object skips
    // the event.
    webkit_web_view_call_async_javascript_function(m_view,
        "if (window.__CANTORA_IPC__) window.__CANTORA_IPC__.dispatch(name, JSON.parse(payload));", -1,
        g_variant_builder_end(&args), nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace cantora::platform::linux_backend
