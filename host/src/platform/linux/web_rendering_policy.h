#pragma once
// Whether a web view composites with GL. WebKit composites on whatever GL it finds; on Mesa's software
// renderers (llvmpipe, softpipe) that costs cores for an animated page, where painting without
// compositing costs a few per cent. So the host composites only on a real GPU. CANTORA_COMPOSITING
// (on | off | auto) forces either mode, for tests and for users whose GPU misreports itself.
// The probe and the settings: event-loop thread, before the first view is made; the rest is pure.
#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitSettings WebKitSettings;

namespace cantora::platform::linux_backend {

enum class CompositingSetting { Auto, On, Off };
enum class ViewSurface { Opaque, Transparent };

// What the GL probe found: Mesa's driver name for the display when it tells (EGL_MESA_query_driver,
// no context needed), else the renderer string of a GL context; neither when there is no usable GL.
struct GlProbe {
    std::optional<std::string> driver;
    std::optional<std::string> renderer;
    bool forced_software { false }; // LIBGL_ALWAYS_SOFTWARE
};

// "on", "off", "auto" (any case); anything else (or unset) is auto.
CompositingSetting parse_compositing_setting(char const* value);

// Mesa's and other software rasterizers by their renderer strings or driver names.
bool is_software_renderer(std::string_view renderer);

// True when views should composite: forced by the setting, else only on a renderer that is not software.
bool compositing_wanted(CompositingSetting setting, GlProbe const& probe);

// Asks EGL on GTK's X display (libEGL loaded at run time, so a machine without it only loses the probe)
// for the driver, making a GL ES context for its renderer only when the driver name is not available.
// About 15 ms with the driver name; never fails: no GL is an empty probe.
GlProbe probe_gl();

// Mesa's software rasterizer (llvmpipe) starts a thread per core in every process that uses it: the web
// process and the host (its probe starts one). For two small views the threads spend most of their time
// waiting on each other: the desktop lyrics cost ~130 % of a core on 15 threads, ~60 % on 2, ~53 % on 1
// (A B A B, same machine), with no visible change. So software GL gets one.
inline constexpr char const* kSoftwareGlThreads = "1";

// Whether the probe found software GL (or Mesa was told to use it).
bool software_gl(GlProbe const& probe);

// Before GTK starts and before any thread exists: LP_NUM_THREADS = kSoftwareGlThreads unless the user set
// it, so the probe's own GL already starts few threads.
void limit_software_gl_threads();

// Once the renderer is known (the first view's policy): on a GPU the value limit_software_gl_threads set
// is taken back; a user's own value stays either way.
void settle_software_gl_threads(bool software);

// The decision for this process, made once (setting and probe); printed on standard error when it
// turns compositing off. `automation`: a WebDriver-controlled run composites unless the setting says
// off, because WebKitWebDriver's screenshots time out on a view that paints without compositing.
bool compositing_enabled(bool automation);

// What the decision's probe found: true for a software rasteriser, false for a GPU; nothing when the
// decision did not probe (a forced setting).
std::optional<bool> software_rendering(bool automation);

// Applies the decision to a view's settings. A transparent view keeps compositing either way: painting
// it without compositing leaves old frames behind new ones.
void apply_rendering_policy(WebKitSettings* settings, ViewSurface surface, bool automation);

} // namespace cantora::platform::linux_backend
