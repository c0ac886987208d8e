/*
 * Opens its own X connection and has the server's DAMAGE extension report drawing into a window
 * and the windows inside it. The windows are listed once, when watching starts, so a child created
 * later is not covered. From then on events queue up on the connection until take() drains them
 * into rectangles. The connection, the damage handles and the extension's event base share one
 * State, which keeps Xlib types out of the header.
 */
#include "linux/x11_damage.h"
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace cantora::app_tests {

namespace {

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

} // namespace

struct DamageCounter::State {
    std::unique_ptr<Display, DisplayClose> display;
    std::vector<Damage> damages;
    int event_base { 0 };
};

namespace {

// The window and every window inside it: GTK may draw a widget into a child window of its own.
void collect_windows(Display* display, Window window, std::vector<Window>& out)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    // Input-only windows are never drawn into.
    if (attributes.c_class == InputOutput)
        out.push_back(window);
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    // Without the child list only this window is kept; the walk goes on with its siblings.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        collect_windows(display, children[i], out);
    if (children)
        XFree(children);
}

} // namespace

std::unique_ptr<DamageCounter> DamageCounter::watch(unsigned long window)
{
    auto state = std::make_unique<State>();
    state->display.reset(XOpenDisplay(nullptr));
    int error_base = 0;
    if (!state->display || !XDamageQueryExtension(state->display.get(), &state->event_base, &error_base))
        return nullptr;
    // A window that goes away meanwhile is an error of the X server's, not of this test.
    auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::vector<Window> windows;
    collect_windows(state->display.get(), window, windows);
    for (auto w : windows)
        state->damages.push_back(XDamageCreate(state->display.get(), w, XDamageReportRawRectangles));
    // XDamageCreate only queues a request, so its errors come back later. The sync brings them in
    // while the ignoring handler is still set.
    XSync(state->display.get(), False);
    XSetErrorHandler(previous);
    std::unique_ptr<DamageCounter> counter(new DamageCounter);
    counter->m_state = std::move(state);
    return counter;
}

DamageCounter::~DamageCounter()
{
    if (!m_state)
        return;
    // The body runs before m_state is released, so the handles are destroyed while their
    // connection is still open.
    for (auto damage : m_state->damages)
        XDamageDestroy(m_state->display.get(), damage);
}

std::vector<DamageCounter::Rect> DamageCounter::take()
{
    std::vector<Rect> rects;
    auto* display = m_state->display.get();
    // The round trip makes the server's events for drawing it has already handled arrive before
    // the queue is read; False keeps them queued.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // Extension event numbers are assigned by the server at run time, hence the offset from
        // the queried base.
        if (event.type != m_state->event_base + XDamageNotify)
            continue;
        auto const& notify = *reinterpret_cast<XDamageNotifyEvent*>(&event);
        rects.push_back({ notify.area.x, notify.area.y, notify.area.width, notify.area.height, notify.drawable,
            (unsigned long)notify.timestamp });
    }
    return rects;
}

} // namespace cantora::app_tests
