#include "platform/linux/web_storage_flush.h"
#include <fcntl.h>
#include <filesystem>
#include <gtk/gtk.h>
#include <system_error>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// SQLite's unix VFS keeps a read lock on this byte of a database's "-shm" file for as long as a connection
// has the database open in write-ahead-log mode.
constexpr off_t kShmOpenLockByte = 128;

bool locked_by_another_process(fs::path const& shm)
{
    int fd = open(shm.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe { };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kShmOpenLockByte;
    probe.l_len = 1;
    bool locked = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return locked;
}

// A local-storage database that WebKit still has open (it closes it after committing), or one in the middle
// of a write with a rollback journal. A database whose process is gone counts as closed: what it committed
// is in its log.
bool an_open_database_under(fs::path const& dir)
{
    std::error_code error;
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        // "<origin>.localstorage" or ".../LocalStorage/localstorage.sqlite3", as WebKit's versions name them.
        if (!name.contains("localstorage"))
            continue;
        if (name.ends_with("-journal") || (name.ends_with("-shm") && locked_by_another_process(it->path())))
            return true;
    }
    return false;
}

// Turns the main loop until `done` holds or the deadline has passed.
template <typename Done> void turn_until(Done const& done, Clock::time_point deadline)
{
    while (!done() && Clock::now() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    }
}

} // namespace

void persist_web_storage(
    std::vector<WebKitWebView*> const& views, std::string const& storage_dir, std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    // The program is gone for the user at once; what follows is WebKit's own work.
    for (auto* view : views) {
        if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view)); gtk_widget_is_toplevel(window))
            gtk_widget_hide(window);
    }
    if (views.empty())
        return;
    for (auto* view : views)
        webkit_web_view_terminate_web_process(view);
    // A round trip through the network process's storage queue, which handles the documents' writes in
    // the order they came: afterwards every change is in an open database if it is not committed yet.
    // Static: an answer that comes after the deadline finds it still there.
    static bool answered = false;
    webkit_website_data_manager_fetch(
        webkit_web_context_get_website_data_manager(webkit_web_view_get_context(views[0])),
        WEBKIT_WEBSITE_DATA_LOCAL_STORAGE, nullptr,
        +[](GObject* manager, GAsyncResult* result, gpointer data) {
            GList* found
                = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
            g_list_free_full(found, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
            *static_cast<bool*>(data) = true;
        },
        &answered);
    turn_until([&] { return answered; }, deadline);
    // With the web process gone, WebKit closes its databases, committing what they hold.
    turn_until([&] { return !an_open_database_under(storage_dir); }, deadline);
}

} // namespace cantora::platform::linux_backend
