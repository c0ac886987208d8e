/*
 * Asks the X server about windows, the screen and the window manager, independently of what the
 * toolkit believes. The free functions each open a short-lived connection of their own, or work on
 * an X11Window snapshot taken earlier, which does not follow later changes. MapWatch instead keeps
 * one connection open, because it has to collect events from its construction on. Where a window
 * may vanish during a query, XErrorsIgnored replaces Xlib's fatal default error handler for the
 * length of the scope.
 */
#include "linux/x11_probe.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <map>
#include <memory>

namespace cantora::app_tests {

namespace {

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Windows come and go while they are looked at (a frame destroyed, another app ending); one that is gone
// answers BadWindow, which must not end the test. Xlib's error handler is the process's: test thread only.
class XErrorsIgnored {
public:
    // Declare this after the display's owner: locals are destroyed in reverse order, and the
    // destructor still needs an open connection.
    explicit XErrorsIgnored(Display* display)
        : m_display(display)
        , m_previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }))
    {
    }
    ~XErrorsIgnored()
    {
        // Errors of requests without a reply arrive late. Syncing first lets them reach the
        // ignoring handler rather than the restored one.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    XErrorsIgnored(XErrorsIgnored const&) = delete;
    XErrorsIgnored& operator=(XErrorsIgnored const&) = delete;

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*);
};

std::string text_property(Display* display, Window window, char const* name)
{
    // With True the atom is only looked up, not created. If nobody has interned the name, no
    // window can carry such a property.
    Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 4096 bytes are read and a longer value is cut. An
    // absent property still returns Success, with format 0, and ends up as an empty string.
    if (XGetWindowProperty(
            display, window, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data)
        != Success)
        return {};
    std::string out = data && format == 8 ? std::string(reinterpret_cast<char*>(data), count) : std::string();
    if (data)
        XFree(data);
    return out;
}

std::vector<std::string> atom_list(Display* display, Window window, char const* name)
{
    std::vector<std::string> out;
    Atom property = XInternAtom(display, name, True);
    if (property == None)
        return out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32) {
        // Xlib delivers format-32 items as an array of long, even where long has 64 bits. Atom is
        // an unsigned long, so this cast steps through them correctly.
        auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* atom_name = XGetAtomName(display, atoms[i]);
            if (atom_name) {
                out.emplace_back(atom_name);
                XFree(atom_name);
            }
        }
    }
    if (data)
        XFree(data);
    return out;
}

// Depth-first search in which the first match wins. The starting window at depth 0 is not
// compared. Windows at depths 1 to 4 are: an unframed window sits at depth 1, one directly inside
// a frame at depth 2. At depth 4 the role is still checked, but the children are not visited.
Window search(Display* display, Window under, std::string const& role, int depth)
{
    if (depth > 0 && text_property(display, under, "WM_WINDOW_ROLE") == role)
        return under;
    if (depth > 3)
        return None;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i)
        found = search(display, children[i], role, depth + 1);
    if (children)
        XFree(children);
    return found;
}

} // namespace

std::optional<X11Window> find_window_by_role(std::string const& role)
{
    std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
    if (!display)
        return std::nullopt;
    XErrorsIgnored ignored(display.get());
    Window root = DefaultRootWindow(display.get());
    Window found = search(display.get(), root, role, 0);
    if (found == None)
        return std::nullopt;
    XWindowAttributes attributes {};
    // The window may have been destroyed since the search found it; that counts as not found.
    if (!XGetWindowAttributes(display.get(), found, &attributes))
        return std::nullopt;
    X11Window out;
    out.id = found;
    Window child = None;
    // The x and y in the attributes are relative to the parent, which may be a frame, so the
    // window's own origin is translated to root coordinates instead.
    XTranslateCoordinates(display.get(), found, root, 0, 0, &out.x, &out.y, &child);
    out.width = attributes.width;
    out.height = attributes.height;
    out.viewable = attributes.map_state == IsViewable;
    out.override_redirect = attributes.override_redirect;
    Window parent = None, tree_root = None;
    Window* children = nullptr;
    unsigned int count_children = 0;
    if (XQueryTree(display.get(), found, &tree_root, &parent, &children, &count_children)) {
        // Only the direct parent is looked at: anything other than the root counts as a frame.
        out.framed = parent != None && parent != root;
        out.parent = out.framed ? parent : 0;
        if (children)
            XFree(children);
    }
    out.net_wm_state = atom_list(display.get(), found, "_NET_WM_STATE");
    // Without a readable value, desktop keeps its default of -2. The mask drops whatever a 64-bit
    // long holds above the 32 property bits, so "every desktop" reads as 4294967295 and not as -1,
    // which on_all_workspaces() relies on.
    Atom desktop = XInternAtom(display.get(), "_NET_WM_DESKTOP", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (desktop != None
        && XGetWindowProperty(
               display.get(), found, desktop, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        out.desktop = long(*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul);
    if (data)
        XFree(data);
    return out;
}

// place follows the latest known position of each child of the root, while at_map keeps a copy of
// it from the moment of the window's last map.
struct MapWatch::State {
    std::unique_ptr<Display, DisplayClose> display;
    std::map<Window, std::pair<int, int>> place;
    std::map<Window, std::pair<int, int>> at_map;
};

MapWatch::MapWatch()
    : m_state(std::make_unique<State>())
{
    m_state->display.reset(XOpenDisplay(nullptr));
    // Without a display the object still exists, and both queries then answer nothing.
    if (!m_state->display)
        return;
    Display* display = m_state->display.get();
    Window root = DefaultRootWindow(display);
    XErrorsIgnored ignored(display);
    // The windows there already, with their places; the events tell every change after the grab.
    XGrabServer(display);
    // Selecting events and listing the windows under one grab leaves no gap: a window is either in
    // the list below or announced by a later event.
    XSelectInput(display, root, SubstructureNotifyMask);
    Window tree_root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &tree_root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(display, children[i], &attributes))
                m_state->place[children[i]] = { attributes.x, attributes.y };
        }
        if (children)
            XFree(children);
    }
    // The grab stops every other client, so it must end on each path. The ungrab is merely queued
    // here; the sync in the destructor of ignored sends it out.
    XUngrabServer(display);
}

MapWatch::~MapWatch() = default;

// Replays the queued events in server order. For example, a window created at 0,0, configured to
// 100,50, mapped and then moved to 300,50 ends with 100,50 in at_map and 300,50 in place.
void MapWatch::take_events()
{
    Display* display = m_state->display.get();
    if (!display)
        return;
    XSync(display, False);
    Window root = DefaultRootWindow(display);
    // The checks against the root leave out events about windows deeper in the tree, whose
    // coordinates would be relative to another parent.
    while (XPending(display)) {
        XEvent event {};
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root)
            m_state->place[event.xcreatewindow.window] = { event.xcreatewindow.x, event.xcreatewindow.y };
        else if (event.type == ConfigureNotify && event.xconfigure.event == root)
            m_state->place[event.xconfigure.window] = { event.xconfigure.x, event.xconfigure.y };
        else if (event.type == ReparentNotify && event.xreparent.event == root && event.xreparent.parent == root)
            m_state->place[event.xreparent.window] = { event.xreparent.x, event.xreparent.y };
        else if (event.type == MapNotify && event.xmap.event == root && m_state->place.contains(event.xmap.window))
            m_state->at_map[event.xmap.window] = m_state->place[event.xmap.window];
    }
}

std::optional<std::pair<int, int>> MapWatch::place_at_map(unsigned long top_level)
{
    // Events are only read on request, so the queue has to be drained before the lookup.
    take_events();
    auto found = m_state->at_map.find(top_level);
    if (found == m_state->at_map.end())
        return std::nullopt;
    return found->second;
}

// Asks the server directly and leaves the event queue alone. The coordinates are relative to the
// parent, so they are screen positions only for a child of the root.
std::optional<std::pair<int, int>> MapWatch::place_now(unsigned long top_level)
{
    Display* display = m_state->display.get();
    if (!display)
        return std::nullopt;
    XErrorsIgnored ignored(display);
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, top_level, &attributes))
        return std::nullopt;
    return std::make_pair(attributes.x, attributes.y);
}

bool window_manager_running()
{
    std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Atom check = XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), check, 0, 1, False, XA_WINDOW, &type,
            &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        named = Window(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    // No usable property means that no window manager has announced itself.
    if (named == None)
        return false;
    // The named window may be long gone. The query then returns 0, and the ignored error keeps the
    // test process alive.
    XErrorsIgnored ignored(display.get());
    XWindowAttributes attributes {};
    return XGetWindowAttributes(display.get(), named, &attributes) != 0;
}

std::optional<ScreenImage> read_screen(int x, int y, int width, int height)
{
    std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
    if (!display)
        return std::nullopt;
    Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes {};
    XGetWindowAttributes(display.get(), root, &attributes);
    // Clips the request to the screen. With x = -10 and width = 50, left is 0 and right is 40, so
    // the image is 40 wide and its first column is screen column 0. Callers must use the returned
    // size, not the one they asked for.
    int left = std::max(0, x), top = std::max(0, y);
    int right = std::min(attributes.width, x + width), bottom = std::min(attributes.height, y + height);
    if (right <= left || bottom <= top)
        return std::nullopt;
    XImage* image
        = XGetImage(display.get(), root, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    ScreenImage out;
    out.width = right - left;
    out.height = bottom - top;
    out.pixels.reserve(std::size_t(out.width) * std::size_t(out.height));
    for (int row = 0; row < out.height; ++row) {
        for (int column = 0; column < out.width; ++column) {
            unsigned long value = XGetPixel(image, column, row);
            // The shifts take red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: a
            // value of 0x336699 becomes 51, 102, 153.
            out.pixels.push_back({ std::uint8_t((value & image->red_mask) >> 16),
                std::uint8_t((value & image->green_mask) >> 8), std::uint8_t(value & image->blue_mask) });
        }
    }
    XDestroyImage(image);
    return out;
}

bool request_close(X11Window const& window)
{
    std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. True means only that the event was sent, not that the window has closed.
    bool sent = XSendEvent(display.get(), window.id, False, NoEventMask, &event) != 0;
    XSync(display.get(), False);
    return sent;
}

bool on_all_workspaces(X11Window const& window)
{
    // Reads the snapshot only; fetch the window again to see a change of state.
    return has_state(window, "_NET_WM_STATE_STICKY") || window.desktop == 0xFFFFFFFFL;
}

bool has_state(X11Window const& window, std::string const& atom)
{
    return std::ranges::find(window.net_wm_state, atom) != window.net_wm_state.end();
}

} // namespace cantora::app_tests
