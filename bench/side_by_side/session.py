# One app's run inside a private headless session (scripts/headless): launch, CPU and frames in each view,
# memory, line-change timing against the player, wake latency. Writes its figures as JSON.
# Usage: session.py cantora|osdlyrics OUT.json (screenshots go beside it)
import json
import os
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402
from apps import Cantora, Osdlyrics  # noqa: E402
from support import LEAD, Player, line_starts, lrc_text, wait_until  # noqa: E402

QUICK = os.environ.get("BENCH_QUICK") == "1"
SETTLE = 3.0 if QUICK else 10.0
WINDOW = 10.0 if QUICK else 60.0
SYNC = 70.0  # about 21 line changes of the song, so even one run gives the line-change row n >= 20
WAKE_REPEATS = 3 if QUICK else 5
BUILD_DIR = os.environ.get("BUILD_DIR", "build/host")


def log(text):
    print(f"  [{time.strftime('%H:%M:%S')}] {text}", flush=True)


def screenshot(out_path, name):
    """The whole screen, next to the run's figures (cantora-0.json: cantora-0-stage.png)."""
    path = f"{os.path.splitext(out_path)[0]}-{name}.png"
    subprocess.run(["import", "-window", "root", path], capture_output=True, timeout=20)


def frame_region(app, view, window):
    """What a frame sequence shows: the desktop lyrics whole; on the stage the band of its current line."""
    if view != "stage":
        return (window["x"], window["y"], window["width"], window["height"])
    x, y, width, height = app.lyrics_region(window)
    band = min(height, 240)
    return (x, y + (height - band) // 2, width, band)


def record_view(app, view, window, out_path, frames_per_second):
    """A second of screen reads at the view's own frame rate (at least 10, at most 60 a second)."""
    if not window:
        return None
    rate = min(60.0, max(10.0, round(frames_per_second or 30.0)))
    folder = f"{os.path.splitext(out_path)[0]}-{view}-frames"
    return {"folder": os.path.basename(folder), "rate": rate,
            "frames": measure.record_frames(frame_region(app, view, window), folder, 1.0, rate)}


def cpu_window(app, seconds, frame_window=None):
    """CPU of the app's processes and of the session's X server and compositing manager (both work for the app
    on the screen), split per process, and the frames the window drew meanwhile."""
    desktop = {pid: name for name, pid in measure.desktop_pids(os.environ["DBUS_SESSION_BUS_ADDRESS"]).items()}

    def measured():
        return [*app.pids(), *desktop]

    counter = measure.FrameCounter(frame_window["id"]).start() if frame_window else None
    before, started = measure.cpu_times(measured()), time.monotonic()
    time.sleep(seconds)
    after, ended = measure.cpu_times(measured()), time.monotonic()
    frames = counter.stop() if counter else None
    used = measure.cpu_used(before, after)
    figures = {"cpu_percent": used / (ended - started) * 100}
    by_process = {}
    for pid, seconds in after.items():
        name = desktop.get(pid) or app.process_name(pid)
        by_process[name] = by_process.get(name, 0.0) + (seconds - before.get(pid, 0.0)) / (ended - started) * 100
    figures["cpu_percent_by_process"] = {name: round(v, 2) for name, v in by_process.items() if v > 0}
    figures["cpu_percent_app"] = sum(v for name, v in by_process.items() if name not in desktop.values())
    if frames is not None:
        figures["frames_per_second"] = frames / (ended - started)
        figures["cpu_ms_per_frame"] = used * 1000 / frames if frames else None
    return figures


def memory(app):
    """PSS of the app's processes: the total and per process name, in MB."""
    by_process = {}
    for pid in app.pids():
        name = app.process_name(pid)
        by_process[name] = round(by_process.get(name, 0) + measure.pss_bytes([pid]) / 1e6, 1)
    return sum(by_process.values()), by_process


def nearest_change(position, starts):
    """Signed error of a line change seen at player position `position` against the intended change."""
    best = min(starts, key=lambda s: abs(position - (s - LEAD)))
    error = position - (best - LEAD)
    return error if abs(error) < 1.0 else None


def run(which, out_path):
    work = tempfile.mkdtemp(prefix=f"bench-{which}-")
    lrc_path = os.path.join(work, "bench.lrc")
    with open(lrc_path, "w") as f:
        f.write(lrc_text())
    starts = line_starts()
    app = (Cantora if which == "cantora" else Osdlyrics)(BUILD_DIR, work)
    player_binary = os.path.join(BUILD_DIR, "test-player", "cantora-test-player")
    result = {"app": which}
    player = None
    try:
        log("prepare")
        app.prepare(lrc_path)
        player = Player(player_binary, position=10.0)
        time.sleep(1)

        log("launch")
        started = app.launch()
        result["launch_s"] = measure.wait_painted(app.app_windows, app.windows_at_launch, started=started)
        app.after_launch()
        time.sleep(2)
        screenshot(out_path, "launch")

        # PSS grows once the desktop lyrics have been shown (their composited surfaces): the most over the
        # views that draw is the figure, taken after each of them.
        pss_by_view = {}
        for view in ("stage", "overlay", "overlay_word", "hidden"):
            # "overlay_word": the desktop lyrics again, filling one word at a time, where the app offers it.
            if view == "overlay_word" and not app.set_fill(by_word=True):
                continue
            app.show("overlay" if view == "overlay_word" else view)
            player.seek(10.0)
            time.sleep(SETTLE)
            shown = app.window("main" if view == "stage" else "overlay")
            log(f"cpu: {view}")
            figures = cpu_window(app, WINDOW, shown)
            # What was on the screen while it was measured: a hidden view must really be gone.
            figures["windows_shown"] = [{"name": w["name"], "width": w["width"], "height": w["height"]}
                                        for w in app.app_windows(app.x.toplevels())]
            if view != "hidden":
                pss_by_view[view] = memory(app)
            if view == "stage":
                result["processes"] = app.process_names()
                result["stage_window_size"] = [shown["width"], shown["height"]] if shown else None
            result[f"cpu_{view}"] = figures
            screenshot(out_path, view)
            if view != "hidden":
                result[f"frames_{view}"] = record_view(app, view, shown, out_path, figures.get("frames_per_second"))
            if view == "overlay_word":
                app.set_fill(by_word=False)
        if pss_by_view:
            most = max(pss_by_view, key=lambda v: pss_by_view[v][0])
            result["pss_bytes"] = pss_by_view[most][0] * 1e6
            result["pss_view"] = most
            result["pss_mb_by_process"] = pss_by_view[most][1]
            result["pss_mb_by_view"] = {view: round(total) for view, (total, _) in pss_by_view.items()}

        log(f"sync: {app.lyrics_view}")
        app.show(app.lyrics_view)
        # Into a line, then settled well before the next change: every change in the window, the first too,
        # is seen whole (a watcher started during a line change's scroll would catch only its tail).
        line = next(i for i, s in enumerate(starts) if s > 6.0)
        player.seek(starts[line] + 0.5)
        time.sleep(1.5)
        region = app.lyrics_region(app.window("main" if app.lyrics_view == "stage" else "overlay"))
        logged = app.start_line_log()
        watcher = measure.InkWatcher(region, app.current_line_brighter_than).start()
        time.sleep(SYNC)
        changes = watcher.stop()
        errors = [e for t in changes if (e := nearest_change(player.position(t), starts)) is not None]
        result["sync_errors_s"] = errors
        result["sync_unmatched"] = len(changes) - len(errors)
        result["sync_positions_s"] = [round(player.position(t), 3) for t in changes]
        if logged:
            wall_to_monotonic = time.monotonic() - time.time()
            marked = [t + wall_to_monotonic for t in app.line_log()]
            result["sync_document_errors_s"] = [e for t in marked if (e := nearest_change(player.position(t), starts)) is not None]

        log("wake")
        app.listen_reports()
        watcher = measure.InkWatcher(region, app.current_line_brighter_than).start()
        seek_latencies, pause_latencies, play_latencies = [], [], []
        seeks = []  # (commanded, its wall-clock time, the target position)
        for k in range(WAKE_REPEATS):
            # Into the middle of a line far from the current one, so the line shown must change.
            current = player.position()
            ahead = [i for i, s in enumerate(starts) if s > current + 20 + 7 * k]
            # Near the song's end the seek goes back instead, as far from the current line.
            target_line = ahead[0] if ahead else next(i for i, s in enumerate(starts) if s > 20 and abs(s - current) > 20 + 7 * k)
            commanded = player.seek(starts[target_line] + 0.3)
            seeks.append((commanded, time.time() - (time.monotonic() - commanded), starts[target_line] + 0.3))
            time.sleep(1.5)
            seen = [t for t in watcher.changes if commanded < t < commanded + 1.5]
            if seen:
                seek_latencies.append(seen[0] - commanded)
            time.sleep(0.5)
        for k in range(WAKE_REPEATS):
            for kind, latencies in (("pause", pause_latencies), ("play", play_latencies)):
                commanded = player.pause() if kind == "pause" else player.play()
                commanded_wall = time.time() - (time.monotonic() - commanded)
                time.sleep(2.0)
                latency = first_report(app, kind, commanded_wall)
                if latency is not None:
                    latencies.append(latency)
                time.sleep(0.3)
        watcher.stop()
        result["wake_seek_s"] = seek_latencies
        # Where a seek's time goes, where the app lets it be seen: its report reaching the document, then the
        # document marking the new line (before paint).
        reports = [r for r in app.reports() if r.get("position") is not None]
        result["wake_seek_report_s"] = [found[0]["at"] - wall for _, wall, target in seeks
                                        if (found := [r for r in reports if r["at"] > wall and abs(r["position"] - target) < 1.0])]
        if logged:
            wall_to_monotonic = time.monotonic() - time.time()
            marks = [t + wall_to_monotonic for t in app.line_log()]
            result["wake_seek_document_s"] = [found[0] - commanded for commanded, _, _ in seeks
                                              if (found := [t for t in marks if commanded < t < commanded + 1.5])]
        result["wake_pause_s"] = pause_latencies
        result["wake_play_s"] = play_latencies

        log("cpu: nothing playing")
        player.quit()
        player = None
        app.show("stage")
        time.sleep(SETTLE)
        result["cpu_nothing"] = cpu_window(app, WINDOW)
        screenshot(out_path, "nothing")
    except Exception as error:  # a run that fails still reports what it measured
        result["error"] = f"{type(error).__name__}: {error}"
        traceback.print_exc()
    finally:
        if player:
            player.quit()
        app.finish()
    with open(out_path, "w") as f:
        json.dump(result, f, indent=1)


def first_report(app, kind, commanded_wall):
    """Seconds from the player's change to the app's first report of it."""
    for report in app.reports():
        if report["at"] <= commanded_wall:
            continue
        if "playing" in report and report["playing"] != (kind == "play"):
            continue
        return report["at"] - commanded_wall
    return None


if __name__ == "__main__":
    run(sys.argv[1], sys.argv[2])
