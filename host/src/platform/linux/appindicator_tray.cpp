/*
 * Shows a tray icon with a menu and keeps track of whether the desktop has anything to display it.
 * Creation checks the PNG, writes it to a per-process folder, starts watching the session bus, and
 * then builds the menu and hands it to the indicator. Clicks travel from a GTK signal through a
 * closure to the stored handler, with the item's id; label and mark changes go the other way
 * through the map of widgets. Bus callbacks keep one cached flag up to date, and the host query
 * combines it with a live look at the X11 screen. Destruction stops the bus work before the menu
 * and folder go.
 */
#include "platform/linux/appindicator_tray.h"
#include <cerrno>
#include <csignal>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

namespace cantora::platform::linux_backend {

namespace {

// Prefix, process id and suffix make the folder name, so a later run can tell from the name alone
// which process owned it.
constexpr std::string_view kFolderPrefix = "cantora-";
constexpr std::string_view kFolderSuffix = "-icons";

// Goes one level deep and ignores errors: a subfolder would survive the unlink and, with it, the
// folder itself.
void remove_folder(std::string const& dir)
{
    if (GDir* listing = g_dir_open(dir.c_str(), 0, nullptr)) {
        while (char const* name = g_dir_read_name(listing))
            g_unlink((dir + "/" + name).c_str());
        g_dir_close(listing);
    }
    g_rmdir(dir.c_str());
}

// A run that was killed outright could not remove its folder; the next run does.
void remove_folders_of_dead_runs(std::string const& runtime)
{
    GDir* listing = g_dir_open(runtime.c_str(), 0, nullptr);
    if (!listing)
        return;
    // Names are gathered first, so the runtime folder does not change while it is being listed.
    std::vector<std::string> dead;
    while (char const* entry = g_dir_read_name(listing)) {
        std::string_view name(entry);
        if (!name.starts_with(kFolderPrefix) || !name.ends_with(kFolderSuffix))
            continue;
        // For "cantora-4242-icons" this takes 18 - 8 - 6 = 4 characters, "4242". In
        // "cantora-icons" prefix and suffix share a dash, the count wraps round and the rest,
        // "icons", fails the digit test below.
        auto digits = name.substr(kFolderPrefix.size(), name.size() - kFolderPrefix.size() - kFolderSuffix.size());
        // Ten digits are enough for the largest pid accepted below, 2147483647, and keep the
        // conversion from overflowing a 64-bit long.
        if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != digits.npos)
            continue;
        long pid = std::stol(std::string(digits));
        // Signal 0 delivers nothing and just tests for the process. Only ESRCH proves it gone;
        // EPERM means it lives under another user, so its folder stays.
        if (pid > 0 && pid != getpid() && pid <= 0x7fffffffL && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            dead.emplace_back(runtime + "/" + std::string(name));
    }
    g_dir_close(listing);
    for (auto const& dir : dead)
        remove_folder(dir);
}

// StatusNotifier hosts load icons by name from a theme path, so the embedded PNG is written to the
// user's private runtime directory.
std::expected<std::string, std::string> write_icon(std::string const& icon_id, std::vector<unsigned char> const& png)
{
    ErrorPtr error;
    ObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", error.out()));
    // Decoding serves as a check of the image; the decoded picture is dropped and the original
    // bytes are what gets written.
    bool valid = loader && gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), error.out())
        && gdk_pixbuf_loader_close(loader.get(), error.out());
    if (!valid)
        return std::unexpected("tray icon: " + (error ? error.message() : std::string("unreadable image")));
    std::string runtime = g_get_user_runtime_dir();
    remove_folders_of_dead_runs(runtime);
    std::string dir
        = runtime + "/" + std::string(kFolderPrefix) + std::to_string(getpid()) + std::string(kFolderSuffix);
    // Mode 0700 keeps the folder to this user. A folder that already exists under this process id
    // counts as success and is used again.
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0)
        return std::unexpected("tray icon: cannot create " + dir);
    // The file name without ".png" must equal the icon name that create() gives the indicator:
    // "cantora" leads to "cantora-tray.png" and "cantora-tray".
    std::string path = dir + "/" + icon_id + "-tray.png";
    if (!g_file_set_contents(path.c_str(), reinterpret_cast<char const*>(png.data()), gssize(png.size()), error.out()))
        return std::unexpected("tray icon: " + error.message());
    return dir;
}

// Menu texts are mnemonic-style both in GTK and over dbusmenu: a doubled underscore shows one underscore
// and a single one would vanish into an access key, which the menu must not have.
std::string menu_text(std::string const& label)
{
    std::string out;
    out.reserve(label.size());
    // Going byte by byte is sound for UTF-8, since an underscore byte is never part of a longer
    // character. "a_b" becomes "a__b".
    for (char c : label) {
        out += c;
        if (c == '_')
            out += '_';
    }
    return out;
}

constexpr char const* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr char const* kWatcherPath = "/StatusNotifierWatcher";

// Whether a window owns the screen's XEmbed system-tray selection.
bool xembed_tray_exists()
{
    GdkDisplay* display = gdk_display_get_default();
    // On a display that is not X11, such as Wayland, the X calls below would have no X display to
    // work on.
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
    // The selection is named per screen: screen 0 has "_NET_SYSTEM_TRAY_S0".
    std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    return XGetSelectionOwner(xdisplay, gdk_x11_get_xatom_by_name_for_display(display, selection.c_str())) != 0;
}

} // namespace

AppIndicatorTray::~AppIndicatorTray()
{
    // A flag query may still be waiting for its reply. Cancelling makes its callback see the
    // cancelled error and return before it touches this object.
    if (m_cancel)
        g_cancellable_cancel(m_cancel.get());
    if (m_host_signal && m_bus)
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_host_signal);
    if (m_watch)
        g_bus_unwatch_name(m_watch);
    // The menu's items hold closures that reach this tray: the menu goes before the rest of it.
    m_indicator.reset();
    if (m_menu)
        gtk_widget_destroy(m_menu.get());
    m_menu.reset();
    if (!m_icon_dir.empty())
        remove_folder(m_icon_dir);
}

// Works once per object: a second call after success is refused. The handler receives the id of
// the clicked item.
std::expected<void, std::string> AppIndicatorTray::create(std::string const& icon_id, std::string const& tooltip,
    std::vector<unsigned char> const& icon_png, std::vector<TrayMenuItem> const& items, MenuHandler on_item)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    if (m_indicator)
        return std::unexpected("the tray icon exists already");
    if (!gdk_display_get_default())
        return std::unexpected("no display for the tray icon");
    auto icon_dir = write_icon(icon_id, icon_png);
    if (!icon_dir)
        return std::unexpected(icon_dir.error());

    // Kept before the steps that can still fail, so the destructor removes the folder even if the
    // menu or indicator cannot be made.
    m_icon_dir = *icon_dir;
    watch_status_notifier();
    m_on_item = std::move(on_item);
    // A new GTK widget has a floating reference; sinking it turns that into one that m_menu owns.
    m_menu.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
    auto* menu = GTK_MENU_SHELL(m_menu.get());
    for (auto const& entry : items) {
        if (entry.separator_before)
            gtk_menu_shell_append(menu, gtk_separator_menu_item_new());
        auto text = menu_text(entry.label);
        GtkWidget* widget = entry.checkable ? gtk_check_menu_item_new_with_mnemonic(text.c_str())
                                            : gtk_menu_item_new_with_mnemonic(text.c_str());
        if (!widget)
            return std::unexpected("cannot create the tray item " + entry.id);
        // The first mark is set before the handler is connected, so it is not reported as a click.
        if (entry.checkable)
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), entry.checked);
        // The id is copied into the closure because the entry belongs to the caller's list, which
        // need not outlive this call.
        auto handler = connect_owned<void(GtkWidget*)>(widget, "activate", [this, id = entry.id](GtkWidget*) {
            if (m_on_item)
                m_on_item(id);
        });
        // If two entries share an id, both appear in the menu but later label and mark changes
        // reach just the last one.
        m_items[entry.id] = Item { widget, handler };
        gtk_menu_shell_append(menu, widget);
    }
    gtk_widget_show_all(m_menu.get());

    std::string icon_name = icon_id + "-tray";
    m_indicator.reset(app_indicator_new_with_path(
        icon_id.c_str(), icon_name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir->c_str()));
    if (!m_indicator)
        return std::unexpected("cannot create the tray icon");
    // StatusNotifier hosts show the title as the icon's tooltip.
    app_indicator_set_title(m_indicator.get(), tooltip.c_str());
    app_indicator_set_icon_full(m_indicator.get(), icon_name.c_str(), tooltip.c_str());
    app_indicator_set_menu(m_indicator.get(), GTK_MENU(m_menu.get()));
    // A new indicator starts out passive, so it is made active last, once its icon and menu are in
    // place.
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    return {};
}

std::expected<void, std::string> AppIndicatorTray::set_label(std::string const& item_id, std::string const& label)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    auto it = m_items.find(item_id);
    if (it == m_items.end())
        return std::unexpected("no tray item " + item_id);
    if (!g_utf8_validate(label.data(), gssize(label.size()), nullptr))
        return std::unexpected("tray label is not UTF-8");
    // The item was created with mnemonics on, so a new label needs the same doubling of
    // underscores as the first one.
    gtk_menu_item_set_label(GTK_MENU_ITEM(it->second.widget), menu_text(label).c_str());
    return {};
}

std::expected<void, std::string> AppIndicatorTray::set_checked(std::string const& item_id, bool checked)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    auto it = m_items.find(item_id);
    // An item created without a check mark is refused here just like an unknown id.
    if (it == m_items.end() || !GTK_IS_CHECK_MENU_ITEM(it->second.widget))
        return std::unexpected("no tray check item " + item_id);
    // Setting the mark activates the item in GTK; that must not look like a click.
    g_signal_handler_block(it->second.widget, it->second.activate_handler);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(it->second.widget), checked);
    g_signal_handler_unblock(it->second.widget, it->second.activate_handler);
    return {};
}

// The watcher part is a cached value, false until the first reply arrives, so an early call can
// answer false although a host exists. The X11 part is asked afresh when the cached flag is false.
bool AppIndicatorTray::has_host()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    return m_watcher_has_host || xembed_tray_exists();
}

void AppIndicatorTray::watch_status_notifier()
{
    m_cancel.reset(g_cancellable_new());
    m_watch = g_bus_watch_name(
        G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection* bus, char const*, char const*, gpointer data) {
            auto* tray = static_cast<AppIndicatorTray*>(data);
            // This callback runs again whenever the watcher returns, for example after a panel
            // restart. The subscription is made the first time and kept; the flag is read each
            // time.
            if (!tray->m_bus) {
                tray->m_bus = ref_object(bus);
                // A panel that starts its host after the watcher says so with this signal.
                tray->m_host_signal = g_dbus_connection_signal_subscribe(
                    bus, kWatcherName, kWatcherName, nullptr, kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                    +[](GDBusConnection*, char const*, char const*, char const*, char const*, GVariant*,
                         gpointer data) { static_cast<AppIndicatorTray*>(data)->read_host_flag(); },
                    tray, nullptr);
            }
            tray->read_host_flag();
        },
        +[](GDBusConnection*, char const*, gpointer data) {
            // Without a watcher there is no registered host to count on. The flag is read again
            // when the name reappears.
            static_cast<AppIndicatorTray*>(data)->m_watcher_has_host = false;
        },
        this, nullptr);
}

// Asks without blocking and stores the answer when it arrives, so has_host() may give the old
// value for a moment.
void AppIndicatorTray::read_host_flag()
{
    if (!m_bus)
        return;
    // The call does not start a watcher that is not running, and gives up after 2000 ms.
    g_dbus_connection_call(
        m_bus.get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, m_cancel.get(),
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            ErrorPtr error;
            auto reply
                = VariantPtr::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
            // This test has to come before the cast pointer is used, because the destructor
            // cancels the call and the tray may no longer exist.
            if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED))
                return; // the tray is gone
            auto* tray = static_cast<AppIndicatorTray*>(data);
            // Stays false on a timeout, a D-Bus error or a value of another type, so a failed
            // query also clears an earlier true.
            bool registered = false;
            if (reply) {
                GVariant* value = nullptr;
                // The property arrives boxed in a variant. Unpacking yields a new reference, which
                // the adopting handle below releases.
                g_variant_get(reply.get(), "(v)", &value);
                auto boxed = VariantPtr::adopt(value);
                registered
                    = g_variant_is_of_type(boxed.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(boxed.get());
            }
            tray->m_watcher_has_host = registered;
        },
        this);
}

} // namespace cantora::platform::linux_backend
