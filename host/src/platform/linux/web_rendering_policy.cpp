/*
 * Decides once per process whether web views composite with GL, and carries that decision into
 * each opaque view's WebKit settings. The first call to compositing_enabled reads the environment,
 * probes EGL if needed, turns the findings into a yes or no and caches it in a function static.
 * The same pass records in g_software whether GL is software and keeps or withdraws the
 * LP_NUM_THREADS value. limit_software_gl_threads therefore has to run before that first call,
 * because the decision reads the flag it leaves behind.
 */
#include "platform/linux/web_rendering_policy.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Unset, empty, "0", "false", "no" and "off" in any case count as false; any other text, such as
// "1" or "yes", counts as true.
bool truthy(char const* value)
{
    if (!value || !*value)
        return false;
    auto text = lower(value);
    return text != "0" && text != "false" && text != "no" && text != "off";
}

// The few EGL entry points the probe needs, looked up in libEGL at run time.
struct Egl {
    void* library { nullptr };
    decltype(&eglGetDisplay) get_display {};
    decltype(&eglInitialize) initialize {};
    decltype(&eglTerminate) terminate {};
    decltype(&eglBindAPI) bind_api {};
    decltype(&eglChooseConfig) choose_config {};
    decltype(&eglCreateContext) create_context {};
    decltype(&eglDestroyContext) destroy_context {};
    decltype(&eglCreatePbufferSurface) create_pbuffer {};
    decltype(&eglDestroySurface) destroy_surface {};
    decltype(&eglMakeCurrent) make_current {};
    decltype(&eglGetProcAddress) get_proc_address {};
    decltype(&eglGetPlatformDisplay) get_platform_display {};

    // Returns false at the first required symbol that is missing, leaving the later pointers null,
    // so no entry point may be called unless this returned true. The library handle stays set even
    // then and the destructor closes it.
    bool load()
    {
        library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        auto find = [this](auto& slot, char const* name) {
            // The slot is deduced as a reference, so the reference is stripped to get the function
            // pointer type that dlsym's result is cast to.
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
            return slot != nullptr;
        };
        find(get_platform_display, "eglGetPlatformDisplay"); // EGL 1.5; optional
        return find(get_display, "eglGetDisplay") && find(initialize, "eglInitialize")
            && find(terminate, "eglTerminate") && find(bind_api, "eglBindAPI") && find(choose_config, "eglChooseConfig")
            && find(create_context, "eglCreateContext") && find(destroy_context, "eglDestroyContext")
            && find(create_pbuffer, "eglCreatePbufferSurface") && find(destroy_surface, "eglDestroySurface")
            && find(make_current, "eglMakeCurrent") && find(get_proc_address, "eglGetProcAddress");
    }
    ~Egl()
    {
        if (library)
            dlclose(library);
    }
};

using GetString = unsigned char const* (*)(unsigned int);
constexpr unsigned int kGlRenderer = 0x1F01;

// The display WebKit will use: GTK's X display, else EGL's default.
EGLDisplay open_display(Egl& egl)
{
    void* native = nullptr;
    if (auto* display = gdk_display_get_default(); display && GDK_IS_X11_DISPLAY(display))
        native = gdk_x11_display_get_xdisplay(display);
    // Naming the X11 platform spares libEGL from guessing what kind of native pointer it was
    // given. If the call is missing or finds no display, the older eglGetDisplay gets the same
    // pointer.
    if (native && egl.get_platform_display) {
        if (auto found = egl.get_platform_display(EGL_PLATFORM_X11_KHR, native, nullptr); found != EGL_NO_DISPLAY)
            return found;
    }
    return egl.get_display(native ? EGLNativeDisplayType(native) : EGL_DEFAULT_DISPLAY);
}

// Expects an initialized display and leaves no context current. Each failing step yields nullopt,
// which software_gl later reads as no usable GL.
std::optional<std::string> read_renderer(Egl& egl, EGLDisplay display)
{
    if (!egl.bind_api(EGL_OPENGL_ES_API))
        return std::nullopt;
    EGLint const config_attributes[]
        = { EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE };
    EGLConfig config {};
    EGLint count = 0;
    // eglChooseConfig can succeed with zero matches, so the count is checked as well.
    if (!egl.choose_config(display, config_attributes, &config, 1, &count) || count < 1)
        return std::nullopt;
    // A context needs a surface to become current here; one off-screen pixel is enough, since
    // nothing is drawn.
    EGLint const surface_attributes[] = { EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE };
    EGLSurface surface = egl.create_pbuffer(display, config, surface_attributes);
    if (surface == EGL_NO_SURFACE)
        return std::nullopt;
    EGLint const context_attributes[] = { EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE };
    EGLContext context = egl.create_context(display, config, EGL_NO_CONTEXT, context_attributes);
    std::optional<std::string> renderer;
    if (context != EGL_NO_CONTEXT && egl.make_current(display, surface, surface, context)) {
        auto get_string = reinterpret_cast<GetString>(egl.get_proc_address("glGetString"));
        // The text belongs to GL, so it is copied into the string while the context is still
        // current.
        if (auto const* text = get_string ? get_string(kGlRenderer) : nullptr)
            renderer = reinterpret_cast<char const*>(text);
        // Released first, because EGL defers destroying a context or surface that is still
        // current.
        egl.make_current(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (context != EGL_NO_CONTEXT)
        egl.destroy_context(display, context);
    egl.destroy_surface(display, surface);
    return renderer;
}

} // namespace

CompositingSetting parse_compositing_setting(char const* value)
{
    auto text = lower(value ? value : "");
    if (text == "on")
        return CompositingSetting::On;
    if (text == "off")
        return CompositingSetting::Off;
    return CompositingSetting::Auto;
}

bool is_software_renderer(std::string_view renderer)
{
    auto text = lower(renderer);
    for (auto const* name : { "llvmpipe", "softpipe", "swrast", "software", "lavapipe" }) { // swrast: kms_swrast too
        if (text.find(name) != std::string::npos)
            return true;
    }
    return false;
}

// The order is the precedence: forced software wins, then the driver name, and the renderer string
// counts only without a driver name. A driver "kms_swrast" gives true through "swrast", while
// "iris" matches no listed name and gives false.
bool software_gl(GlProbe const& probe)
{
    if (probe.forced_software)
        return true;
    if (probe.driver)
        return is_software_renderer(*probe.driver);
    if (probe.renderer)
        return is_software_renderer(*probe.renderer);
    return true; // no usable GL: whatever GL WebKit finds later is Mesa's fallback
}

bool compositing_wanted(CompositingSetting setting, GlProbe const& probe)
{
    // A forced setting never looks at the probe, so callers may pass an empty one with On or Off.
    if (setting != CompositingSetting::Auto)
        return setting == CompositingSetting::On;
    return !software_gl(probe);
}

GlProbe probe_gl()
{
    GlProbe probe;
    probe.forced_software = truthy(std::getenv("LIBGL_ALWAYS_SOFTWARE"));
    if (probe.forced_software)
        return probe; // Mesa will answer with a software renderer: no need to start GL to hear it
    Egl egl;
    if (!egl.load())
        return probe;
    EGLDisplay display = open_display(egl);
    if (display == EGL_NO_DISPLAY || !egl.initialize(display, nullptr, nullptr))
        return probe;
    using GetDriverName = char const* (*)(EGLDisplay);
    auto driver_name = reinterpret_cast<GetDriverName>(egl.get_proc_address("eglGetDisplayDriverName"));
    // Assigning to the probe copies the name, which has to outlive both eglTerminate and the
    // unloading of libEGL when egl goes out of scope.
    if (char const* name = driver_name ? driver_name(display) : nullptr)
        probe.driver = name;
    else
        probe.renderer = read_renderer(egl, display);
    // Before any view exists: WebKit initializes the display again for itself.
    egl.terminate(display);
    return probe;
}

namespace {

bool g_gl_threads_limited = false; // LP_NUM_THREADS is ours, not the user's
std::optional<bool> g_software;    // what the decision's probe found, set once

} // namespace

void limit_software_gl_threads()
{
    // The flag stays false when the user has a value, and that is what keeps
    // settle_software_gl_threads from removing it.
    g_gl_threads_limited = false;
    if (std::getenv("LP_NUM_THREADS"))
        return;
    setenv("LP_NUM_THREADS", kSoftwareGlThreads, 0);
    g_gl_threads_limited = true;
}

void settle_software_gl_threads(bool software)
{
    // On software GL both the variable and the flag stay, so processes started later inherit the
    // limit.
    if (g_gl_threads_limited && !software) {
        unsetenv("LP_NUM_THREADS");
        g_gl_threads_limited = false;
    }
}

bool compositing_enabled(bool automation)
{
    // The static runs this lambda on the first call only; later calls get the same answer even if
    // they pass a different automation value.
    static bool const enabled = [automation] {
        char const* value = std::getenv("CANTORA_COMPOSITING");
        auto setting = parse_compositing_setting(value);
        // The renderer decides the thread count, so it is probed whenever the count is ours to choose.
        std::optional<GlProbe> probe;
        // With "on" and a thread count set by the user there is nothing to find out, so no probe
        // runs and g_software stays empty. With "on" and our own count the probe still runs, but
        // only the thread count depends on it.
        if (setting == CompositingSetting::Auto || g_gl_threads_limited)
            probe = probe_gl();
        // Settled ahead of the automation return below, so driven runs get the right thread count
        // too.
        if (probe) {
            g_software = software_gl(*probe);
            settle_software_gl_threads(*g_software);
        }
        // WebDriver screenshots need compositing, so driven runs keep it; "detect" asks for a user's choice
        // there too (the benchmark drives the app but reads the screen itself).
        if (automation && setting == CompositingSetting::Auto && lower(value ? value : "") != "detect")
            return true;
        // The empty fallback is reached only with a forced setting; Auto has always probed, which
        // is why the message below can dereference probe.
        bool wanted = compositing_wanted(setting, probe.value_or(GlProbe {}));
        if (!wanted && setting == CompositingSetting::Auto)
            std::fprintf(stderr, "rendering: no GPU renderer (%s); painting without GL compositing\n",
                probe->driver         ? probe->driver->c_str()
                    : probe->renderer ? probe->renderer->c_str()
                                      : "no GL");
        return wanted;
    }();
    return enabled;
}

std::optional<bool> software_rendering(bool automation)
{
    // Called for its side effect: the first decision is what fills g_software.
    compositing_enabled(automation);
    return g_software;
}

void apply_rendering_policy(WebKitSettings* settings, ViewSurface surface, bool automation)
{
    // Decided with the first view of either kind, before any web process starts.
    bool composite = compositing_enabled(automation);
    // The decision was taken above even for a transparent view, because it also settles the thread
    // count before a web process inherits the environment.
    if (surface == ViewSurface::Transparent || composite)
        return; // WebKit's own choice: compositing on a GPU
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

} // namespace cantora::platform::linux_backend
