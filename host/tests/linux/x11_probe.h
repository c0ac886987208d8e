#pragma once
// What the X server itself says about a top-level window, found by its WM_WINDOW_ROLE (also when a
// window manager has reparented it into a frame). Xlib stays inside x11_probe.cpp. Test thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cantora::app_tests {

struct X11Window {
    unsigned long id { 0 };
    int x { 0 }; // the client window's origin on the root window
    int y { 0 };
    int width { 0 };
    int height { 0 };
    bool viewable { false };               // mapped, and every ancestor mapped
    bool override_redirect { false };      // unmanaged: no window manager frames or moves it
    bool framed { false };                 // a window manager's frame holds it (its parent is not the root)
    unsigned long parent { 0 };            // the frame, when framed
    std::vector<std::string> net_wm_state; // atom names of _NET_WM_STATE
    long desktop { -2 };                   // _NET_WM_DESKTOP; 0xFFFFFFFF is every desktop, -2 none set
};

// A rectangle of the screen as the X server shows it (what the compositing manager drew), 8-bit RGB.
struct ScreenImage {
    struct Pixel {
        std::uint8_t r { 0 }, g { 0 }, b { 0 };
        bool operator==(Pixel const&) const = default;
    };
    int width { 0 };
    int height { 0 };
    std::vector<Pixel> pixels; // row by row
    Pixel at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    bool operator==(ScreenImage const&) const = default;
};

// The root window's pixels in that rectangle (clipped to the screen); nothing without a display.
std::optional<ScreenImage> read_screen(int x, int y, int width, int height);

// The server's own account of the top-level windows mapped from its start on: where each one was when it
// became visible, taken from the event stream, so a window moved just after its map still shows where it
// first appeared.
class MapWatch {
public:
    MapWatch();
    ~MapWatch();
    MapWatch(MapWatch const&) = delete;
    MapWatch& operator=(MapWatch const&) = delete;

    // Where `top_level` (a child of the root: a frame, or an unmanaged window) was at its last map.
    std::optional<std::pair<int, int>> place_at_map(unsigned long top_level);
    // Where it is now.
    std::optional<std::pair<int, int>> place_now(unsigned long top_level);

private:
    void take_events();
    struct State;
    std::unique_ptr<State> m_state;
};

// On every workspace: _NET_WM_STATE_STICKY, or _NET_WM_DESKTOP 0xFFFFFFFF (openbox says it that way).
bool on_all_workspaces(X11Window const& window);

std::optional<X11Window> find_window_by_role(std::string const& role);

bool has_state(X11Window const& window, std::string const& atom);

// Whether a window manager runs on the display: _NET_SUPPORTING_WM_CHECK names a window that still exists (a
// window manager that exited leaves the property behind).
bool window_manager_running();

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
bool request_close(X11Window const& window);

} // namespace cantora::app_tests
