#!/usr/bin/python3
"""The browser build's start-up, frame time and memory in headless chromium at a phone's size, beside
the bare SDL2 page (bench/web/bare.c) built with the same libraries, in one run.
Usage: bench/web/measure.py <site folder> <bare page folder> [runs]"""
import json, os, socket, subprocess, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp

site, bare, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 3


def serve(folder):
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    proc = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"], cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    return proc, port


def first_frame(url):
    """Seconds from navigation to the page's first drawn frame (its first trace line), fresh profile."""
    b = cdp.Browser()
    try:
        p = b.page()
        p.phone()
        t0 = time.time()
        p.goto(url)
        line = p.wait_console(lambda l: l.startswith('{"frame":1,'), 120)
        return p.times[p.console.index(line)] - t0 if line else float("nan")
    finally:
        b.close()


def frame_ms(page, seconds=8):
    n0, t0 = len(page.console), time.time()
    time.sleep(seconds)
    lines = [l for l in page.console[n0:] if l.startswith('{"frame"')]
    return 1000 * (time.time() - t0) / max(1, len(lines))


game_server, game_port = serve(site)
bare_server, bare_port = serve(bare)
try:
    game_start, bare_start = [], []
    for _ in range(runs):  # side by side, alternating
        game_start.append(first_frame(f"http://127.0.0.1:{game_port}/?trace=1"))
        bare_start.append(first_frame(f"http://127.0.0.1:{bare_port}/bare.html"))
    game_start.sort(), bare_start.sort()
    g, s = game_start[len(game_start) // 2], bare_start[len(bare_start) // 2]
    print(f"start-up to the first drawn frame (median of {runs}): game {g:.3f} s, bare SDL2 page {s:.3f} s, "
          f"ratio {g / s:.2f} (target <= 3)")

    # A round frame: the bot plays; frames are timed while the round runs.
    b = cdp.Browser()
    try:
        p = b.page()
        p.phone()
        p.goto(f"http://127.0.0.1:{game_port}/?trace=1&seed=7&bot=until=30,offer=decline")
        p.wait_console(lambda l: '"frame":240,' in l, 120)
        p.tap(195, 549)
        p.wait_console(lambda l: '"phase":"playing"' in l, 120)
        game_ms = frame_ms(p)
        mem = p.eval("Module.HEAP8.byteLength")
        metrics = {m["name"]: m["value"] for m in p.call("Performance.getMetrics").get("metrics", [])} \
            if p.call("Performance.enable") is not None else {}
        heap = metrics.get("JSHeapTotalSize", 0)
    finally:
        b.close()
    b = cdp.Browser()
    try:
        p = b.page()
        p.phone()
        p.goto(f"http://127.0.0.1:{bare_port}/bare.html?sprites=40")
        p.wait_console(lambda l: '"frame":60,' in l, 60)
        bare_ms = frame_ms(p)
    finally:
        b.close()
    print(f"round frame: game {game_ms:.1f} ms, bare SDL2 page drawing 40 blended 256 px sprites "
          f"{bare_ms:.1f} ms, ratio {game_ms / bare_ms:.2f} (target <= 1.3)")
    print(f"tab memory during the round: wasm heap {mem / 2**20:.1f} MiB, JavaScript heap {heap / 2**20:.1f} MiB")
finally:
    game_server.terminate()
    bare_server.terminate()
