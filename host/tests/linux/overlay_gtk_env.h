#pragma once
// Helpers for the backend tests that need GTK on an X display and the session bus. Test thread.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace cantora::testing_env {

// GTK on X11, as the host runs it; false when there is no display.
inline bool gtk_ready()
{
    static bool const ready = [] {
        if (!std::getenv("DISPLAY"))
            return false;
        gdk_set_allowed_backends("x11");
        return bool(gtk_init_check(nullptr, nullptr));
    }();
    return ready;
}

// Runs the main loop until `done` holds; gives up after `limit` so a broken backend fails instead of hanging.
inline bool spin_until(std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    }
    return true;
}

// Lets queued events and D-Bus traffic be handled for a moment.
inline void spin_for(std::chrono::milliseconds span)
{
    auto until = std::chrono::steady_clock::now() + span;
    spin_until([&] { return std::chrono::steady_clock::now() > until; }, span + std::chrono::seconds(1));
}

// A session-bus connection of the caller's own (full reference, null without a bus), so that calls to
// another name on this process's shared connection do not loop back into it.
inline GDBusConnection* new_session_connection()
{
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GDBusConnection* connection = address ? g_dbus_connection_new_for_address_sync(address,
                                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, nullptr, &error)
                                          : nullptr;
    g_free(address);
    g_clear_error(&error);
    return connection;
}

// Runs a program to its end and answers its exit status (-1 when it could not start).
inline int run_program(std::vector<std::string> const& argv)
{
    std::vector<char*> args;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int status = -1;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, args.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
            nullptr, nullptr, nullptr, nullptr, &status, &error)) {
        g_clear_error(&error);
        return -1;
    }
    return g_spawn_check_wait_status(status, nullptr) ? 0 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

} // namespace cantora::testing_env
