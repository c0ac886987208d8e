# The two apps under test, each behind the same small interface: prepare, launch, show a view, its processes,
# its windows, and how it reports a pause or play.
import json
import os
import shutil
import subprocess
import threading
import time

import measure
from support import ARTIST, TITLE, LENGTH, WebDriver, end, free_port, lrc_text, spawn, wait_until
from xlib import Display

EMAIL, PASSWORD = "bench@cantora.test", "bench-password-42"
ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
with open(os.path.join(ROOT, "config", "manifest.json")) as _manifest:
    _MANIFEST = json.load(_manifest)
IDENTIFIER = _MANIFEST["identity"]["identifier"]
# The size Cantora's main window opens at: the peer's scrolling window is given the same, so the stage rows
# compare windows of one size.
_MAIN = next(w for w in _MANIFEST["windows"] if w["label"] == "main")
STAGE_SIZE = (_MAIN["width"], _MAIN["height"])


class Cantora:
    name = "cantora"
    windows_at_launch = 1  # the desktop lyrics window starts hidden
    lyrics_view = "stage"  # where a line change shows (the overlay view is still a placeholder)
    # The stage draws the current line (#777072 unfilled, accent filled) brighter than the others (#413a3e to
    # come, #5f343d sung), in the default theme.
    current_line_brighter_than = 106

    def __init__(self, build_dir, work):
        self.build_dir, self.work = build_dir, work
        self.binary = os.path.join(build_dir, "cantora")
        self.service = None
        self.driver_process = None
        self.driver = None
        self.handles = {}
        self.direct = None
        self.token_at_launch = None
        self.x = Display()
        # A desktop with a notification area, where closing the main window hides it (without one it quits).
        self.x.own_tray_selection()

    # The development service the document signs in with, on the address compiled into it.
    def _start_service(self):
        data = os.path.join(self.work, "service")
        os.makedirs(data, exist_ok=True)
        env = dict(os.environ, CANTORA_DEV_EMAIL=EMAIL, CANTORA_DEV_PASSWORD=PASSWORD)
        log = os.path.join(self.work, "service.log")
        self.service = spawn([os.path.join(self.build_dir, "devservice", "cantora-devservice"), "--port", "8787", "--data", data], log, env)
        if not wait_until(lambda: "listening on" in open(log, errors="replace").read(), 20):
            raise RuntimeError("the development service did not start (is 127.0.0.1:8787 taken?)")

    def _start_app(self):
        port = free_port()
        # The app the driver starts inherits this: paint as a user's run on this machine would, not as a
        # screenshot-taking test run (which keeps GL compositing). BENCH_COMPOSITING=on: the GL-composited
        # renderer instead, to see its frames.
        env = dict(os.environ, CANTORA_COMPOSITING=os.environ.get("BENCH_COMPOSITING", "detect"))
        self.driver_process = spawn(["WebKitWebDriver", f"--port={port}"], os.path.join(self.work, "webdriver.log"), env)
        self.driver = WebDriver(port)
        if not wait_until(self.driver.ready, 20):
            raise RuntimeError("WebKitWebDriver did not answer")
        started = time.monotonic()
        self.driver.start(self.binary, ["--automation"])
        return started

    def _find_windows(self):
        def labelled():
            self.handles = {}
            for handle in self.driver.handles() or []:
                self.driver.switch(handle)
                label = self.driver.execute("return window.__CANTORA_IPC__ ? window.__CANTORA_IPC__.label : null;")
                if label:
                    self.handles[label] = handle
            return len(self.handles) == 2
        if not wait_until(labelled, 30):
            raise RuntimeError(f"the driver saw windows {sorted(self.handles)}")

    def in_window(self, label):
        self.driver.switch(self.handles[label])

    @staticmethod
    def stored_token():
        """The refresh token in this session's keyring, as the host stores it."""
        answer = subprocess.run(["secret-tool", "lookup", "service", IDENTIFIER], capture_output=True, text=True, timeout=10)
        return answer.stdout.strip() or None

    def invoke(self, command, args=None):
        answer = self.driver.execute_async("""
const done = arguments[arguments.length - 1];
window.__CANTORA_IPC__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v ?? null }), (e) => done({ err: String(e) }));
""", command, args or {})
        if not answer or "err" in answer:
            raise RuntimeError(f"{command}: {answer}")
        return answer["ok"]

    def prepare(self, lrc_path):
        """A returning user: signed in, the song's lyrics in the cache, the desktop lyrics window left open."""
        self._start_service()
        self._start_app()
        self._find_windows()
        self.in_window("main")
        email = wait_until(lambda: self.driver.find("//input[@name='email']"), 30)
        if not email:
            raise RuntimeError("no sign-in view")
        self.driver.type(email, EMAIL)
        self.driver.type(self.driver.find("//input[@name='password']"), PASSWORD)
        self.driver.click(self.driver.find("//button[@type='submit']"))
        if not wait_until(lambda: self.driver.find("//*[@data-testid='main-view']"), 30):
            raise RuntimeError("sign-in did not reach the main view")
        song = f"{TITLE}|{ARTIST}|{LENGTH}".lower()
        self.driver.execute("""
const cache = JSON.parse(localStorage.getItem('cantora.lyrics.v1') || '{}');
cache[arguments[0]] = { at: Date.now(), r: { kind: 'synced', origin: 'lrclib', lrc: arguments[1] } };
localStorage.setItem('cantora.lyrics.v1', JSON.stringify(cache));
""", song, open(lrc_path).read())
        self.invoke("overlay_set_visible", {"visible": True})
        if not wait_until(self.stored_token, 20):
            raise RuntimeError("the sign-in left no refresh token in the keyring")
        time.sleep(2)  # WebKit writes local storage about a second after a change
        self.quit()

    def launch(self):
        """Started as a user starts it (no driver); measured, then ended and started again under the driver."""
        self.token_at_launch = self.stored_token()
        started = time.monotonic()
        self.direct = spawn([self.binary], os.path.join(self.work, "cantora.log"))
        return started

    def after_launch(self):
        # Refresh tokens are used once: ended before it stores the one its start-up refresh got, the next
        # start would present a used token and find itself signed out.
        wait_until(lambda: self.stored_token() not in (None, self.token_at_launch), 20)
        end(self.direct)  # single instance on the session bus: this one must be gone before the driven one
        wait_until(lambda: not any(w["name"] == "Cantora" for w in self.x.toplevels()), 10)
        self._start_app()
        self._find_windows()

    def quit(self):
        if self.driver:
            self.driver.end()
        end(self.driver_process)
        self.driver_process = None

    def finish(self):
        end(self.direct)
        self.quit()
        end(self.service)

    def pids(self):
        if not self.driver_process:
            return []
        return [pid for pid in measure.descendants(self.driver_process.pid) if pid != self.driver_process.pid]

    @staticmethod
    def process_name(pid):
        return os.path.basename(measure.cmdline(pid).split(" ")[0])

    def process_names(self):
        return sorted(self.process_name(pid) for pid in self.pids())

    def app_windows(self, toplevels):
        return [w for w in toplevels if w["name"].startswith("Cantora") or "lyrics" in w["name"].lower()]

    def window(self, which):
        """The X window of "main" or "overlay" (the overlay is the short one)."""
        for w in self.app_windows(self.x.toplevels()):
            if which == "overlay" and w["height"] < 300 or which == "main" and w["height"] >= 300:
                return w
        return None

    @staticmethod
    def lyrics_region(window):
        """The stage's lines, without the top bar and the transport bar (its clock ticks every second)."""
        return (window["x"], window["y"] + 60, window["width"], window["height"] - 130)

    def show(self, view):
        """"stage": the main window alone; "overlay": the desktop lyrics alone; "hidden": neither."""
        label = "overlay" if "overlay" in self.handles else "main"
        self.in_window(label)
        self.invoke("overlay_set_visible", {"visible": view == "overlay"})
        if view == "stage":
            self.invoke("main_show")
        else:
            main = self.window("main")
            if main:
                self.x.close_request(main["id"])
        wait_until(lambda: (self.window("main") is not None) == (view == "stage"), 5)
        wait_until(lambda: (self.window("overlay") is not None) == (view == "overlay"), 5)

    def set_fill(self, by_word):
        """The desktop lyrics' fill, smooth or one step per word, by its toolbar's "by word" button. False when
        the overlay has no such button."""
        self.in_window("overlay")
        # The toolbar is drawn while a pointer moves over the box, a moment after the movement.
        self.driver.execute("document.querySelector('.ov-box')?.dispatchEvent(new MouseEvent('mousemove', { bubbles: true }));")
        return wait_until(lambda: bool(self.driver.execute("""
const button = document.querySelector("[data-testid='overlay-byWord']");
if (!button) return false;
if ((button.getAttribute('aria-pressed') === 'true') !== arguments[0]) button.click();
return true;
""", by_word)), 3)

    def start_line_log(self):
        """Keeps the time the stage's document marks a new current line (before it is painted)."""
        self.in_window("main")
        self.driver.execute("""
window.__benchLines = [];
new MutationObserver((records) => {
  for (const r of records) {
    const l = r.target;
    if (l.classList.contains('line') && l.classList.contains('current') && !(r.oldValue || '').split(' ').includes('current'))
      window.__benchLines.push(Date.now() / 1000);
  }
}).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'], attributeOldValue: true });
""")
        return True

    def line_log(self):
        self.in_window("main")
        return self.driver.execute("return window.__benchLines || [];")

    def listen_reports(self):
        """Starts keeping the time of each player report the overlay's document receives."""
        self.in_window("overlay")
        self.driver.execute_async("""
const done = arguments[arguments.length - 1];
window.__benchReports = [];
window.__CANTORA_IPC__.listen('now-playing', (e) => {
  const t = e.payload && e.payload.report && e.payload.report.track;
  window.__benchReports.push({ at: Date.now() / 1000, playing: t ? !!t.playing : null, position: t ? t.position : null });
}).then(() => done(true));
""")

    def reports(self):
        self.in_window("overlay")
        return self.driver.execute("return window.__benchReports || [];")


class Osdlyrics:
    """osdlyrics 0.5 from Debian, run as a black box: its documented D-Bus configuration service and its lyrics
    folder (~/.lyrics, files named "artist-title.lrc" by default)."""
    name = "osdlyrics"
    windows_at_launch = 2  # its OSD and its scrolling window
    lyrics_view = "overlay"  # its OSD shows one line at a time
    current_line_brighter_than = None  # one line: any change of the text's shape is a new line

    def __init__(self, build_dir, work):
        self.work = work
        self.process = None
        self.x = Display()
        self.bus = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        self.monitor = None

    def prepare(self, lrc_path):
        folder = os.path.expanduser("~/.lyrics")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(lrc_path, os.path.join(folder, f"{ARTIST}-{TITLE}.lrc"))

    def launch(self):
        started = time.monotonic()
        self.process = spawn(["osdlyrics"], os.path.join(self.work, "osdlyrics.log"))
        return started

    def after_launch(self):
        wait_until(lambda: self._config("GetBool", "General/display-mode-osd") is not None, 20)

    def _config(self, method, *args):
        answer = subprocess.run(["gdbus", "call", "--session", "-d", "org.osdlyrics.Config", "-o", "/org/osdlyrics/Config",
                                 "-m", f"org.osdlyrics.Config.{method}", *args], capture_output=True, text=True, timeout=10)
        return answer.stdout.strip() if answer.returncode == 0 else None

    @staticmethod
    def lyrics_region(window):
        return (window["x"], window["y"], window["width"], window["height"])

    def show(self, view):
        """"stage": its scrolling lyrics window alone; "overlay": its OSD alone; "hidden": neither."""
        self._config("SetBool", "General/display-mode-scroll", "true" if view == "stage" else "false")
        self._config("SetBool", "General/display-mode-osd", "true" if view == "overlay" else "false")
        wait_until(lambda: (self.window("main") is not None) == (view == "stage"), 5)
        wait_until(lambda: (self.window("overlay") is not None) == (view == "overlay"), 5)
        main = self.window("main")
        if view == "stage" and main and (main["width"], main["height"]) != STAGE_SIZE:
            self.x.resize(main["id"], *STAGE_SIZE)
            wait_until(lambda: (w := self.window("main")) and (w["width"], w["height"]) == STAGE_SIZE, 5)

    def pids(self):
        def ours(pid):
            words = measure.cmdline(pid).split(" ")
            return os.path.basename(words[0]) == "osdlyrics" or any(w.startswith("/usr/lib/") and "/osdlyrics/" in w for w in words[:2])
        return [pid for pid in measure.all_pids() if pid != os.getpid() and measure.in_session(pid, self.bus) and ours(pid)]

    @staticmethod
    def process_name(pid):
        words = measure.cmdline(pid).split(" ")
        return os.path.basename(words[1] if len(words) > 1 and words[1].startswith("/") else words[0])

    def process_names(self):
        return sorted(self.process_name(pid) for pid in self.pids())

    def app_windows(self, toplevels):
        return [w for w in toplevels if w["name"].endswith("OSD Lyrics") and w["width"] > 64 and w["height"] > 64]

    def window(self, which):
        windows = self.app_windows(self.x.toplevels())
        for w in windows:
            if which == "overlay" and w["height"] < 200 or which == "main" and w["height"] >= 200:
                return w
        return None

    def quit(self):
        if self.monitor:
            end(self.monitor)
        subprocess.run(["gdbus", "call", "--session", "-d", "org.osdlyrics.Daemon", "-o", "/org/osdlyrics/Daemon",
                        "-m", "org.osdlyrics.Daemon.Quit"], capture_output=True, timeout=10)
        end(self.process)
        for pid in self.pids():
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass

    def finish(self):
        self.quit()

    def set_fill(self, by_word):
        return False  # its OSD has one fill

    def start_line_log(self):
        return False  # a black box: only its screen shows when the line changes

    def listen_reports(self):
        """Its daemon announces a player's status on D-Bus; dbus-monitor stamps each signal."""
        log = os.path.join(self.work, "monitor.log")
        self.monitor_log = log
        self.monitor = spawn(["dbus-monitor", "--session", "--profile", "type='signal',path_namespace='/org/osdlyrics'"], log)
        time.sleep(0.5)

    def reports(self):
        found = []
        for line in open(self.monitor_log, errors="replace"):
            parts = line.split("\t")
            if len(parts) > 6 and parts[0] == "sig":
                found.append({"at": float(parts[1]), "member": parts[-1].strip(), "path": parts[4]})
        return found
