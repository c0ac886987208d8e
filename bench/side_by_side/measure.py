# Black-box readings of a set of processes and of the screen: CPU time, PSS, painted windows, line changes.
import os
import struct
import threading
import time
import zlib

from xlib import Display, DamageCounter

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _read(path, mode="r"):
    try:
        with open(path, mode) as f:
            return f.read()
    except OSError:
        return None


def all_pids():
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def parent_of(pid):
    stat = _read(f"/proc/{pid}/stat")
    if not stat:
        return None
    return int(stat[stat.rindex(")") + 2:].split()[1])


def descendants(root):
    """root's process tree (root included)."""
    children = {}
    for pid in all_pids():
        parent = parent_of(pid)
        if parent is not None:
            children.setdefault(parent, []).append(pid)
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def in_session(pid, bus_address):
    """True when the process runs on this session's bus (D-Bus activated daemons reparent away from us)."""
    environ = _read(f"/proc/{pid}/environ", "rb")
    return bool(environ) and f"DBUS_SESSION_BUS_ADDRESS={bus_address}".encode() in environ.split(b"\0")


def cmdline(pid):
    text = _read(f"/proc/{pid}/cmdline", "rb")
    return text.replace(b"\0", b" ").decode("utf-8", "replace").strip() if text else ""


def desktop_pids(bus_address):
    """The session's X server and compositing manager: both draw for whichever app is on the screen (osdlyrics
    draws through the X server, WebKit hands finished frames to it), so they count towards each app's figures.
    {short name: pid}."""
    display = os.environ.get("DISPLAY", "")
    found = {}
    for pid in all_pids():
        words = cmdline(pid).split(" ")
        name = os.path.basename(words[0])
        if name in ("Xvfb", "Xorg", "X") and display in words[1:]:
            found["X server"] = pid
        elif name == "xcompmgr" and in_session(pid, bus_address):
            found["compositor"] = pid
    return found


def cpu_seconds(pid):
    stat = _read(f"/proc/{pid}/stat")
    if not stat:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime, all threads


def cpu_times(pids):
    return {pid: t for pid in pids if (t := cpu_seconds(pid)) is not None}


def cpu_used(before, after):
    """CPU seconds between two cpu_times readings; a process born in between counts whole."""
    return sum(t - before.get(pid, 0.0) for pid, t in after.items())


def pss_bytes(pids):
    total = 0
    for pid in pids:
        rollup = _read(f"/proc/{pid}/smaps_rollup")
        for line in (rollup or "").splitlines():
            if line.startswith("Pss:"):
                total += int(line.split()[1]) * 1024
    return total


def median(values):
    values = sorted(values)
    if not values:
        return None
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2


def percentile(values, p):
    values = sorted(values)
    if not values:
        return None
    k = min(len(values) - 1, max(0, round(p / 100 * (len(values) - 1))))
    return values[k]


def is_painted(display, window):
    """A window shows something besides one flat colour (a blank frame, or transparency over the desktop)."""
    data = display.pixels(window["x"], window["y"], window["width"], window["height"])
    if not data:
        return False
    colours = {data[i:i + 3] for i in range(0, len(data) - 3, 4 * 37)}
    return len(colours) >= 3


def wait_painted(pick, count, limit=60.0, started=None):
    """Seconds from `started` until `count` windows chosen by pick(toplevels) all show content."""
    display = Display()
    started = time.monotonic() if started is None else started
    painted = set()
    while time.monotonic() - started < limit:
        for window in pick(display.toplevels()):
            if window["id"] not in painted and is_painted(display, window):
                painted.add(window["id"])
        if len(painted) >= count:
            return time.monotonic() - started
        time.sleep(0.005)
    return None


class InkWatcher:
    """Watches a screen region and notes when its text changes shape (a new line), not when it only changes
    colour (a karaoke fill): pixels far from the region's background colour form the ink mask."""

    def __init__(self, region, brighter_than=None, quiet=0.4, min_changed=None):
        self.region = region
        self.display = Display()
        self.quiet = quiet  # a change within this long after another belongs to the same transition
        self.changes = []
        self._stop = threading.Event()
        if brighter_than is not None:
            # Only the current line is drawn this bright: the mask follows the highlight, not the scroll.
            self.table = bytes(1 if v > brighter_than else 0 for v in range(256))
        else:
            self.table = self._ink_table(self._dominant(self.display.pixels(*region)))
        x, y, w, h = region
        # A new line, not a fill step (the highlight mask has no fill steps: a lower bar catches short lines).
        self.min_changed = min_changed if min_changed is not None else max(500, w * h // (200 if brighter_than else 40))
        self.thread = threading.Thread(target=self._run, daemon=True)

    @staticmethod
    def _dominant(data):
        counts = {}
        for i in range(0, len(data) - 3, 4 * 13):
            key = data[i:i + 3]
            counts[key] = counts.get(key, 0) + 1
        return max(counts, key=counts.get) if counts else b"\x80\x80\x80"

    @staticmethod
    def _ink_table(background):
        # One table per byte position would be exact; the background is grey or dark, so one level will do.
        level = sum(background) // 3
        return bytes(1 if abs(v - level) > 48 else 0 for v in range(256))

    def mask(self):
        return int.from_bytes(self.display.pixels(*self.region).translate(self.table), "little")

    def start(self):
        self.thread.start()
        return self

    def stop(self):
        self._stop.set()
        self.thread.join()
        return self.changes

    def _run(self):
        previous = self.mask()
        last_change = -1e9
        while not self._stop.is_set():
            now = time.monotonic()
            current = self.mask()
            changed = (current ^ previous).bit_count()
            if changed >= self.min_changed:
                if now - last_change > self.quiet:
                    self.changes.append(now)
                last_change = now
            previous = current
            time.sleep(0.002)


class FrameCounter:
    """Counts redraws of one window in a thread."""

    def __init__(self, wid):
        self.counter = DamageCounter(wid)
        self._stop = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self.thread.start()
        return self

    def stop(self):
        self._stop.set()
        self.thread.join()
        return self.counter.count

    def _run(self):
        import select
        while not self._stop.is_set():
            select.select([self.counter], [], [], 0.05)
            self.counter.drain()


def write_png(path, bgrx, width, height):
    """An RGB PNG of a screen read (BGRX rows, as XGetImage gives them), with the standard library only."""
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
    row = width * 3
    raw = b"".join(b"\x00" + bytes(rgb[y * row:(y + 1) * row]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def record_frames(region, folder, seconds=1.0, rate=60.0):
    """Reads a screen region `rate` times a second for `seconds` and saves each read as a PNG in `folder`
    (000.png, 001.png, ...) with times.txt (seconds from the first read), so motion can be judged frame by
    frame. Reads are kept in memory until the end, so the writing does not slow the reading."""
    display = Display()
    x, y, width, height = region
    reads = []
    started = time.monotonic()
    step = 1.0 / rate
    while (now := time.monotonic()) - started < seconds:
        data = display.pixels(x, y, width, height)
        if len(data) >= width * height * 4:
            reads.append((now - started, data))
        time.sleep(max(0.0, started + len(reads) * step - time.monotonic()))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "times.txt"), "w") as times:
        for index, (at, data) in enumerate(reads):
            write_png(os.path.join(folder, f"{index:03d}.png"), data, width, height)
            times.write(f"{index:03d}.png {at:.4f}\n")
    return len(reads)
