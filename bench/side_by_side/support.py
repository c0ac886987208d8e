# What both apps' runs share: the scripted player, the song, a tiny WebDriver client, process starting.
import json
import os
import queue
import socket
import subprocess
import threading
import time
import urllib.request

TITLE, ARTIST, ALBUM, LENGTH = "Bench Song", "Bench Artist", "Bench Album", 240
TRACK = f"{TITLE}|{ARTIST}|{ALBUM}|{LENGTH}"
LEAD = 0.150  # Cantora changes the line this long before its time stamp


def line_starts():
    """Irregular gaps (2.6 to 3.8 s), so no app can be right by a fixed rhythm."""
    starts, t, i = [], 1.0, 0
    while t < LENGTH - 4:
        starts.append(round(t, 2))
        t += 2.6 + (i * 7 % 5) * 0.3
        i += 1
    return starts


WORDS = ["morning", "river", "silver", "window", "lantern", "harbour", "echo", "paper", "meadow", "thunder", "velvet", "orbit"]


def lrc_text():
    lines = [f"[ti:{TITLE}]", f"[ar:{ARTIST}]", f"[al:{ALBUM}]"]
    for i, start in enumerate(line_starts()):
        m, s = divmod(start, 60)
        words = " ".join(WORDS[(i * 5 + k) % len(WORDS)] for k in range(3 + i % 4))
        lines.append(f"[{int(m):02d}:{s:05.2f}]{i + 1}. {words.capitalize()}")
    return "\n".join(lines) + "\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(condition, limit=30.0, step=0.05):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def spawn(args, log=None, env=None, **kw):
    out = open(log, "wb") if log else subprocess.DEVNULL
    return subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, env=env, start_new_session=True, **kw)


def end(process, timeout=10):
    """Ends a process group started by spawn."""
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, 15)
        process.wait(timeout)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, 9)
        except ProcessLookupError:
            pass
        process.wait()


class Player:
    """cantora-test-player as "spotify", driven line by line on standard input."""

    def __init__(self, binary, position=0.0, status="Playing"):
        self.process = subprocess.Popen(
            [binary, "--name", "spotify", "--track", TRACK, "--position", str(position), "--status", status],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.set_at = time.monotonic()
        self.position_at_set = position
        self.playing = status == "Playing"
        ready = self._next(lambda line: line.startswith("ready"), 10)
        if not ready:
            raise RuntimeError("the test player did not start")
        self.set_at = time.monotonic()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put((time.monotonic(), line.strip()))

    def _next(self, accept, limit):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            try:
                at, line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if accept(line):
                return at, line
        return None

    def send(self, command):
        """Sends one command; returns the time its answer arrived (the player changed just before)."""
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self._next(lambda line: line.startswith(("ok", "error")), 5)
        if not answer or not answer[1].startswith("ok"):
            raise RuntimeError(f"test player: {command}: {answer}")
        return answer[0]

    def seek(self, position):
        at = self.send(f"position {position}")
        self.position_at_set, self.set_at = position, at
        return at

    def pause(self):
        at = self.send("pause")
        self.position_at_set, self.set_at, self.playing = self.position(at), at, False
        return at

    def play(self):
        at = self.send("play")
        self.position_at_set, self.set_at, self.playing = self.position(at), at, True
        return at

    def position(self, at=None):
        """The player's true position at monotonic time `at`."""
        at = time.monotonic() if at is None else at
        return self.position_at_set + ((at - self.set_at) if self.playing else 0.0)

    def quit(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.close()
            except OSError:
                pass
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()


ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


class WebDriver:
    """The W3C WebDriver calls the benchmark uses, against WebKitWebDriver."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method, headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as answer:
                return json.loads(answer.read() or b"null").get("value")
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"WebDriver {method} {path}: {error.read()[:300]!r}") from None

    def ready(self):
        try:
            return bool(self.request("GET", "/status", timeout=2))
        except Exception:
            return False

    def start(self, binary, args):
        value = self.request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": args}}}})
        self.session = value["sessionId"]

    def end(self):
        if self.session:
            try:
                self.request("DELETE", f"/session/{self.session}", timeout=20)
            except Exception:
                pass
            self.session = None

    def s(self, path):
        return f"/session/{self.session}{path}"

    def handles(self):
        return self.request("GET", self.s("/window/handles"))

    def switch(self, handle):
        self.request("POST", self.s("/window"), {"handle": handle})

    def execute(self, script, *args):
        return self.request("POST", self.s("/execute/sync"), {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self.request("POST", self.s("/execute/async"), {"script": script, "args": list(args)})

    def find(self, xpath):
        try:
            return self.request("POST", self.s("/element"), {"using": "xpath", "value": xpath})[ELEMENT]
        except RuntimeError:
            return None

    def type(self, element, text):
        self.request("POST", self.s(f"/element/{element}/value"), {"text": text})

    def click(self, element):
        self.request("POST", self.s(f"/element/{element}/click"), {})
