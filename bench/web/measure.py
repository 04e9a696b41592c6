#!/usr/bin/python3
"""The browser build's start-up, frame cost and memory in headless chromium at a phone's size, beside
the bare SDL2 page (bench/web/bare.c) built with the same libraries, in one run.

Start-up: navigation to the first drawn frame (its first console line), game and bare page alternating.
Frame cost: the page's main-loop callback timed with performance.now() by the same hook in both pages (it
wraps requestAnimationFrame before the page's scripts run), on a cross-origin isolated server so that the
clock is fine-grained; many frames, the median. The game is played by its bot through a round; the bare
page draws the draw list the game's headless run recorded of the same round at the same size, one frame
a callback. When the page is drawn slower than the display (headless chromium draws WebGL in software),
each of the game's callbacks runs the engine frames due since the last (Module.tamagoFramesRun counts
them) and draws the last: the game's figure for one frame is then fitted over the frames its callbacks
ran (cost = a + b x frames, at one frame), and the medians by frames run are printed beside it. The
renderer's and the GPU process's CPU time over the same callbacks is counted from /proc as well, since
the page's WebGL calls are drawn in the GPU process; and the tab's memory: the wasm heap, the JavaScript
heap (DevTools' Runtime.getHeapUsage, the largest seen) and the peak resident size (VmHWM) of the
renderer and GPU processes.
RATIO sets the pixel ratio (3 unless said), STARTUP=0 leaves start-up out.
Usage: bench/web/measure.py <site folder> <bare page folder> [runs]"""
import functools, http.server, json, os, re, socket, statistics, subprocess, sys, threading, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp

site, bare, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 3
SKIP, FRAMES = int(os.environ.get("SKIP_FRAMES", "400")), int(os.environ.get("FRAMES", "600"))
RATIO = int(os.environ.get("RATIO", "3"))  # CSS 390 x 844 at RATIO device pixels each
STARTUP = os.environ.get("STARTUP", "1") != "0"  # time start-up too
TAP_AT = 240  # the title is ready to start by then; the recorded run taps at the same frame
TICK = os.sysconf("SC_CLK_TCK")

# Times each main-loop callback once `on` is set, with the engine frames it ran (the game counts them in
# Module.tamagoFramesRun; the bare page draws one a callback); counts every callback.
HOOK = """
(function () {
  const raf = window.requestAnimationFrame.bind(window);
  const hook = window.__frameCost = { on: false, calls: 0, times: [], ran: [], t0: 0, t1: 0 };
  const run = function () { return window.Module && Module.tamagoFramesRun !== undefined ? Module.tamagoFramesRun : -1; };
  window.requestAnimationFrame = function (callback) {
    return raf(function (stamp) {
      hook.calls++;
      if (!hook.on) return callback(stamp);
      const before = run(), t0 = performance.now();
      if (!hook.t0) hook.t0 = t0;
      try { return callback(stamp); } finally {
        hook.t1 = performance.now();
        hook.times.push(hook.t1 - t0);
        hook.ran.push(before < 0 ? 1 : run() - before);
      }
    });
  };
})();
"""


def serve(folder):
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    proc = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"], cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    return proc, port


class Isolated(http.server.SimpleHTTPRequestHandler):
    """Pages served cross-origin isolated, which gives performance.now() its fine resolution."""

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve_isolated(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Isolated, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, server.server_address[1]


def first_frame(url):
    """Seconds from navigation to the page's first drawn frame (its first trace line), fresh profile."""
    b = cdp.Browser()
    try:
        p = b.page()
        p.phone(ratio=RATIO)
        t0 = time.time()
        p.goto(url)
        line = p.wait_console(lambda l: l.startswith('{"frame":1,'), 120)
        return p.times[p.console.index(line)] - t0 if line else float("nan")
    finally:
        b.close()


def descendants(root):
    """Chromium's processes under `root`: pid -> (its --type, /proc/pid)."""
    parents, kinds = {}, {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                parents[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{pid}/cmdline", "rb") as f:  # chromium rewrites it: one line of words
                kind = re.search(rb"--type=([\w-]+)", f.read())
            kinds[int(pid)] = kind.group(1).decode() if kind else "browser"
        except (OSError, IndexError, ValueError):
            pass
    found, todo = {}, [root]
    while todo:
        p = todo.pop()
        for child, parent in parents.items():
            if parent == p and child not in found:
                found[child] = kinds.get(child, "?")
                todo.append(child)
    found[root] = "browser"
    return found


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK
    except (OSError, IndexError, ValueError):
        return 0.0


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_by_kind(procs):
    out = {}
    for pid, kind in procs.items():
        out[kind] = out.get(kind, 0.0) + cpu_seconds(pid)
    return out


def frame_cost(url, ready, shot):
    """One page in a fresh browser: after `ready(page)`, FRAMES main-loop callbacks timed, and the
    processes' CPU time and memory over them."""
    b = cdp.Browser(["--enable-precise-memory-info"])
    try:
        p = b.page()
        p.phone(ratio=RATIO)
        p.call("Page.addScriptToEvaluateOnNewDocument", source=HOOK)
        p.goto(url)
        ready(p)
        isolated = p.eval("self.crossOriginIsolated")
        procs = descendants(b.proc.pid)
        cpu0 = cpu_by_kind(procs)
        p.eval("__frameCost.times = []; __frameCost.ran = []; __frameCost.on = true")
        heap = 0
        while True:  # FRAMES frames drawn by the bare page, or run by the game
            time.sleep(0.5)
            heap = max(heap, p.call("Runtime.getHeapUsage").get("totalSize", 0))
            if p.eval("__frameCost.ran.reduce((a, b) => a + b, 0)") >= FRAMES:
                break
        times = p.eval("__frameCost.on = false; __frameCost.times")
        ran, span = p.eval("__frameCost.ran"), p.eval("__frameCost.t1 - __frameCost.t0") / 1000
        cpu1 = cpu_by_kind(procs)
        p.screenshot(shot)
        wasm = p.eval("typeof HEAP8 !== 'undefined' ? HEAP8.byteLength : Module.HEAP8.byteLength")
        peaks = {}
        for pid, kind in descendants(b.proc.pid).items():
            peaks[kind] = max(peaks.get(kind, 0), peak_kib(pid))
        n = len(times)
        ran = ran[:n]
        single = [t for t, r in zip(times, ran) if r == 1]  # the callbacks that ran and drew one frame
        # A callback's cost against the frames it ran (least squares): at one frame, what a callback
        # costs when the page keeps up with the display.
        k = [r for r in ran if r > 0]
        t = [x for x, r in zip(times, ran) if r > 0]
        mk, mt = sum(k) / len(k), sum(t) / len(t)
        var = sum((x - mk) ** 2 for x in k)
        slope = sum((x - mk) * (y - mt) for x, y in zip(k, t)) / var if var > 0 else 0.0
        by_ran = {r: statistics.median([x for x, q in zip(times, ran) if q == r]) for r in sorted(set(ran))}
        # A one-frame figure needs callbacks that ran one frame: from runs of three and four frames the
        # line reaches one only by guessing (it came out below zero), so then there is nothing to fit.
        fitted = (mt - slope * (mk - 1) if var > 0 else mt) if k and min(k) == 1 else 0.0
        ran_span = f"{min(k)}" if var == 0 else f"{min(k)} to {max(k)}"
        return {
            "median": statistics.median(times), "p90": sorted(times)[int(0.9 * (n - 1))],
            "mean": sum(times) / n, "frames": n, "isolated": isolated, "fps": n / span if span > 0 else 0,
            "engine_frames": sum(ran), "single": statistics.median(single) if single else float("nan"),
            "singles": len(single),
            "one_frame": fitted if fitted > 0 else float("nan"),
            "per_frame": slope, "ran_each": None if fitted > 0 else ran_span,
            "by_ran": by_ran,
            "renderer_cpu": 1000 * (cpu1.get("renderer", 0) - cpu0.get("renderer", 0)) / n,
            "gpu_cpu": 1000 * (cpu1.get("gpu-process", 0) - cpu0.get("gpu-process", 0)) / n,
            "wasm": wasm, "js_heap": heap, "renderer_peak": peaks.get("renderer", 0) * 1024,
            "gpu_peak": peaks.get("gpu-process", 0) * 1024,
        }
    finally:
        b.close()


def wait_calls(p, n, timeout=120, count="window.__frameCost ? __frameCost.calls : 0"):
    deadline = time.time() + timeout
    while p.eval(count) < n:
        if time.time() > deadline:
            raise RuntimeError(f"the page ran fewer than {n} frames in {timeout} s")
        time.sleep(0.02)


def game_ready(p):
    # Engine frames, not callbacks: a page drawn slower than the display runs the frames due in each.
    frames = "window.Module && Module.tamagoFramesRun || 0"
    wait_calls(p, TAP_AT, count=frames)
    p.tap(195, 549)  # the title's start, as the recorded run taps it
    wait_calls(p, SKIP, count=frames)


def bare_ready(p):
    line = p.wait_console(lambda l: l.startswith('{"frame":1,'), 120)
    if not line:
        raise RuntimeError("the bare page drew nothing: " + " | ".join(p.console[-5:]))
    info = json.loads(line)
    if info.get("frames", 0) <= 0:
        raise RuntimeError("the bare page has no draw list to replay")
    wait_calls(p, p.eval("__frameCost.calls") + 60)
    bare_ready.info = info


def mib(n):
    return n / 2**20


game_server, game_port = serve(site)
bare_server, bare_port = serve(bare)
try:
    game_start, bare_start = [], []
    for _ in range(runs if STARTUP else 0):  # side by side, alternating
        game_start.append(first_frame(f"http://127.0.0.1:{game_port}/?trace=1"))
        bare_start.append(first_frame(f"http://127.0.0.1:{bare_port}/bare.html"))
    game_start.sort(), bare_start.sort()
    if STARTUP:
        g, s = game_start[len(game_start) // 2], bare_start[len(bare_start) // 2]
        print(f"start-up to the first drawn frame (median of {runs}): game {g:.3f} s, bare SDL2 page {s:.3f} s, "
              f"ratio {g / s:.2f} (target <= 3)")
finally:
    game_server.terminate()
    bare_server.terminate()

game_iso, game_iso_port = serve_isolated(site)
bare_iso, bare_iso_port = serve_isolated(bare)
try:
    game_url = f"http://127.0.0.1:{game_iso_port}/?seed=7&lang=en&bot=until=30,offer=decline"
    bare_url = f"http://127.0.0.1:{bare_iso_port}/bare.html?draws=1"
    games, bares = [], []
    print(f"pixel ratio {RATIO}, round frames: engine frames {SKIP + 1} to {SKIP + FRAMES} of the game (its bot playing, "
          f"tapped to start at frame {TAP_AT}); the bare page replays the same frames' draw list, one a callback")
    for i in range(runs):  # alternating, each in a fresh browser
        games.append(frame_cost(game_url, game_ready, os.path.join(bare, f"game-round-{i + 1}.png")))
        bares.append(frame_cost(bare_url, bare_ready, os.path.join(bare, f"bare-round-{i + 1}.png")))
        gm, bm = games[-1], bares[-1]
        print(f"  run {i + 1}: game / bare: {gm['fps']:.1f} / {bm['fps']:.1f} callbacks a second; the game ran "
              f"{gm['engine_frames']} engine frames in {gm['frames']} callbacks; callback median "
              f"{gm['median']:.3f} / {bm['median']:.3f} ms, p90 {gm['p90']:.3f} / {bm['p90']:.3f} ms; the game's "
              f"median by frames run: " + ", ".join(f"{r}: {v:.3f} ms" for r, v in gm["by_ran"].items())
              + (f"; fitted: {gm['one_frame']:.3f} ms a callback running one frame, {gm['per_frame']:.3f} ms "
                 f"each further frame" if gm["ran_each"] is None else
                 f"; nothing to fit: the callbacks ran {gm['ran_each']} frame(s) each")
              + f"; CPU a callback: renderer process {gm['renderer_cpu']:.2f} / "
              f"{bm['renderer_cpu']:.2f} ms, GPU process {gm['gpu_cpu']:.2f} / {bm['gpu_cpu']:.2f} ms"
              + ("" if gm["isolated"] and bm["isolated"] else " (not isolated: the clock is coarse)"))
    med = lambda rs, k: statistics.median(r[k] for r in rs)
    fitted = [r["one_frame"] for r in games if r["one_frame"] == r["one_frame"]]  # not NaN
    bm = med(bares, "median")
    if fitted:
        gm = statistics.median(fitted)
        print(f"round frame, main-loop callback running and drawing one frame (the game's fitted over the frames "
              f"its callbacks ran; median of {len(fitted)} of {len(games)} runs): game {gm:.3f} ms, bare SDL2 page "
              f"drawing the same sprites {bm:.3f} ms, ratio {gm / bm:.2f} (target <= 1.5, pixel ratio {RATIO})")
    else:
        print("round frame, one frame a callback: nothing to fit (the callbacks ran "
              f"{', '.join(str(r['ran_each']) for r in games)} frames each, by run); no one-frame figure, no "
              f"ratio (bare SDL2 page {bm:.3f} ms, pixel ratio {RATIO})")
    # The callbacks that ran and drew exactly one frame, measured as the bare page's are (a median, which
    # the few slow callbacks do not move as they move the fit's means).
    singles = [r["single"] for r in games if r["singles"] >= 30]
    if singles:
        gm = statistics.median(singles)
        print(f"round frame, main-loop callbacks that ran and drew one frame (median; {len(singles)} of "
              f"{len(games)} runs had 30 or more): game {gm:.3f} ms, bare {bm:.3f} ms, ratio {gm / bm:.2f} "
              f"(target <= 1.5, pixel ratio {RATIO})")
    else:
        print(f"round frame, one frame a callback: fewer than 30 such callbacks in every run (pixel ratio {RATIO})")
    gm = med(games, "median")
    print(f"round frame, every main-loop callback as it came (the game catching up on the frames due): game "
          f"{gm:.3f} ms, bare {bm:.3f} ms, ratio {gm / bm:.2f} (pixel ratio {RATIO})")
    gc = med(games, "renderer_cpu") + med(games, "gpu_cpu")
    bc = med(bares, "renderer_cpu") + med(bares, "gpu_cpu")
    print(f"round frame, renderer + GPU process CPU a callback (the WebGL drawing is the GPU process's): game "
          f"{gc:.2f} ms, bare {bc:.2f} ms, ratio {gc / bc:.2f}" if bc > 0 else "no CPU time counted")
    info = getattr(bare_ready, "info", {})
    print(f"  the bare page: canvas {info.get('size')}, {info.get('frames')} recorded frames, "
          f"{info.get('pictures')} pictures; screenshots of the last run's frames in {bare}")
    for name, rs in (("game", games), ("bare", bares)):
        top = lambda k: max(r[k] for r in rs)
        print(f"tab memory, {name} (peak over the runs): wasm heap {mib(top('wasm')):.1f} MiB, JavaScript heap "
              f"{mib(top('js_heap')):.1f} MiB, renderer process peak RSS {mib(top('renderer_peak')):.1f} MiB, "
              f"GPU process peak RSS {mib(top('gpu_peak')):.1f} MiB")
finally:
    game_iso.shutdown()
    bare_iso.shutdown()
