#!/usr/bin/python3
"""The browser build end to end, in Debian's headless chromium at a phone's size (390 x 844 CSS pixels,
pixel ratio 3, touch).

With the bot: the title draws as the headless desktop draws it, a touch starts a round that the bot plays
to 5, the result comes through the console trace, a reload finds best score 5 and the dish, the save
from the browser's storage decrypts with the OpenSSL command line to what the desktop writes for the
same progress, a second tab is told and does not save, and with the server gone the page starts again
from the service worker.

By touch alone, in Japanese and in traditional Chinese: title, collection, options, a round with the
back button's pause and a hidden tab, the continue offer and its video, the result and its share (Web
Share with the picture, and the clipboard and download without it). And the page's own parts: sound
starts with the first touch, the safe area moves the layout as the desktop's --safe-area does, and a
landscape phone shows the fitted portrait. The storage attacked (storage_e2e.py), and the save carried
to the desktop and back through the options window's export and import (transfer_e2e.py).

Buttons are found where the headless desktop lays them out at the same pixel size (--dump-at), and
their pixels turned into the page's CSS pixels through the canvas's place on the page.
Usage: tests/web/e2e.py <desktop build> <site folder>"""
import base64, concurrent.futures, glob, hashlib, json, os, re, shutil, socket, subprocess, sys, tempfile, time, urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp, png, storage_e2e, transfer_e2e
from sound_e2e import AUDIO_PROBE, heard_as_traced

build, site = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
tamago = os.path.join(build, "tamago")
work = tempfile.mkdtemp(prefix="tamago-web-e2e-")
failures = []
PHONE = (390, 844, 3)  # CSS pixels and pixel ratio: a 1170 x 2532 canvas
PHONE_PIXELS = "1170x2532"
# The long walks by touch: the same phone at pixel ratio 1. Chromium draws WebGL in software here, and
# a ninth of the pixels keeps the walks near the game's own pace on a two-core machine.
LOOP_PHONE = (390, 844, 1)
screen = {"pixels": PHONE_PIXELS}  # the game's screen on the page's present shape


def use_shape(page, shape):
    """The page's viewport and pixel ratio; the layouts taps are aimed by follow its canvas."""
    page.phone(*shape)
    screen["pixels"] = f"{shape[0] * shape[2]}x{shape[1] * shape[2]}"


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve(port, log=None):
    """The site through make serve's server; `log` gets one line per request."""
    command = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                            "serve.py"), "--port", str(port), *(["--log", log] if log else []), site]
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            urllib.request.urlopen(f"http://127.0.0.1:{port}/index.html", timeout=2)
            return proc
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("the site's server did not start")


def frames(page, start=0):
    return page.frames(start)


def frame_at_least(n):
    return lambda line: line.startswith('{"frame"') and json.loads(line)["frame"] >= n


def scene_loaded(name):
    return lambda f: any(s.endswith(name) for s in f.get("sceneLoaded") or [])


def ads_said(entry):
    return lambda f: entry in (f.get("ads") or [])


def reload(page):
    """Reloads and waits for the new page's 30th frame (the old page prints frames until it goes)."""
    start = len(page.console)
    page.call("Page.reload", ignoreCache=False)
    first = page.wait_console(lambda l: l.startswith('{"frame":1,'), 120, start)
    if first is None:
        return False
    return page.wait_console(frame_at_least(30), 120, page.console.index(first, start)) is not None


def open_game(page, query, frame=30, base=None):
    """Navigates to the game with `query` (at `base`, the test's server by default) and waits for its
    frame `frame`; the start of its lines."""
    start = len(page.console)
    page.goto(f"{base or base_url}/?{query}")
    first = page.wait_console(lambda l: l.startswith('{"frame":1,'), 120, start)
    if first is None:
        return None
    begin = page.console.index(first, start)
    return begin if page.wait_console(frame_at_least(frame), 120, begin) is not None else None


def desktop(*args, data=None, seed="7"):
    """Runs the headless desktop game; its output folder."""
    out = tempfile.mkdtemp(prefix="desktop-", dir=work)
    subprocess.run([tamago, "--headless", "--seed", seed, "--out", out, "--data-dir", data or os.path.join(out, "data"),
                    *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return out


layouts = {}
pool = concurrent.futures.ThreadPoolExecutor(2)  # desktop runs beside the browser


def desktop_layout(scene, size, extra):
    out = desktop("--size", size, "--scene", scene, "--frames", "200", "--dump-at", "200", *extra)
    dump = json.load(open(os.path.join(out, "scene-200.json")))
    rects = {o["path"]: o["rect"] for o in dump["objects"] if "rect" in o}
    rects["safeArea"] = dump["safeArea"]  # the engine's, from the bottom-left
    return rects


def layout(scene, size=None, *extra):
    """Screen rectangles (pixels from the top-left) of a scene's objects as the headless desktop lays
    them out at `size`, after its opening has played; "safeArea" the engine's safe area."""
    return layout_soon(scene, size or screen["pixels"], *extra).result()


def layout_soon(scene, size=None, *extra):
    key = (scene, size or screen["pixels"], extra)
    if key not in layouts:
        layouts[key] = pool.submit(desktop_layout, scene, key[1], extra)
    return layouts[key]


def tap_pixels(page, x, y):
    """A touch on the game's pixel (x, y), from the top-left, through the canvas's place on the page."""
    css, left, top = page.css_per_pixel()
    page.tap(left + x * css, top + y * css)


def tap_object(page, scene, path):
    x, y, w, h = layout(scene)[path]
    tap_pixels(page, x + w / 2, y + h / 2)


def tap_until(page, scene, path, reaction, what, tries=8, wait=1.5):
    """Taps the object until the trace shows `reaction` (a person taps again when nothing happened,
    as when a window is still fading in); the frame that showed it, or None."""
    for _ in range(tries):
        start = len(page.console)
        tap_object(page, scene, path)
        seen = page.wait_frame(reaction, wait, start)
        if seen is not None:
            return seen
    print(f"  {what}: no reaction to {tries} taps on {path}; last frame: {json.dumps(page.frames()[-1:])[:300]}")
    return None


def shot(page, name):
    path = os.path.join(work, name + ".png")
    page.screenshot(path)
    return path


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


def audio(page):
    return page.eval("JSON.stringify({state: Module.SDL2 && Module.SDL2.audioContext ? "
                     "Module.SDL2.audioContext.state : 'none', blocks: window.tamagoTestAudio.blocks, "
                     "peak: window.tamagoTestAudio.peak})")


def first_download(folder, timeout=15):
    """The first file the browser finished downloading into `folder`, or None."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        done = [p for p in glob.glob(os.path.join(folder, "*")) if not p.endswith(".crdownload")]
        if done:
            return done[0]
        time.sleep(0.2)
    return None


def wait_js(page, expression, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = page.eval(expression)
        if value:
            return value
        time.sleep(0.1)
    return None


# ------------------------------------------------------------------------------------------------ the bot


def title_matches_desktop(page):
    """The title, once its opening has played, against the headless desktop at the same pixel size."""
    check(page.wait_console(frame_at_least(240), 120) is not None, "the title draws (trace frame 240)")
    seen = frames(page)[-1]["frame"]
    browser_shot = shot(page, "web-title")
    out = desktop("--size", PHONE_PIXELS, "--frames", str(seen), "--screenshot-at", str(seen), seed=BOT_SEED)
    desktop_shot = sorted(glob.glob(os.path.join(out, "*.png")))[-1]
    mean, far = png.compare(browser_shot, desktop_shot)
    check(mean < 6 and far < 0.03, f"the title matches the desktop's frame {seen} (mean difference {mean:.2f}, "
          f"{100 * far:.2f}% of pixels far apart)")


def sound_starts_with_the_first_touch(page):
    """Before any gesture the page's audio is held (nothing reaches the speakers though the title's music
    plays in the game); the first key the game does not use lets it out, and the title's tune is heard
    where the trace has it by then, seconds in, not from its start; the touch that starts the round
    follows, and the round's music is heard."""
    before = json.loads(audio(page))
    music = frames(page)[-1].get("music")
    check(before["state"] == "suspended" and before["peak"] == 0 and music not in (None, "none"),
          f"before a touch the audio context is suspended and silent while the game plays {music} ({before})")
    start = len(page.console)
    for kind in ("rawKeyDown", "keyUp"):
        page.call("Input.dispatchKeyEvent", type=kind, key="x", code="KeyX", windowsVirtualKeyCode=88)
    running = wait_js(page, "Module.SDL2.audioContext.state === 'running'", 10)
    # Two seconds of the title tune: three half seconds to identify, clear of the second before each.
    later = page.wait_console(frame_at_least(frames(page)[-1]["frame"] + 150), 30, start)
    title = frames(page, start)
    if check(bool(running) and later is not None and title[0].get("musicAt", 0) > 2,
             f"a key lets the held sound out while the title plays {title[0].get('music')} "
             f"{title[0].get('musicAt', 0):.1f} s in"):
        heard_as_traced(page, title, check, [music], label="the title: ", playing_before=True,
                        least_effects=0)
    start = len(page.console)
    tap_object(page, "game_title", "TitleCanvas/SafeArea/ButtonStart")
    check(page.wait_frame(lambda f: f.get("scene") == "game_main", 60, start) is not None,
          "a touch on the title's start button opens the round")
    heard = wait_js(page, "window.tamagoTestAudio.blocks >= 3 && Module.SDL2.audioContext.state === 'running'", 30)
    playing = page.wait_frame(lambda f: f.get("scene") == "game_main" and f.get("music") not in (None, "none"),
                              20, start)
    check(bool(heard) and playing is not None, "after the first touch the audio context runs while the round plays its "
          f"music ({playing and playing.get('music')}; {audio(page)})")
    path = page.eval("Module.tamagoAudioOut && Module.tamagoAudioOut.path")
    check(path == "worklet", f"the page's sound plays through its AudioWorklet output (it plays through {path})")
    return start


def round_sounds_as_traced(page, start):
    """The bot's round as the page's output has it: its tunes (the round's, and the super mood's it
    reaches from its third point on) and every effect, by their waveforms."""
    heard_as_traced(page, frames(page, start), check, ["bgm02", "bgm04"])


def bot_round(page, start):
    """The bot plays the round to 5 and declines the offer; the result comes through the trace."""
    result = page.wait_console(lambda l: '"sceneLoaded"' in l and "game_result" in l, 900, start)
    check(result is not None, "the round ends on the result screen")
    round_frames = [f for f in frames(page, start) if f.get("scene") == "game_main" and "score" in f]
    score = round_frames[-1]["score"] if round_frames else None
    check(score == 5, f"the trace's last round frame has score 5 (it has {score})")
    # The bot ends the game a second after the result shows; the saves are flushed by then.
    check(page.wait_console(lambda l: "tamago: the game ended" in l, 120, start) is not None, "the bot ends the game")
    check(wait_js(page, "document.getElementById('ended').classList.contains('shown')", 5),
          "the ended game's page offers to play again")
    last, steady = -1, time.time()
    begin = steady
    while time.time() - steady < 2 and time.time() - begin < 30:
        n = page.eval("Module.tamagoFlushes || 0")
        if n != last:
            last, steady = n, time.time()
        time.sleep(0.2)
    check(last > 0, f"the saves were flushed to the browser's storage ({last} flushes)")


# The bot part's round: seeded so that it reaches a super mood (the desktop's round of this seed plays
# bgm04 from frame 451 on), whose tune the page's output is checked for too.
BOT_SEED = "3"


# The round of tests/e2e/RoundFingerprint.cmake as the page's address gives it (a window's ad network
# waits a second before it loads, a headless run's loads at once: ads-delay=0 as headless).
FINGERPRINT_QUERY = "trace=1&scene=game_main&seed=5&bot=rounds=1&ads-delay=0"
FINGERPRINT_FRAMES = 1500


def open_fingerprint_window():
    """The pinned round in a window of its own, played beside the bot's round: on the server's other
    name (localhost), another origin, whose storage starts empty as the desktop run's data folder does.
    At pixel ratio 1, so that the desktop replays its report at the page's size quickly."""
    window = browser.new_page(window=True)
    window.phone(*LOOP_PHONE)
    window.goto(f"http://localhost:{port}/?{FINGERPRINT_QUERY}")
    return window


def replay_report(report):
    """The desktop's headless replay of a report: its exit, its trace lines, what it said."""
    trace = os.path.join(work, "report-replay.jsonl")
    replay = subprocess.run([tamago, "--headless", "--input", report, "--data-dir", os.path.join(work, "report-data"),
                             "--trace", trace], capture_output=True, text=True)
    return replay.returncode, open(trace).read().splitlines() if replay.returncode == 0 else [], replay.stderr


def report_by_f12(window):
    """F12 in the page's round hands over the report as one download; the desktop replays it meanwhile."""
    downloads = os.path.join(work, "report-download")
    os.makedirs(downloads)
    browser.command("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads, eventsEnabled=True)
    for kind in ("rawKeyDown", "keyUp"):
        window.call("Input.dispatchKeyEvent", type=kind, key="F12", code="F12", windowsVirtualKeyCode=123,
                    nativeVirtualKeyCode=123)
    report = first_download(downloads)
    browser.command("Browser.setDownloadBehavior", behavior="default")
    if check(report is not None and os.path.basename(report) == "tamago-report.txt",
             f"F12 in the page's round hands over the report as one download ({report})"):
        reports["f12"] = (report, pool.submit(replay_report, report))


reports = {}


def round_fingerprint_and_report(window):
    """The page's seeded bot round traces what the desktop's headless round traces (the hash pinned in
    tests/e2e/round-fingerprint.txt); the report F12 handed over carries the page's trace, and the
    desktop replays it headless to that trace."""
    pinned_file = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "round-fingerprint.txt")
    pinned = next(l.strip() for l in open(pinned_file) if l.strip() and not l.startswith("#"))
    ran = window.wait_console(frame_at_least(FINGERPRINT_FRAMES), 120) is not None
    lines = [l for l in window.console if l.startswith('{"frame"')]
    got = hashlib.sha256("".join(l + "\n" for l in lines[:FINGERPRINT_FRAMES]).encode()).hexdigest()
    check(ran and got == pinned, f"the page's seeded bot round ({FINGERPRINT_QUERY}) traces the desktop's pinned "
          f"round: its first {FINGERPRINT_FRAMES} frames hash to {got[:16]}… (pinned {pinned[:16]}…)")
    browser.close_page(window)
    if "f12" not in reports:
        return
    report, replayed = reports["f12"]
    code, replayed, said = replayed.result()
    check(code == 0 and len(replayed) > 100 and replayed == lines[:len(replayed)],
          f"tamago --headless --input tamago-report.txt replays the page's {len(replayed)} frames to its trace "
          f"(exit {code}{': ' + said.strip()[-200:] if code else ''})")
    kept = [l[3:].rstrip("\n") for l in open(report) if l.startswith("#t ")]
    check(len(kept) > 100 and kept == lines[:len(kept)], f"the report carries the page's trace ({len(kept)} frames)")


def reload_keeps_progress(page):
    """A reload reads the progress back from IndexedDB; the OpenSSL command line decrypts it, to what the
    desktop writes for the same progress."""
    check(reload(page), "the reloaded page runs")
    deadline = time.time() + 20
    while time.time() < deadline and not page.eval("Module.FS.analyzePath('/data/savedataa.sav').exists"):
        time.sleep(0.25)
    print("  the save file's mode: " + oct(page.eval("Module.FS.lookupPath('/data/savedataa.sav').node.mode")))
    if not check(page.eval("Module.FS.analyzePath('/data/savedataa.sav').exists"),
                 "the reloaded page has the save file (/data holds " + str(page.eval("Module.FS.readdir('/data')")) + ")"):
        return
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

    plain = openssl_decrypt(os.path.join(browser_data, "savedataa.sav"))
    desktop_data = os.path.join(work, "desktop-progress")
    subprocess.run([tamago, "--headless", "--scene", "game_main", "--seed", BOT_SEED, "--frames", "4000", "--bot",
                    "until=5,offer=decline", "--data-dir", desktop_data], check=True, capture_output=True)
    desktop_save = open(os.path.join(desktop_data, "savedataa.sav"), "rb").read()
    check(len(plain) == len(saved) and plain != saved, f"openssl decrypts the browser's save ({len(plain)} bytes)")
    check(saved == desktop_save, "the browser's save is byte for byte the desktop's after the same round "
          f"({sum(a != b for a, b in zip(saved, desktop_save))} bytes differ)")


def second_tab_is_told(url):
    """A second tab is told and does not write."""
    second = browser.new_page(url)
    check(second.wait_console(lambda l: "another tab" in l, 60) is not None, "a second tab is told another holds the progress")
    browser.close_page(second)


# ------------------------------------------------------------------------------------------------ by touch


def back_button(page, reaction, what, timeout=10):
    """The browser's back button; the trace frame that shows the game's reaction, or None."""
    start = len(page.console)
    page.eval("history.back()")
    seen = page.wait_frame(reaction, timeout, start)
    check(seen is not None, what)
    return seen


def title_windows_by_touch(page, lang):
    """Collection and options from the title by touch, each left with the browser's back button, which
    acts as the desktop's Escape. The options window is seen on the screen (its veil darkens everything
    behind it) and in its button's sound; closing it stores the volumes, a write to the storage."""
    opened = tap_until(page, "game_title", "TitleCanvas/SafeArea/ButtonCollection", scene_loaded("game_collection"),
                       "collection")
    check(opened is not None, f"[{lang}] a touch on the title's collection button opens the collection")
    page.wait_frame(lambda f: f["frame"] >= (opened or {"frame": 0})["frame"] + 90, 10, len(page.console))
    shot(page, f"{lang}-collection")
    back = back_button(page, scene_loaded("game_title"), f"[{lang}] the back button leaves the collection for the title")
    page.wait_frame(lambda f: f["frame"] >= (back or {"frame": 0})["frame"] + 90, 10, len(page.console))  # faded in
    before = shot(page, f"{lang}-title")

    clicked = tap_until(page, "game_title", "TitleCanvas/SafeArea/ButtonOptions",
                        lambda f: "se01" in (f.get("sounds") or []), "options")
    time.sleep(0.5)  # the window's opening animation
    mean_open, _ = png.compare(before, shot(page, f"{lang}-options"))
    check(clicked is not None and mean_open > 20,
          f"[{lang}] a touch on the options button opens the options (the screen changed by {mean_open:.1f})")
    flushes = page.eval("Module.tamagoFlushes || 0")
    start = len(page.console)
    page.eval("history.back()")
    stored = wait_js(page, f"(Module.tamagoFlushes || 0) > {flushes}", 10)
    time.sleep(0.5)  # the window's closing animation
    mean_closed, far = png.compare(before, shot(page, f"{lang}-options-closed"))
    check(bool(stored) and mean_closed < 4 and page.frames(start)[-1].get("scene") == "game_title",
          f"[{lang}] the back button closes the options, which stores the volumes, and stays on the title "
          f"(stored: {bool(stored)}; difference from before {mean_closed:.2f}, {100 * far:.1f}% of pixels far apart)")


def hidden_tab_pauses(page, lang):
    """A tab opened in front hides the page: its frames stop and its sound is held; back in front, the
    round shows its pause, as the desktop's does after going to the background."""
    before = json.loads(audio(page))
    other = browser.new_page()
    hidden = page.eval("document.visibilityState")
    time.sleep(0.3)
    count = len(page.console)
    at = json.loads(audio(page))
    time.sleep(1)
    after = json.loads(audio(page))
    stopped = len(page.console) - count
    check(hidden == "hidden" and stopped <= 1, f"[{lang}] a tab in front hides the page and its frames stop "
          f"({hidden}, {stopped} frames in a second)")
    check(after["state"] != "running" and after["blocks"] - at["blocks"] <= 1,
          f"[{lang}] the hidden page's sound is held (was {before['state']}, now {after['state']}, "
          f"{after['blocks'] - at['blocks']} blocks played in a second)")
    start = len(page.console)
    browser.close_page(other)
    paused = page.wait_frame(lambda f: f.get("phase") == "paused", 10, start)
    check(paused is not None and paused["timeScale"] == 0,
          f"[{lang}] back in front the round has paused itself ({json.dumps(page.frames(start)[-1:])[:200]})")
    heard = wait_js(page, "Module.SDL2.audioContext.state === 'running'", 5)
    check(bool(heard), f"[{lang}] back in front the sound runs again ({audio(page)})")


def round_by_touch(page, lang):
    """A round by touch, without guarding: the back button pauses it and a touch on the pause's resume
    goes on; a hidden tab pauses it too; the broken egg brings the continue offer, whose video is
    watched to the end and closed by touch; the egg comes back, breaks again, and the result shows."""
    start = len(page.console)
    tap_object(page, "game_title", "TitleCanvas/SafeArea/ButtonStart")
    ready = page.wait_frame(lambda f: f.get("phase") == "start" and "fade" not in f, 60, start)
    if not check(ready is not None, f"[{lang}] a touch on the start button opens the round"):
        return None
    playing = lambda f: f.get("phase") == "playing"
    if not check(tap_until(page, "game_main", "GameMain/FryPan/ButtonFrypanPush", playing, "start") is not None,
                 f"[{lang}] a touch on the start card starts the round"):
        return None
    shot(page, f"{lang}-round")

    paused = back_button(page, lambda f: f.get("phase") == "paused",
                         f"[{lang}] the back button pauses the round", 10)
    check(paused is None or paused["timeScale"] == 0, f"[{lang}] the paused round's time stands still")
    shot(page, f"{lang}-paused")
    check(tap_until(page, "game_main", "CanvasStop/Resume", playing, "resume") is not None,
          f"[{lang}] a touch on the pause's resume goes on with the round")

    hidden_tab_pauses(page, lang)
    tap_until(page, "game_main", "CanvasStop/Resume", playing, "resume")

    start = len(page.console)
    offer = page.wait_frame(lambda f: f.get("phase") == "offer", 120, start)
    if not check(offer is not None, f"[{lang}] the egg breaks and the continue offer comes"):
        return None
    shown = tap_until(page, "game_main", "RewardCanvas/Window/Accept", ads_said("rewarded:show"), "accept", 12)
    if not check(shown is not None, f"[{lang}] a touch on the offer's accept plays the video"):
        return None
    shot(page, f"{lang}-offer-video")
    start = len(page.console)
    check(page.wait_frame(ads_said("rewarded:reward"), 30, start) is not None,
          f"[{lang}] the video counts down to its reward")
    # The simulated video's close button: 40 x 40 density pixels, 16 in from the top-right corner of the
    # safe area (density: the screen against a 360 x 640 phone).
    w, h = map(int, screen["pixels"].split("x"))
    d = max(1, min(w / 360, h / 640))
    closed = None
    for _ in range(5):
        start = len(page.console)
        tap_pixels(page, w - 16 * d - 20 * d, 16 * d + 20 * d)
        closed = page.wait_frame(ads_said("rewarded:close"), 2, start)
        if closed:
            break
    check(closed is not None, f"[{lang}] a touch on the video's close button closes it")
    restored = page.wait_frame(lambda f: f.get("phase") == "playing" and f.get("cracks") == 0, 60, start)
    check(restored is not None, f"[{lang}] the egg is restored and the round goes on")
    shot(page, f"{lang}-restored")
    start = len(page.console)
    result = page.wait_frame(scene_loaded("game_result"), 120, start)
    if not check(result is not None, f"[{lang}] the egg breaks again and the result shows"):
        return None
    round_frames = [f for f in page.frames(start) if f.get("scene") == "game_main" and "score" in f]
    page.wait_frame(lambda f: f["frame"] >= result["frame"] + 120, 10, len(page.console))
    shot(page, f"{lang}-result")
    return round_frames[-1]["score"] if round_frames else None


# Web Share, as a phone's browser offers it: records what it was given (the picture as base64).
SHARE_STUB = """
window.tamagoShared = [];
navigator.canShare = (data) => true;
navigator.share = async (data) => {
  const file = data.files && data.files[0];
  let bytes = '';
  if (file) for (const c of new Uint8Array(await file.arrayBuffer())) bytes += String.fromCharCode(c);
  window.tamagoShared.push({ text: data.text, name: file && file.name, type: file && file.type, png: btoa(bytes) });
};
"""


share_texts = {}


def desktop_share_text(lang):
    return desktop_share_text_soon(lang).result()


def desktop_share_text_soon(lang):
    if lang not in share_texts:
        share_texts[lang] = pool.submit(desktop_share_text_now, lang)
    return share_texts[lang]


def desktop_share_text_now(lang):
    """The share text of the headless desktop's result screen in `lang` (score 0), from its trace."""
    x, y, w, h = layout("Scene/game_result", PHONE_PIXELS)["Canvas/ShareButton"]
    script = os.path.join(work, f"share-input-{lang}.txt")
    with open(script, "w") as f:
        f.write(f"at 200 tap {x + w / 2:.0f} {y + h / 2:.0f}\n")
    out = tempfile.mkdtemp(prefix="share-", dir=work)
    desktop("--size", PHONE_PIXELS, "--scene", "Scene/game_result", "--lang", lang, "--frames", "260", "--input",
            script, "--trace", os.path.join(out, "trace.jsonl"), data=os.path.join(out, "data"))
    for line in open(os.path.join(out, "trace.jsonl")):
        shared = json.loads(line).get("share")
        if shared:
            return shared[0]
    return None


def png_of_screen(data, screen, what):
    path = os.path.join(work, what + ".png")
    with open(path, "wb") as f:
        f.write(data)
    try:
        mean, far = png.compare(path, screen)
    except Exception as e:
        return check(False, f"{what} is a PNG of the screen ({e})")
    return check(mean < 12, f"{what} is a PNG of the result screen (mean difference {mean:.2f}, "
                 f"{100 * far:.1f}% of pixels far apart, the banner left out)")


def share_by_touch(page, lang, score, screen):
    """The result's share button: Web Share with the text and the picture where the browser takes
    files; without Web Share, the text on the clipboard and the picture as a download."""
    expected = desktop_share_text(lang)
    if expected is not None:
        expected = re.sub(r"^\d+", str(score), expected)
    page.eval(SHARE_STUB)
    start = len(page.console)
    tap_object(page, "Scene/game_result", "Canvas/ShareButton")
    shared = wait_js(page, "window.tamagoShared.length && window.tamagoShared[0]", 10)
    if check(shared is not None, f"[{lang}] a touch on share hands Web Share the text and a file"):
        check(shared["text"] == expected, f"[{lang}] the shared text is the desktop's for score {score} "
              f"({shared['text']!r}, the desktop's {expected!r})")
        check(shared["name"] == "tamago.png" and shared["type"] == "image/png",
              f"[{lang}] the shared file is tamago.png, image/png ({shared['name']}, {shared['type']})")
        png_of_screen(base64.b64decode(shared["png"]), screen, f"{lang}-shared")

    downloads = os.path.join(work, f"downloads-{lang}")
    os.makedirs(downloads)
    browser.command("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads, eventsEnabled=True)
    page.eval("delete navigator.share; delete navigator.canShare; navigator.clipboard.writeText('')")
    page.wait_frame(lambda f: True, 5, len(page.console))
    time.sleep(1)  # the first share's banner comes back before the button takes another press
    start = len(page.console)
    tap_object(page, "Scene/game_result", "Canvas/ShareButton")
    saved = first_download(downloads)
    page.call("Emulation.setFocusEmulationEnabled", enabled=True)  # the clipboard reads in a focused page
    text = wait_js(page, "navigator.clipboard.readText()", 5)
    page.call("Emulation.setFocusEmulationEnabled", enabled=False)
    check(text == expected, f"[{lang}] without Web Share the text is on the clipboard ({text!r})")
    if check(saved is not None and os.path.basename(saved) == "tamago.png",
             f"[{lang}] without Web Share the picture is offered as a download ({saved})"):
        png_of_screen(open(saved, "rb").read(), screen, f"{lang}-downloaded")
    browser.command("Browser.setDownloadBehavior", behavior="default")


def whole_loop_by_touch(page, lang):
    """Title, collection, options, round, pause, hidden tab, continue, result and share, by touch."""
    desktop_share_text_soon(lang)
    use_shape(page, LOOP_PHONE)
    try:
        if open_game(page, f"trace=1&seed=7&lang={lang}", 240) is None:
            return check(False, f"[{lang}] the game starts")
        title_windows_by_touch(page, lang)
        score = round_by_touch(page, lang)
        if score is None:
            return
        share_by_touch(page, lang, score, os.path.join(work, f"{lang}-result.png"))
        start = len(page.console)
        tap_object(page, "Scene/game_result", "Canvas/TitleButton")
        check(page.wait_frame(scene_loaded("game_title"), 30, start) is not None,
              f"[{lang}] a touch on the result's title button goes back to the title")
    finally:
        use_shape(page, PHONE)


# ------------------------------------------------------------------------------------------------ the page


SAFE_INSETS = {"top": 44, "bottom": 34, "left": 0, "right": 0}  # CSS pixels, as a notched phone has them


def safe_area_pixels():
    w, h = map(int, PHONE_PIXELS.split("x"))
    return SAFE_INSETS["top"] * PHONE[2], SAFE_INSETS["bottom"] * PHONE[2], w, h


def safe_area_option():
    top, bottom, w, h = safe_area_pixels()
    return "--safe-area", f"0,{top:.0f},{w},{h - top - bottom:.0f}"


def safe_area_moves_layout(page):
    """The page's safe-area insets (as a notched phone gives them) reach the game: the title's safe
    area is where the desktop's --safe-area puts it, with its buttons inside."""
    insets = SAFE_INSETS
    try:
        page.call("Emulation.setSafeAreaInsetsOverride", insets=insets)
        how = "Emulation.setSafeAreaInsetsOverride"
    except RuntimeError:
        page.add_init_script("document.addEventListener('DOMContentLoaded', () => { const s = "
                             "document.createElement('style'); s.textContent = '#safe-area { padding: "
                             f"{insets['top']}px {insets['right']}px {insets['bottom']}px {insets['left']}px "
                             "!important; }'; document.head.appendChild(s); });")
        how = "a style on the page's probe"
    top, bottom, w, h = safe_area_pixels()
    begin = open_game(page, "trace=1&seed=7&scene=game_title&dump-at=200&out=/dumps", 210)
    if not check(begin is not None, "the page with safe-area insets starts"):
        return
    dump = json.loads(page.eval("new TextDecoder().decode(Module.FS.readFile('/dumps/scene-200.json'))"))
    rects = {o["path"]: o["rect"] for o in dump["objects"] if "rect" in o}
    want = layout("game_title", PHONE_PIXELS, *safe_area_option())
    seen = rects.get("TitleCanvas/SafeArea")
    expected = want["TitleCanvas/SafeArea"]
    check(all(abs(a - b) < 1.5 for a, b in zip(dump["safeArea"], want["safeArea"])),
          f"insets of {insets['top']} and {insets['bottom']} CSS px ({how}) give the game the safe area the "
          f"desktop's --safe-area gives ({dump['safeArea']} against {want['safeArea']})")
    check(seen is not None and all(abs(a - b) < 1.5 for a, b in zip(seen, expected)),
          f"the title's safe area is laid out as the desktop's --safe-area lays it ({seen} against {expected})")
    inside = [p for p in ("ButtonStart", "ButtonCollection", "ButtonOptions", "ButtonQuit", "ButtonPrivacy")
              if (r := rects.get("TitleCanvas/SafeArea/" + p)) and r[1] >= top - 0.5 and r[1] + r[3] <= h - bottom + 0.5]
    check(len(inside) == 5, f"the title's buttons lie inside the safe area ({', '.join(inside)})")
    shot(page, "safe-area-title")
    if how.startswith("Emulation"):
        page.call("Emulation.setSafeAreaInsetsOverride", insets={})


def landscape_shows_portrait(page):
    """A landscape phone (844 x 390) shows the fitted portrait, as the desktop draws it at that size."""
    page.phone(PHONE[1], PHONE[0], PHONE[2])
    begin = open_game(page, "trace=1&seed=7", 240)
    if not check(begin is not None, "the landscape page starts"):
        return
    seen = page.frames(begin)[-1]["frame"]
    size = page.eval("[Module.canvas.width, Module.canvas.height]")
    browser_shot = shot(page, "landscape-title")
    out = desktop("--size", f"{size[0]}x{size[1]}", "--frames", str(seen), "--screenshot-at", str(seen))
    mean, far = png.compare(browser_shot, sorted(glob.glob(os.path.join(out, "*.png")))[-1])
    check(size == [PHONE[1] * PHONE[2], PHONE[0] * PHONE[2]] and mean < 6 and far < 0.03,
          f"landscape shows the fitted portrait as the desktop does at {size[0]}x{size[1]} (frame {seen}, mean "
          f"difference {mean:.2f}, {100 * far:.2f}% of pixels far apart)")
    page.phone(*PHONE)


def offline_from_service_worker(page):
    """The service worker has the site; with the server gone the page starts again."""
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


def page_around_the_game(page):
    """The page's own parts: tests/web/page_e2e.py."""
    import page_e2e, types

    def serve_logged(log):
        port = free_port()
        return serve(port, log), f"http://127.0.0.1:{port}"

    page_e2e.run(types.SimpleNamespace(check=check, serve=serve_logged, base=base_url, site=site, work=work, shot=shot,
                                       wait_js=wait_js, open_game=open_game, tap_object=tap_object, tap_until=tap_until,
                                       scene_loaded=scene_loaded, browser=browser,
                                       page=page))


def run(step, *args):
    if only and not any(step.__name__ in group for name, group in GROUPS.items() if name in only):
        return
    began = time.time()
    try:
        step(*args)
    except Exception as e:  # one behaviour's fault does not hide the others'
        check(False, f"{step.__name__} stopped: {type(e).__name__}: {e}")
    print(f"  ({step.__name__}{'(' + args[-1] + ')' if args and isinstance(args[-1], str) else ''}: "
          f"{time.time() - began:.0f} s)", flush=True)


# Parts that can be run alone: tests/web/e2e.py <build> <site> touch landscape ...
GROUPS = {"bot": ["title_matches_desktop", "report_by_f12", "bot_round", "round_sounds_as_traced",
                 "round_fingerprint_and_report",
                 "reload_keeps_progress", "second_tab_is_told"],
          "touch": ["whole_loop_by_touch"], "safe-area": ["safe_area_moves_layout"],
          "landscape": ["landscape_shows_portrait"], "offline": ["offline_from_service_worker"],
          "page": ["page_around_the_game"],
          "storage": [step.__name__ for step in storage_e2e.STEPS],
          "transfer": [step.__name__ for step in transfer_e2e.STEPS]}
only = set(sys.argv[3:])
port = free_port()
server = serve(port)
base_url = f"http://127.0.0.1:{port}"
url = f"{base_url}/?trace=1&seed={BOT_SEED}&bot=until=5,offer=decline"
browser = cdp.Browser(autoplay="document-user-activation-required")  # a phone's rule for sound
try:
    page = browser.page()
    page.phone(*PHONE)
    page.add_init_script(AUDIO_PROBE)
    browser.command("Browser.grantPermissions", origin=base_url,
                    permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
    page.goto(url)
    # What the desktop shows at the phone's size, made while the browser starts and plays.
    for scene in ("game_title", "game_main", "Scene/game_result"):
        layout_soon(scene, "x".join(str(v * LOOP_PHONE[2]) for v in LOOP_PHONE[:2]))
    layout_soon("game_title", PHONE_PIXELS, *safe_area_option())
    fingerprint = open_fingerprint_window() if not only or "bot" in only else None
    run(title_matches_desktop, page)
    if fingerprint:
        run(report_by_f12, fingerprint)
    round_start = len(page.console)
    if not only or "bot" in only:
        try:
            round_start = sound_starts_with_the_first_touch(page)
        except Exception as e:
            check(False, f"sound_starts_with_the_first_touch stopped: {e}")
    run(bot_round, page, round_start)
    run(round_sounds_as_traced, page, round_start)
    if fingerprint:
        run(round_fingerprint_and_report, fingerprint)
    run(reload_keeps_progress, page)
    run(second_tab_is_told, url)
    for lang in ("ja", "zh-Hant"):
        run(whole_loop_by_touch, page, lang)
    run(safe_area_moves_layout, page)
    run(landscape_shows_portrait, page)
    run(page_around_the_game, page)
    for step in storage_e2e.STEPS:
        run(step, page, sys.modules[__name__])
    for step in transfer_e2e.STEPS:
        run(step, page, sys.modules[__name__])
    run(offline_from_service_worker, page)
finally:
    if failures:
        with open(os.path.join(work, "console.txt"), "w") as f:
            f.write("\n".join(page.console))
    browser.close()
    if server.poll() is None:
        server.terminate()

if failures:
    print(f"web e2e: {len(failures)} check(s) failed; pictures and saves are in {work}")
    sys.exit(1)
shutil.rmtree(work, ignore_errors=True)
print("web e2e: all checks passed")
