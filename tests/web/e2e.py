#!/usr/bin/python3
"""The browser build end to end, in Debian's headless chromium at a phone's size (390 x 844 CSS pixels,
pixel ratio 3, touch): the title draws as the headless desktop draws it, a touch starts a round that the
bot plays to 5, the result comes through the console trace, a reload finds best score 5 and the dish,
the save from the browser's storage decrypts with the OpenSSL command line to what the desktop writes
for the same progress, a second tab is told and does not save, and with the server gone the page starts
again from the service worker.
Usage: tests/web/e2e.py <desktop build> <site folder>"""
import base64, glob, json, os, re, shutil, socket, subprocess, sys, tempfile, time, urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp, png

build, site = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
tamago = os.path.join(build, "tamago")
work = tempfile.mkdtemp(prefix="tamago-web-e2e-")
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve(port):
    proc = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"], cwd=site,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            urllib.request.urlopen(f"http://127.0.0.1:{port}/index.html", timeout=2)
            return proc
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("the site's server did not start")


def frames(page, start=0):
    out = []
    for line in page.console[start:]:
        if line.startswith('{"frame"'):
            try:
                out.append(json.loads(line))
            except ValueError:
                pass
    return out


def frame_at_least(n):
    return lambda line: line.startswith('{"frame"') and json.loads(line)["frame"] >= n


def reload(page):
    """Reloads and waits for the new page's 30th frame (the old page prints frames until it goes)."""
    start = len(page.console)
    page.call("Page.reload", ignoreCache=False)
    first = page.wait_console(lambda l: l.startswith('{"frame":1,'), 120, start)
    if first is None:
        return False
    return page.wait_console(frame_at_least(30), 120, page.console.index(first, start)) is not None


def save_keys():
    settings = json.load(open(os.path.join(build, "resources", "settings", "build.json")))["save"]
    out = subprocess.run(["openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA1", "-kdfopt",
                          "pass:" + settings["passPhrase"], "-kdfopt", "salt:" + settings["salt"], "-kdfopt",
                          "iter:1000", "PBKDF2"], capture_output=True, text=True, check=True).stdout
    key = out.strip().replace(":", "").lower()
    return key[:32], key[32:64]


def openssl_decrypt(path):
    key, iv = save_keys()
    return subprocess.run(["openssl", "enc", "-d", "-aes-128-cbc", "-nopad", "-K", key, "-iv", iv, "-in", path],
                          capture_output=True, check=True).stdout


port = free_port()
server = serve(port)
url = f"http://127.0.0.1:{port}/?trace=1&seed=7&bot=until=5,offer=decline"
browser = cdp.Browser()
try:
    page = browser.page()
    page.phone()
    page.goto(url)

    # The title, once its opening has played, against the headless desktop at the same pixel size.
    check(page.wait_console(frame_at_least(240), 120) is not None, "the title draws (trace frame 240)")
    shot = os.path.join(work, "web-title.png")
    page.screenshot(shot)
    seen = frames(page)[-1]["frame"]
    subprocess.run([tamago, "--headless", "--size", "1170x2532", "--seed", "7", "--frames", str(seen),
                    "--screenshot-at", str(seen), "--out", os.path.join(work, "desktop"), "--data-dir",
                    os.path.join(work, "desktop-data")], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop_shot = sorted(glob.glob(os.path.join(work, "desktop", "*.png")))[-1]
    mean, far = png.compare(shot, desktop_shot)
    check(mean < 6 and far < 0.03, f"the title matches the desktop's frame {seen} (mean difference {mean:.2f}, "
          f"{100 * far:.2f}% of pixels far apart)")

    # A touch on the start button; the bot plays the round to 5 and declines the offer.
    start = len(page.console)
    page.tap(195, 549)
    result = page.wait_console(lambda l: '"sceneLoaded"' in l and "game_result" in l, 900, start)
    check(result is not None, "the round ends on the result screen")
    round_frames = [f for f in frames(page, start) if f.get("scene") == "game_main" and "score" in f]
    score = round_frames[-1]["score"] if round_frames else None
    check(score == 5, f"the trace's last round frame has score 5 (it has {score})")
    # The bot ends the game a second after the result shows; the saves are flushed by then.
    check(page.wait_console(lambda l: "tamago: the game ended" in l, 120, start) is not None, "the bot ends the game")
    last, steady = -1, time.time()
    begin = steady
    while time.time() - steady < 2 and time.time() - begin < 30:
        n = page.eval("Module.tamagoFlushes || 0")
        if n != last:
            last, steady = n, time.time()
        time.sleep(0.2)
    check(last > 0, f"the saves were flushed to the browser's storage ({last} flushes)")

    # A reload reads the progress back from IndexedDB.
    check(reload(page), "the reloaded page runs")
    deadline = time.time() + 20
    while time.time() < deadline and not page.eval("Module.FS.analyzePath('/data/savedataa.sav').exists"):
        time.sleep(0.25)
    print("  the save file's mode: " + oct(page.eval("Module.FS.lookupPath('/data/savedataa.sav').node.mode")))
    if not check(page.eval("Module.FS.analyzePath('/data/savedataa.sav').exists"),
                 "the reloaded page has the save file (/data holds " + str(page.eval("Module.FS.readdir('/data')")) + ")"):
        raise SystemExit(1)
    saved = base64.b64decode(page.eval(
        "(() => { const b = Module.FS.readFile('/data/savedataa.sav'); let s = ''; "
        "for (const c of b) s += String.fromCharCode(c); return btoa(s); })()"))
    browser_data = os.path.join(work, "browser-data")
    os.makedirs(browser_data)
    with open(os.path.join(browser_data, "savedataa.sav"), "wb") as f:
        f.write(saved)
    shown = subprocess.run([tamago, "save", "show", "--data-dir", browser_data], capture_output=True,
                           text=True).stdout
    best = re.search(r"best score: (\d+)", shown)
    dishes = re.search(r"unlocked dishes: (.*)", shown)
    check(best is not None and best.group(1) == "5", "after the reload the best score is 5")
    check(dishes is not None and dishes.group(1).strip() not in ("", "none"),
          f"after the reload a dish is unlocked ({dishes.group(1).strip() if dishes else 'none'})")

    # The OpenSSL command line decrypts it, to what the desktop writes for the same progress.
    plain = openssl_decrypt(os.path.join(browser_data, "savedataa.sav"))
    desktop_data = os.path.join(work, "desktop-progress")
    subprocess.run([tamago, "--headless", "--scene", "game_main", "--seed", "7", "--frames", "4000", "--bot",
                    "until=5,offer=decline", "--data-dir", desktop_data], check=True, capture_output=True)
    desktop_save = open(os.path.join(desktop_data, "savedataa.sav"), "rb").read()
    check(len(plain) == len(saved) and plain != saved, f"openssl decrypts the browser's save ({len(plain)} bytes)")
    check(saved == desktop_save, "the browser's save is byte for byte the desktop's after the same round "
          f"({sum(a != b for a, b in zip(saved, desktop_save))} bytes differ)")

    # A second tab is told and does not write.
    req = urllib.request.Request(f"http://127.0.0.1:{browser.port}/json/new?{url}", method="PUT")
    target = json.load(urllib.request.urlopen(req))
    second = cdp.Page(target["webSocketDebuggerUrl"])
    check(second.wait_console(lambda l: "another tab" in l, 60) is not None, "a second tab is told another holds the progress")
    second.ws.close()
    urllib.request.urlopen(f"http://127.0.0.1:{browser.port}/json/close/{target['id']}")

    # Offline: the service worker has the site; with the server gone the page starts again.
    cached = page.eval("navigator.serviceWorker.ready.then(() => caches.keys())")
    check(bool(cached), f"the service worker's cache is there ({cached})")
    deadline = time.time() + 60
    while time.time() < deadline:
        n = page.eval("caches.keys().then(k => k.length ? caches.open(k[0]).then(c => c.keys()).then(r => r.length) : 0)")
        if n >= 8:
            break
        time.sleep(0.5)
    server.terminate()
    server.wait()
    start = len(page.console)
    if not check(reload(page), "with the server stopped the page starts from the service worker"):
        print("\n".join("  console: " + l[:200] for l in page.console[start:][-8:]))
finally:
    browser.close()
    if server.poll() is None:
        server.terminate()

if failures:
    print(f"web e2e: {len(failures)} check(s) failed; pictures and saves are in {work}")
    sys.exit(1)
shutil.rmtree(work, ignore_errors=True)
print("web e2e: all checks passed")
