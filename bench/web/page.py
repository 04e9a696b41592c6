#!/usr/bin/python3
"""A first visit on a slow phone link, through make serve's server (scripts/serve.py): what crossed the
link (counted at the server, compressed as sent), the time from navigation to the loading screen's first
paint and to the title's first frame, in a fresh headless chromium at 390 x 844 with DevTools'
Network.emulateNetworkConditions (4 Mbit/s down, 150 ms). Prints one line per figure.
Usage: bench/web/page.py <site folder> [runs]"""
import os, socket, statistics, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "web"))
import cdp

site, runs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3
LINK = dict(offline=False, latency=150, downloadThroughput=4e6 / 8, uploadThroughput=1e6 / 8)

# When the title's first frame is drawn, on the page's own clock (from navigation).
PROBE = """
(() => {
  const seen = window.tamagoBench = { title: 0 };
  const watch = () => {
    if (window.Module && Module.tamagoFramesRun > 0) seen.title = performance.now();
    else requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
})();
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def visit():
    log = tempfile.mktemp(prefix="tamago-bench-requests-")
    port = free_port()
    server = subprocess.Popen([sys.executable, os.path.join(here, "..", "..", "scripts", "serve.py"), "--port",
                               str(port), "--log", log, site], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    browser = cdp.Browser()
    try:
        page = browser.page()
        page.phone(390, 844, 3)
        page.add_init_script(PROBE)
        page.call("Network.enable")
        page.call("Network.emulateNetworkConditions", **LINK)
        page.goto(f"http://127.0.0.1:{port}/?seed=7&lang=ja")
        deadline = time.time() + 180
        title = 0
        while time.time() < deadline and not title:
            time.sleep(0.2)
            title = page.eval("window.tamagoBench && window.tamagoBench.title") or 0
        paint = page.eval("(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime || 0")
        # The service worker's install comes after the title: wait for it before counting the transfer.
        page.eval("navigator.serviceWorker.ready.then(() => true)")
        time.sleep(1)
        sent, files = 0, {}
        for line in open(log):
            method, path, encoding, status, size = line.split()
            sent += int(size)
            if status == "200":  # a revalidation (304) sends no file
                files[path] = files.get(path, 0) + 1
        return paint / 1000, title / 1000, sent, max(files.values())
    finally:
        browser.close()
        server.terminate()
        os.unlink(log)


results = [visit() for _ in range(runs)]
paint = statistics.median(r[0] for r in results)
title = statistics.median(r[1] for r in results)
print(f"first visit over 4 Mbit/s, 150 ms (median of {runs}): loading screen painted at {paint:.2f} s, "
      f"title's first frame at {title:.2f} s (target <= 8 s)")
print(f"first visit transfer: {results[0][2]} bytes as sent ({results[0][2] / 1048576:.2f} MiB), "
      f"each file fetched at most {max(r[3] for r in results)} time(s)")
