# The few Xlib calls the side-by-side benchmark needs, through ctypes (no Python X bindings on a plain
# Debian): top-level windows (inside a window manager's frames too), screen pixels of a region, damage
# counting, resizing, a window manager's close request and an XEmbed notification area's selection.
import ctypes
import ctypes.util

_x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
_damage = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")

Window = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
    ]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", Window), ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
    ]


class XAnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", Window), ("damage", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("any", XAnyEvent), ("client", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = Window
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
_x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.POINTER(XImage)
_x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
_x11.XDestroyImage = None  # a macro in C; the image is freed through its own function table below
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
_x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
_x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window)]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XResizeWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_uint, ctypes.c_uint]
_x11.XCreateSimpleWindow.restype = Window
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, Window, ctypes.c_ulong]
_damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
_damage.XDamageCreate.restype = ctypes.c_ulong
_damage.XDamageCreate.argtypes = [ctypes.c_void_p, Window, ctypes.c_int]
_damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
_damage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
_x11.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, ctypes.c_void_p))  # windows vanish between calls: ignore
_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF
_DAMAGE_REPORT_NON_EMPTY = 3


class Display:
    def __init__(self):
        self.dpy = _x11.XOpenDisplay(None)
        if not self.dpy:
            raise RuntimeError("cannot open the X display")
        self.root = _x11.XDefaultRootWindow(self.dpy)

    def _children(self, wid):
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not _x11.XQueryTree(self.dpy, wid, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            _x11.XFree(children)
        return ids

    def _viewable(self, wid):
        attributes = XWindowAttributes()
        if not _x11.XGetWindowAttributes(self.dpy, wid, ctypes.byref(attributes)) or attributes.map_state != 2:
            return None
        return attributes

    def _name(self, wid):
        name = ctypes.c_char_p()
        if _x11.XFetchName(self.dpy, wid, ctypes.byref(name)) and name.value is not None:
            title = name.value.decode("utf-8", "replace")
            _x11.XFree(name)
            return title
        return ""

    def _client(self, wid, depth=3):
        """The named window in a frame (a window manager reparents each client into one), or None."""
        for child in self._children(wid):
            if self._viewable(child) is None:
                continue
            if self._name(child):
                return child
            if depth > 1 and (found := self._client(child, depth - 1)):
                return found
        return None

    def toplevels(self):
        """Viewable application windows: dicts with id, name, x, y (on the screen), width, height. Under a
        window manager these are the clients inside its frames, not the frames."""
        found = []
        for wid in self._children(self.root):
            if self._viewable(wid) is None:
                continue
            name = self._name(wid)
            if not name:
                client = self._client(wid)
                if client is None:
                    continue
                wid, name = client, self._name(client)
            attributes = self._viewable(wid)
            if attributes is None:
                continue
            x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
            _x11.XTranslateCoordinates(self.dpy, wid, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y), ctypes.byref(child))
            found.append({"id": wid, "name": name, "x": x.value, "y": y.value,
                          "width": attributes.width, "height": attributes.height})
        return found

    def pixels(self, x, y, width, height):
        """The screen's BGRX bytes of a region, as the compositing manager shows them."""
        image = _x11.XGetImage(self.dpy, self.root, x, y, width, height, _ALL_PLANES, _ZPIXMAP)
        if not image:
            return b""
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        _x11.XFree(image.contents.data)
        _x11.XFree(image)
        return data

    def resize(self, wid, width, height):
        """Resizes a top-level window (without a window manager the request is carried out as it stands)."""
        _x11.XResizeWindow(self.dpy, wid, width, height)
        _x11.XFlush(self.dpy)

    def close_request(self, wid):
        """WM_DELETE_WINDOW, as a window manager's close button sends it."""
        event = XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = wid
        event.client.message_type = _x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = _x11.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        _x11.XSendEvent(self.dpy, wid, 0, 0, ctypes.byref(event))
        _x11.XFlush(self.dpy)


    def own_tray_selection(self):
        """Owns the screen's XEmbed system-tray selection with an unmapped window, as a desktop's notification
        area does, for as long as this display stays open: an app then counts its tray icon as shown."""
        owner = _x11.XCreateSimpleWindow(self.dpy, self.root, 0, 0, 1, 1, 0, 0, 0)
        _x11.XSetSelectionOwner(self.dpy, _x11.XInternAtom(self.dpy, b"_NET_SYSTEM_TRAY_S0", 0), owner, 0)
        _x11.XSync(self.dpy, 0)


class DamageCounter:
    """Counts the times a window's contents were redrawn (one count per non-empty damage, subtracted at once)."""

    def __init__(self, wid):
        self.display = Display()
        base, error = ctypes.c_int(), ctypes.c_int()
        if not _damage.XDamageQueryExtension(self.display.dpy, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError("no DAMAGE extension")
        self.notify = base.value  # XDamageNotify is event 0 of the extension
        self.damage = _damage.XDamageCreate(self.display.dpy, wid, _DAMAGE_REPORT_NON_EMPTY)
        _x11.XSync(self.display.dpy, 0)
        self.count = 0

    def fileno(self):
        return _x11.XConnectionNumber(self.display.dpy)

    def drain(self):
        event = XEvent()
        while _x11.XPending(self.display.dpy):
            _x11.XNextEvent(self.display.dpy, ctypes.byref(event))
            if event.type == self.notify:
                self.count += 1
                _damage.XDamageSubtract(self.display.dpy, self.damage, 0, 0)
        _x11.XFlush(self.display.dpy)
