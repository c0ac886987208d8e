# Cantora and osdlyrics side by side: alternating runs (A B A B A B), each in a private headless session,
# then one table of medians and ratios. BENCH_QUICK=1: one run each with short windows, for iterating.
# Usage (from the repository root, inside a network namespace of its own): run.py LOG_DIR
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure import median, percentile  # noqa: E402

QUICK = os.environ.get("BENCH_QUICK") == "1"
RUNS = int(os.environ.get("BENCH_RUNS", "1" if QUICK else "3"))
# BENCH_APPS=cantora: only Cantora's runs, for trying a change (the peer's columns stay empty).
APPS = tuple(os.environ.get("BENCH_APPS", "cantora osdlyrics").split())
HERE = os.path.dirname(os.path.abspath(__file__))


# Cantora runs under a window manager (openbox) beside a notification area (the bench owns the XEmbed tray
# selection), as on a desktop: closing its main window hides it there. osdlyrics hides and shows its own
# windows, so it runs without one, as before.
WINDOW_MANAGER = {"cantora": ["--wm"], "osdlyrics": []}


def run_session(app, index, log_dir):
    out = os.path.join(log_dir, f"{app}-{index}.json")
    log = os.path.join(log_dir, f"{app}-{index}.log")
    print(f"bench: run {index + 1}/{RUNS}: {app}", flush=True)
    with open(log, "wb") as f:
        subprocess.run(["scripts/headless", *WINDOW_MANAGER[app], sys.executable, os.path.join(HERE, "session.py"), app, out],
                       stdout=f, stderr=subprocess.STDOUT, timeout=1800)
    try:
        with open(out) as f:
            result = json.load(f)
    except (OSError, ValueError):
        result = {"error": f"no result (see {log})"}
    if "error" in result:
        print(f"bench: {app} run {index + 1}: {result['error']} (log: {log})", flush=True)
    return result


def per_run(results, pick):
    values = []
    for r in results:
        try:
            v = pick(r)
        except (KeyError, TypeError):
            continue
        if v is not None:
            values.append(v)
    return values


def pooled(results, key):
    return [v for r in results for v in r.get(key, [])]


VIEWS = ("stage", "overlay", "overlay_word", "hidden", "nothing")


def figures(results):
    """name -> (value, text) for one app's runs."""
    f = {}

    def put(name, value, text):
        f[name] = (value, text if value is not None else "—")

    for view in VIEWS:
        v = median(per_run(results, lambda r: r[f"cpu_{view}"]["cpu_percent"]))
        put(f"cpu_{view}", v, f"{v:.1f} %" if v is not None else None)
    for view in VIEWS:
        f[f"split_{view}"] = (None, split_text(results, view))
    v = median(per_run(results, lambda r: r["pss_bytes"] / 1e6))
    views = sorted({r["pss_view"] for r in results if "pss_view" in r})
    put("pss", v, f"{v:.0f} MB ({', '.join(VIEW_NAMES.get(w, w) for w in views)})" if v is not None else None)
    f["split_pss"] = (None, pss_split_text(results))
    v = median(per_run(results, lambda r: r["launch_s"]))
    put("launch", v, f"{v:.2f} s" if v is not None else None)
    errors = pooled(results, "sync_errors_s")
    v = median(errors)
    put("sync_median", None if v is None else v * 1000, f"{v * 1000:+.0f} ms (n={len(errors)})" if v is not None else None)
    v = percentile([abs(e) for e in errors], 99)
    put("sync_p99", None if v is None else v * 1000, f"{v * 1000:.0f} ms" if v is not None else None)
    marked = pooled(results, "sync_document_errors_s")
    v = median(marked)
    put("sync_document", None if v is None else v * 1000, f"{v * 1000:+.0f} ms (n={len(marked)})" if v is not None else None)
    reports = pooled(results, "wake_pause_s") + pooled(results, "wake_play_s")
    v = median(reports)
    put("wake", None if v is None else v * 1000, f"{v * 1000:.0f} ms (n={len(reports)})" if v is not None else None)
    for kind in ("seek", "seek_report", "seek_document", "pause", "play"):
        values = pooled(results, f"wake_{kind}_s")
        v = median(values)
        put(f"wake_{kind}", None if v is None else v * 1000, f"{v * 1000:.0f} ms (n={len(values)})" if v is not None else None)
    sizes = {tuple(size) for r in results if (size := r.get("stage_window_size"))}
    f["stage_size"] = (None, ", ".join(f"{w}×{h}" for w, h in sorted(sizes)) or "—")
    for view in ("stage", "overlay", "overlay_word"):
        fps = median(per_run(results, lambda r: r[f"cpu_{view}"]["frames_per_second"]))
        put(f"fps_{view}", fps, f"{fps:.1f}/s" if fps is not None else None)
        ms = median(per_run(results, lambda r: r[f"cpu_{view}"]["cpu_ms_per_frame"]))
        put(f"ms_per_frame_{view}", ms, f"{ms:.1f} ms" if ms is not None else None)
    return f


# Where the most PSS was taken.
VIEW_NAMES = {"stage": "stage", "overlay": "desktop lyrics", "overlay_word": "desktop lyrics by word"}

# Short names of the processes in the per-process rows.
PROCESS_NAMES = {"cantora": "host", "WebKitWebProcess": "web", "WebKitNetworkProcess": "network"}


def shares_text(runs, digits):
    """Median share per process over the runs, the largest four by name and the rest together:
    "web 8.0 · X server 2.1 · host 1.2 · compositor 0.4 · network 0.1"."""
    names = sorted({n for by in runs for n in by})
    shares = sorted(((PROCESS_NAMES.get(n, n), median([by.get(n, 0.0) for by in runs])) for n in names), key=lambda s: -s[1])
    if len(shares) > 5:
        shares = shares[:4] + [(f"{len(shares) - 4} others", sum(share for _, share in shares[4:]))]
    return " · ".join(f"{name} {share:.{digits}f}" for name, share in shares) or "—"


def split_text(results, view):
    return shares_text([r[f"cpu_{view}"].get("cpu_percent_by_process", {}) for r in results if f"cpu_{view}" in r], 1)


def pss_split_text(results):
    return shares_text([r["pss_mb_by_process"] for r in results if "pss_mb_by_process" in r], 0)


# key, label, target, the test of the target (Cantora's figure, the peer's), whether the test needs the peer
ROWS = [
    ("cpu_stage", "CPU, main window on the stage, playing (% of one core, X server and compositor counted)", "≤ 2× osdlyrics", lambda c, o: c <= 2 * o, True),
    ("split_stage", "  per process (% of one core)", "", None, False),
    ("stage_size", "  window size on the stage", "", None, False),
    ("cpu_overlay", "CPU, only the desktop lyrics shown, playing", "≤ 3× osdlyrics", lambda c, o: c <= 3 * o, True),
    ("split_overlay", "  per process", "", None, False),
    ("cpu_overlay_word", "CPU, only the desktop lyrics shown, \"by word\" fill, playing", "≤ 2× osdlyrics", lambda c, o: c <= 2 * o, True),
    ("split_overlay_word", "  per process", "", None, False),
    ("cpu_hidden", "CPU, both windows hidden, playing", "≤ 0.3 %", lambda c, o: c <= 0.3, False),
    ("split_hidden", "  per process", "", None, False),
    ("cpu_nothing", "CPU, nothing playing", "≤ 0.2 %", lambda c, o: c <= 0.2, False),
    ("split_nothing", "  per process", "", None, False),
    ("pss", "PSS, all the app's processes, the most over the stage and desktop-lyrics views", "≤ 220 MB", lambda c, o: c <= 220, False),
    ("split_pss", "  per process (MB)", "", None, False),
    ("launch", "launch → windows shown at start painted", "", None, False),
    ("sync_median", "line change on screen vs intended (tag − 150 ms), median, signed", "within ±20 ms", lambda c, o: abs(c) <= 20, False),
    ("sync_p99", "line change on screen vs intended, p99 of the absolute error", "≤ 60 ms", lambda c, o: c <= 60, False),
    ("sync_document", "  the document marks the line current (before paint), median", "", None, False),
    ("wake_seek", "outside seek → the line on screen changes, median", "≤ 30 ms", lambda c, o: c <= 30, False),
    ("wake_seek_report", "  seek → the app's report of it reaches the document, median", "", None, False),
    ("wake_seek_document", "  seek → the document marks the new line (before paint), median", "", None, False),
    ("wake", "outside pause/play → the app's report of it, median", "≤ 60 ms", lambda c, o: c <= 60, False),
    ("wake_pause", "  pause → app's report, median", "", None, False),
    ("wake_play", "  play → app's report, median", "", None, False),
    ("fps_stage", "stage frames drawn while playing", "", None, False),
    ("ms_per_frame_stage", "stage CPU per drawn frame (app, X server and compositor)", "", None, False),
    ("fps_overlay", "desktop-lyrics frames drawn while playing", "", None, False),
    ("ms_per_frame_overlay", "desktop-lyrics CPU per drawn frame", "", None, False),
    ("fps_overlay_word", "desktop-lyrics frames drawn while playing, \"by word\" fill", "", None, False),
    ("ms_per_frame_overlay_word", "desktop-lyrics CPU per drawn frame, \"by word\" fill", "", None, False),
]

# Figures with no ratio: signed times, texts.
NO_RATIO = {"sync_median", "sync_document", "split_pss", "stage_size", *(f"split_{view}" for view in VIEWS)}

# The peer's figure a row compares with when it has none of its own: its OSD has one fill.
PEER_FIGURE = {"cpu_overlay_word": "cpu_overlay", "fps_overlay_word": "fps_overlay",
               "ms_per_frame_overlay_word": "ms_per_frame_overlay"}

# Figures a black box cannot give.
PEER_CANNOT = {"sync_document": "no document to observe", "wake_seek_report": "no document to observe",
               "wake_seek_document": "no document to observe"}


def table(cantora, osd):
    lines = ["| figure | Cantora | osdlyrics | ratio | target |", "|---|---|---|---|---|"]
    for key, label, target, holds, needs_peer in ROWS:
        c, ct = cantora.get(key, (None, "—"))
        o, ot = osd.get(key, (None, "—"))
        if o is None and key in PEER_FIGURE:
            o, ot = osd.get(PEER_FIGURE[key], (None, "—"))
        if o is None and key in PEER_CANNOT:
            ot = f"— ({PEER_CANNOT[key]})"
        ratio = "—"
        if c is not None and o is not None and key not in NO_RATIO:
            ratio = f"{c / o:.2f}×" if o else ("∞" if c else "1×")
        mark = ""
        if holds and c is not None and (o is not None or not needs_peer):
            mark = " ✓" if holds(c, o if o is not None else 0) else " ✗"
        lines.append(f"| {label} | {ct} | {ot} | {ratio} | {target}{mark} |")
    return "\n".join(lines)


PARSERS = (("cantora", "Cantora"), ("peer lrc-kit", "lrc-kit"), ("peer clrc", "clrc"))


def parser_table(path):
    """The parse + timing groups of the interface benchmarks (vitest bench --outputJson), medians in ms."""
    try:
        with open(path) as f:
            groups = [g for file in json.load(f)["files"] for g in file["groups"]]
    except (OSError, ValueError, KeyError):
        return None
    lines = ["| figure | Cantora | lrc-kit | clrc | ratio to lrc-kit | ratio to clrc |", "|---|---|---|---|---|---|"]
    for group in groups:
        if "parse + timing" not in group["fullName"]:
            continue
        found = {}
        for b in group["benchmarks"]:
            for prefix, label in PARSERS:
                if b["name"].startswith(prefix + ":"):
                    found[label] = b.get("median", b["mean"])
        size = group["fullName"].split("per song: ")[-1].split("-line")[0]
        c, k, r = (found.get(label) for _, label in PARSERS)
        cells = [f"{v:.1f} ms" if v is not None else "—" for v in (c, k, r)]
        ratios = [f"{c / v:.2f}×" if c is not None and v else "—" for v in (k, r)]
        lines.append(f"| LRC parse + timing, {size} lines (median) | " + " | ".join(cells + ratios) + " |")
    return "\n".join(lines)


def main():
    log_dir = sys.argv[1]
    os.makedirs(log_dir, exist_ok=True)
    results = {app: [] for app in APPS}
    started = time.time()
    loads = []
    for index in range(RUNS):
        for app in APPS:
            loads.append(os.getloadavg()[0])
            results[app].append(run_session(app, index, log_dir))
            loads.append(os.getloadavg()[0])
    with open(os.path.join(log_dir, "side-by-side.json"), "w") as f:
        json.dump(results, f, indent=1)
    text = table(figures(results.get("cantora", [])), figures(results.get("osdlyrics", [])))
    parsers = parser_table(os.path.join(log_dir, "lyrics-bench.json"))
    with open(os.path.join(log_dir, "side-by-side.md"), "w") as f:
        f.write(text + "\n\n" + (parsers or "") + "\n")
    mode = "quick" if QUICK else "full"
    print(f"\n== Cantora and osdlyrics side by side ({mode}: {RUNS} alternating runs each, {time.time() - started:.0f} s)")
    print(text)
    for app in APPS:
        shown = [f"run {i + 1}: {', '.join(w['name'] or '?' for w in r['cpu_hidden']['windows_shown'])}"
                 for i, r in enumerate(results[app]) if r.get("cpu_hidden", {}).get("windows_shown")]
        if shown:
            print(f"bench: {app}'s windows stayed on the screen in the hidden row ({'; '.join(shown)})")
    print(f"(machine load, 1-minute average, at the runs' starts and ends: {min(loads):.1f} to {max(loads):.1f} on {os.cpu_count()} cores)")
    if parsers:
        print("\n== LRC parsers (interface benchmarks above)")
        print(parsers)
    print(f"(per-run figures and screenshots: {log_dir})")


if __name__ == "__main__":
    main()
