#pragma once
// What the web processes may hold, for a small desktop helper rather than a browser: memory-pressure
// limits for the web and network processes, and no accessibility bridge when nothing on the desktop
// uses accessibility (WebKit's web process otherwise joins the accessibility bus and starts its
// registry). Event-loop thread, at start-up: before GTK starts and before the first web view.
typedef struct _WebKitMemoryPressureSettings WebKitMemoryPressureSettings;

namespace cantora::platform::linux_backend {

// Whether an assistive technology or the desktop's accessibility setting asks for accessibility: the
// accessibility bus's status, read without starting the bus. False when the bus is not running.
bool accessibility_in_use();

// Leaves GTK's bridge and WebKit's accessibility bus connection off unless accessibility is in use;
// NO_AT_BRIDGE or WEBKIT_A11Y_BUS_ADDRESS set by the user are kept. Changes the environment: call before threads
// that read it exist and before GTK starts.
void prepare_web_environment();

// Settings for the web process (owned by the caller, free with webkit_memory_pressure_settings_free):
// caches are released from 96 MB and under strict pressure from 160 MB of a 192 MB limit; the process
// is never killed for its size.
WebKitMemoryPressureSettings* web_process_memory_settings();

// The same kind of limit for the network process; must run before the first web context exists.
void limit_network_process_memory();

} // namespace cantora::platform::linux_backend
