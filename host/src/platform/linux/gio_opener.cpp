/*
 * Hands URLs and files to the desktop, and makes a desktop entry the default handler for URL
 * schemes. Opening a URL and the fallback for revealing a file both end in launch_default.
 * Registration first settles which entry stands under the application id, then ties each scheme to
 * it, so the entry exists before it is named as a default. Bus and disk calls block the caller,
 * and failures come back as text.
 */
#include "platform/linux/gio_opener.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/glib_handles.h"
#include "platform/platform_facts.h"
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

namespace cantora::platform::linux_backend {

namespace {

std::string reason(ErrorPtr const& error)
{
    return error ? error.message() : std::string("unknown error");
}

// The desktop's handler for `uri`; without a desktop's handler database, xdg-open still knows one.
std::expected<void, std::string> launch_default(std::string const& uri)
{
    ErrorPtr error;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out()))
        return {};
    // No shell is involved, so the URI arrives as one argument whatever characters it holds.
    // Success means only that xdg-open started; its exit status is not seen.
    char const* argv[] = { "xdg-open", uri.c_str(), nullptr };
    if (!g_spawn_async(
            nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, error.out()))
        return std::unexpected("could not open " + uri + ": " + reason(error));
    return {};
}

} // namespace

std::expected<void, std::string> GioOpener::open_url(std::string const& url)
{
    return launch_default(url);
}

std::expected<void, std::string> GioOpener::reveal_item(std::string const& path)
{
    ErrorPtr error;
    // GLib refuses a relative path here, so that ends in an error before the bus is tried.
    OwnedString uri(g_filename_to_uri(path.c_str(), nullptr, error.out()));
    if (!uri)
        return std::unexpected("cannot reveal " + path + ": " + reason(error));
    if (ObjectPtr<GDBusConnection> bus { g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) }) {
        char const* items[] = { uri.get(), nullptr };
        // The call waits at most 2000 ms. Its result is already a full reference, hence adopt;
        // null covers a timeout as well as a missing file manager, and both fall through to the
        // folder.
        auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(bus.get(), "org.freedesktop.FileManager1",
            "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
            g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
        if (reply)
            return {};
    }
    OwnedString folder(g_path_get_dirname(path.c_str()));
    OwnedString folder_uri(g_filename_to_uri(folder.get(), nullptr, nullptr));
    if (!folder_uri)
        return std::unexpected("cannot reveal " + path);
    return launch_default(folder_uri.str());
}

std::string desktop_entry_text(
    std::string const& product_name, std::string const& executable, std::vector<std::string> const& schemes)
{
    std::string mime;
    // Each scheme ends with its own semicolon: a and b give x-scheme-handler/a;x-scheme-handler/b;
    // and an empty list leaves MimeType empty.
    for (auto const& scheme : schemes)
        mime += "x-scheme-handler/" + scheme + ";";
    return "[Desktop Entry]\nType=Application\nName=" + product_name + "\nExec=" + quote_exec(executable)
        + " %u\nTerminal=false\nNoDisplay=true\nMimeType=" + mime + "\n";
}

DesktopSchemeRegistrar::DesktopSchemeRegistrar(
    std::string application_id, std::string product_name, std::string executable, std::string installation)
    : m_application_id(std::move(application_id))
    , m_product_name(std::move(product_name))
    , m_executable(std::move(executable))
    , m_installation(std::move(installation))
{
}

std::expected<void, std::string> DesktopSchemeRegistrar::register_schemes(std::vector<std::string> const& schemes)
{
    std::string directory = std::string(g_get_user_data_dir()) + "/applications";
    if (g_mkdir_with_parents(directory.c_str(), 0700) != 0)
        return std::unexpected("cannot create " + directory);
    std::string file_name = m_application_id + ".desktop";
    std::string path = directory + "/" + file_name;
    ErrorPtr error;
    ObjectPtr<GDesktopAppInfo> info;
    if (m_installation == kPackageInstallation) {
        // Must come before the lookup by id below: GLib searches the user's data directory ahead
        // of the system ones, so a leftover entry would be found instead of the package's.
        if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && g_unlink(path.c_str()) != 0)
            return std::unexpected("cannot remove " + path + ", which hides the package's menu entry");
        info.reset(g_desktop_app_info_new(file_name.c_str()));
        if (!info)
            return std::unexpected("the package's desktop entry " + file_name + " is missing");
    } else {
        auto text = desktop_entry_text(m_product_name, m_executable, schemes);
        if (!g_file_set_contents(path.c_str(), text.c_str(), gssize(text.size()), error.out()))
            return std::unexpected(reason(error));
        // Loaded by path rather than by id, so this is the very file just written.
        info.reset(g_desktop_app_info_new_from_filename(path.c_str()));
        if (!info)
            return std::unexpected("cannot read back " + path);
    }
    std::string failures;
    for (auto const& scheme : schemes) {
        auto type = "x-scheme-handler/" + scheme;
        // A failing scheme does not stop the rest; the reasons are joined with "; ", and schemes
        // already set stay set. The out() call clears the previous scheme's error first, as GLib
        // requires an empty slot.
        if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), type.c_str(), error.out()))
            failures += (failures.empty() ? "" : "; ") + type + ": " + reason(error);
    }
    if (!failures.empty())
        return std::unexpected(failures);
    return {};
}

} // namespace cantora::platform::linux_backend
