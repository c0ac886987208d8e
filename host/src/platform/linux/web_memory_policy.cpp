#include "platform/linux/web_memory_policy.h"
#include "platform/linux/glib_handles.h"
#include <cstdlib>
#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

namespace {

constexpr int kStatusTimeoutMs = 500;

// Limits in MB and thresholds as fractions of them (WebKit's defaults: the limit follows the
// machine's RAM, conservative at 0.33, strict at 0.5).
constexpr unsigned kWebProcessLimitMb = 192;
constexpr double kWebConservative = 0.5;
constexpr double kWebStrict = 0.83;
constexpr unsigned kNetworkProcessLimitMb = 64;

} // namespace

bool accessibility_in_use()
{
    ErrorPtr error;
    ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus)
        return false;
    auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(bus.get(), "org.a11y.Bus", "/org/a11y/bus",
        "org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", "org.a11y.Status"), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kStatusTimeoutMs, nullptr, error.out()));
    if (!reply)
        return false; // no accessibility bus: nothing listens
    auto all = VariantPtr::adopt(g_variant_get_child_value(reply.get(), 0));
    gboolean enabled = FALSE;
    gboolean screen_reader = FALSE;
    g_variant_lookup(all.get(), "IsEnabled", "b", &enabled);
    g_variant_lookup(all.get(), "ScreenReaderEnabled", "b", &screen_reader);
    return enabled || screen_reader;
}

void prepare_web_environment()
{
    // What the user set stays as it is (setenv without overwrite).
    if (std::getenv("NO_AT_BRIDGE") && std::getenv("WEBKIT_A11Y_BUS_ADDRESS"))
        return;
    if (accessibility_in_use())
        return;
    setenv("NO_AT_BRIDGE", "1", 0);
    // An empty address: the web process does not join the accessibility bus.
    setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);
}

WebKitMemoryPressureSettings* web_process_memory_settings()
{
    auto* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, kWebProcessLimitMb);
    // The strict threshold first: WebKit wants the conservative one below it at every step.
    webkit_memory_pressure_settings_set_strict_threshold(settings, kWebStrict);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, kWebConservative);
    webkit_memory_pressure_settings_set_kill_threshold(settings, 0); // a killed process blanks both windows
    return settings;
}

void limit_network_process_memory()
{
    auto* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, kNetworkProcessLimitMb);
    webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
    webkit_website_data_manager_set_memory_pressure_settings(settings);
    webkit_memory_pressure_settings_free(settings);
}

} // namespace cantora::platform::linux_backend
