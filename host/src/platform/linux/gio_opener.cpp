#include "platform/linux/gio_opener.h"
#include "platform/linux/desktop_entry.h"
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

namespace cantora::platform::linux_backend {

namespace {

std::string take_error(GError* error)
{
    std::string text = error && error->message ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

std::expected<void, std::string> GioOpener::open_url(std::string const& url)
{
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        // Without a desktop's handler database, xdg-open still knows the browser.
        g_clear_error(&error);
        char const* argv[] = { "xdg-open", url.c_str(), nullptr };
        if (!g_spawn_async(
                nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error))
            return std::unexpected("could not open " + url + ": " + take_error(error));
    }
    return {};
}

std::expected<void, std::string> GioOpener::reveal_item(std::string const& path)
{
    GError* error = nullptr;
    char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri)
        return std::unexpected("cannot reveal " + path + ": " + take_error(error));
    std::string item_uri = uri;
    g_free(uri);
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        char const* items[] = { item_uri.c_str(), nullptr };
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1",
            "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
            g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        g_object_unref(bus);
        if (reply) {
            g_variant_unref(reply);
            return {};
        }
    }
    char* folder = g_path_get_dirname(path.c_str());
    char* folder_uri = g_filename_to_uri(folder, nullptr, nullptr);
    g_free(folder);
    std::string target = folder_uri ? folder_uri : "";
    g_free(folder_uri);
    if (target.empty())
        return std::unexpected("cannot reveal " + path);
    if (!g_app_info_launch_default_for_uri(target.c_str(), nullptr, &error)) {
        g_clear_error(&error);
        char const* argv[] = { "xdg-open", target.c_str(), nullptr };
        if (!g_spawn_async(
                nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error))
            return std::unexpected("could not open " + target + ": " + take_error(error));
    }
    return {};
}

std::string desktop_entry_text(
    std::string const& product_name, std::string const& executable, std::vector<std::string> const& schemes)
{
    std::string mime;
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
    GError* error = nullptr;
    GDesktopAppInfo* info = nullptr;
    if (m_installation == "package") {
        if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && g_unlink(path.c_str()) != 0)
            return std::unexpected("cannot remove " + path + ", which hides the package's menu entry");
        info = g_desktop_app_info_new(file_name.c_str());
        if (!info)
            return std::unexpected("the package's desktop entry " + file_name + " is missing");
    } else {
        auto text = desktop_entry_text(m_product_name, m_executable, schemes);
        if (!g_file_set_contents(path.c_str(), text.c_str(), gssize(text.size()), &error))
            return std::unexpected(take_error(error));
        info = g_desktop_app_info_new_from_filename(path.c_str());
        if (!info)
            return std::unexpected("cannot read back " + path);
    }
    std::string failures;
    for (auto const& scheme : schemes) {
        auto type = "x-scheme-handler/" + scheme;
        if (!g_app_info_set_as_default_for_type(G_APP_INFO(info), type.c_str(), &error))
            failures += (failures.empty() ? "" : "; ") + type + ": " + take_error(error);
        error = nullptr;
    }
    g_object_unref(info);
    if (!failures.empty())
        return std::unexpected(failures);
    return {};
}

} // namespace cantora::platform::linux_backend
