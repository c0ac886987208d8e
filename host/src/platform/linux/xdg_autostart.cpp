/*
 * Turns start at sign-in on and off by writing or deleting one desktop entry in the user's
 * autostart folder. No state is cached: both the query and the switch derive the path from the
 * application id and go to the disk, so changes made by the desktop or the user show at the next
 * query.
 */
#include "platform/linux/xdg_autostart.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/glib_handles.h"
#include <glib.h>
#include <glib/gstdio.h>

namespace cantora::platform::linux_backend {

std::string autostart_entry_text(
    std::string const& application_id, std::string const& product_name, std::string const& executable)
{
    // TryExec: once the program is gone (a purged package), the desktop skips the entry instead of failing.
    return "[Desktop Entry]\nType=Application\nName=" + product_name + "\nTryExec=" + escape_value(executable)
        + "\nExec=" + quote_exec(executable) + " " + kAutostartArgument + "\nIcon=" + application_id
        + "\nTerminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
}

XdgAutostart::XdgAutostart(std::string application_id, std::string product_name, std::string executable)
    : m_application_id(std::move(application_id))
    , m_product_name(std::move(product_name))
    , m_executable(std::move(executable))
{
}

std::string XdgAutostart::entry_path() const
{
    // GLib falls back to ~/.config when XDG_CONFIG_HOME is unset.
    return std::string(g_get_user_config_dir()) + "/autostart/" + m_application_id + ".desktop";
}

std::expected<bool, std::string> XdgAutostart::enabled()
{
    auto path = entry_path();
    // A missing entry is the ordinary off state, whereas one that exists but does not parse is
    // reported as an error.
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
        return false;
    std::unique_ptr<GKeyFile, decltype(&g_key_file_unref)> file(g_key_file_new(), g_key_file_unref);
    ErrorPtr error;
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, error.out()))
        return std::unexpected("cannot read " + path + ": " + error.message());
    // An entry the desktop's own settings switched off, or one that starts something else, is not ours on.
    if (g_key_file_get_boolean(file.get(), G_KEY_FILE_DESKTOP_GROUP, "Hidden", nullptr))
        return false;
    OwnedString exec(g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, "Exec", nullptr));
    // The autostart argument is the mark of our entry; the executable's path is not compared.
    return exec.str().find(kAutostartArgument) != std::string::npos;
}

std::expected<void, std::string> XdgAutostart::set_enabled(bool on)
{
    auto path = entry_path();
    if (!on) {
        // Switching off twice succeeds, since an absent entry is already the wanted result.
        if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && g_unlink(path.c_str()) != 0)
            return std::unexpected("cannot remove " + path);
        return {};
    }
    OwnedString folder(g_path_get_dirname(path.c_str()));
    // An existing folder counts as success and keeps its permissions; 0700 applies to folders
    // created here.
    if (g_mkdir_with_parents(folder.get(), 0700) != 0)
        return std::unexpected("cannot create " + folder.str());
    auto text = autostart_entry_text(m_application_id, m_product_name, m_executable);
    ErrorPtr error;
    // Replaces the whole entry through a temporary file and a rename, which also drops a Hidden
    // key that had switched it off.
    if (!g_file_set_contents(path.c_str(), text.c_str(), gssize(text.size()), error.out()))
        return std::unexpected("cannot write " + path + ": " + error.message());
    return {};
}

} // namespace cantora::platform::linux_backend
