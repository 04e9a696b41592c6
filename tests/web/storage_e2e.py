"""The page's storage attacked, a part of tests/web/e2e.py (`e2e.py <build> <site> storage`): two tabs
(the second changes a setting while the first saves a new best; the best survives; the second takes
the game over by its notice's button and when the first closes), a tiny quota (told, and stored once
lifted), stored entries the page cannot use (kept aside, told, never written over), and IndexedDB
failing or hanging under the page (injected before the page's scripts): the game does not start on a
failed load, and a failed or stalled store is told and tried again until it lands. And the address:
?data-dir= is refused, ?scene=game_main starts a round that is not paused.

Runs on http://localhost:PORT, an origin of its own, so the other parts' progress is not touched.
Each step takes the e2e module (`t`) for its helpers."""
import base64, json, os, subprocess, tempfile, time

import cdp

# IndexedDB as the page's storage keeps it (emscripten's IDBFS format), for the test to read and write.
IDB = r"""
window.tamagoIdb = window.tamagoIdb || (() => {
  const open = () => new Promise((ok, no) => {
    const r = indexedDB.open('/data', 21);
    r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
    r.onsuccess = () => ok(r.result);
    r.onerror = () => no(r.error);
  });
  const tx = async (mode, body) => {
    const d = await open();
    return new Promise((ok, no) => {
      const t = d.transaction(['FILE_DATA'], mode);
      const out = body(t.objectStore('FILE_DATA'));
      t.oncomplete = () => { d.close(); ok(out.value); };
      t.onerror = () => { d.close(); no(t.error); };
    });
  };
  const b64 = (bytes) => { let s = ''; for (const c of bytes) s += String.fromCharCode(c); return btoa(s); };
  const describe = (v) => v === undefined ? null : {
    mode: v.mode, timestamp: v.timestamp instanceof Date ? v.timestamp.getTime() : String(v.timestamp),
    contents: v.contents instanceof Uint8Array ? b64(v.contents) : null, raw: v.contents instanceof Uint8Array ? null : String(v.contents) };
  return {
    get: (key) => tx('readonly', (s) => { const out = {}; const r = s.get(key); r.onsuccess = () => out.value = describe(r.result); return out; }),
    keys: () => tx('readonly', (s) => { const out = {}; const r = s.getAllKeys(); r.onsuccess = () => out.value = r.result; return out; }),
    clear: () => tx('readwrite', (s) => { s.clear(); return {}; }),
    // e: {mode, timestamp (ms, or absent), contents (base64), raw (anything else as contents)}
    put: (key, e) => tx('readwrite', (s) => {
      const v = {};
      if ('mode' in e) v.mode = e.mode;
      if (e.timestamp !== undefined && e.timestamp !== null) v.timestamp = new Date(e.timestamp);
      if (e.contents !== undefined && e.contents !== null) v.contents = Uint8Array.from(atob(e.contents), (c) => c.charCodeAt(0));
      else if ('raw' in e) v.contents = e.raw;
      s.put(v, key);
      return {};
    }),
  };
})();
"""

# IndexedDB failing under the page, by sessionStorage's 'tamagoFail' (read at each call): 'open-fails',
# 'read-fails' and 'open-hangs' at the load; 'store-aborts' and 'store-hangs' for the writes.
FAIL = r"""
(() => {
  const mode = () => sessionStorage.getItem('tamagoFail') || '';
  const open = IDBFactory.prototype.open;
  const later = (f) => setTimeout(f, 0);
  const failing = (target, error) => { later(() => { if (target.onerror) target.onerror({ preventDefault() {}, target }); }); };
  IDBFactory.prototype.open = function () {
    if (mode() === 'open-hangs') return {};  // no answer, ever
    if (mode() === 'open-fails') {
      const req = { error: new DOMException('injected open failure', 'UnknownError') };
      failing(req);
      return req;
    }
    return open.apply(this, arguments);
  };
  const cursor = IDBObjectStore.prototype.openCursor;
  IDBObjectStore.prototype.openCursor = function () {
    const req = cursor.apply(this, arguments);
    if (mode() === 'read-fails') this.transaction.abort();
    return req;
  };
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (names, how) {
    if (how === 'readwrite' && mode() === 'store-hangs')
      return { objectStore() { return { put() {} }; } };  // takes the entries, never answers
    const tx = transaction.apply(this, arguments);
    if (how === 'readwrite' && mode() === 'store-aborts') later(() => tx.abort());
    return tx;
  };
})();
"""


def idb(page, call):
    page.eval(IDB)
    return page.eval(call)


def origin(t):
    return f"http://localhost:{t.port}"


def at_origin(t, page):
    """The page on a file of the storage's origin that runs no game, for reading and writing storage."""
    page.goto(origin(t) + "/manifest.webmanifest")
    t.wait_js(page, "location.host.startsWith('localhost') && document.readyState === 'complete'", 20)


def save_bytes(t, best, dishes):
    data = tempfile.mkdtemp(prefix="save-", dir=t.work)
    subprocess.run([t.tamago, "save", "set", "--best", str(best), "--unlock", ",".join(map(str, dishes)),
                    "--data-dir", data], check=True, capture_output=True)
    return open(os.path.join(data, "savedataa.sav"), "rb").read()


def progress_of(t, save_b64):
    """(best score, unlocked dishes) of save bytes (base64), as `tamago save show` reads them."""
    data = tempfile.mkdtemp(prefix="show-", dir=t.work)
    with open(os.path.join(data, "savedataa.sav"), "wb") as f:
        f.write(base64.b64decode(save_b64))
    shown = subprocess.run([t.tamago, "save", "show", "--data-dir", data], capture_output=True, text=True).stdout
    best = next((int(l.split(":")[1]) for l in shown.splitlines() if l.startswith("best score:")), None)
    dishes = next((l.split(":", 1)[1].strip() for l in shown.splitlines() if l.startswith("unlocked dishes:")), None)
    return best, dishes


def stored_progress(t, page):
    entry = idb(page, "tamagoIdb.get('/data/savedataa.sav')")
    return progress_of(t, entry["contents"]) if entry and entry["contents"] else (None, None)


def memory_progress(t, page):
    """What the page's program holds in /data (its copy in memory)."""
    b64 = page.eval("(() => { try { const b = Module.FS.readFile('/data/savedataa.sav'); let s = ''; "
                    "for (const c of b) s += String.fromCharCode(c); return btoa(s); } catch (e) { return null; } })()")
    return progress_of(t, b64) if b64 else (None, None)


def store_save(t, page, best, dishes, **change):
    """Storage holds only a save of `best` and `dishes`, its entry changed by `change`."""
    entry = {"mode": 0o100600, "timestamp": int(time.time() * 1000),
             "contents": base64.b64encode(save_bytes(t, best, dishes)).decode()}
    entry.update(change)
    idb(page, "tamagoIdb.clear()")
    idb(page, f"tamagoIdb.put('/data', {{mode: {0o40777}, timestamp: Date.now()}})")
    idb(page, f"tamagoIdb.put('/data/savedataa.sav', {json.dumps({k: v for k, v in entry.items() if v is not None})})")
    return entry


def window_page(t, url):
    """A page in a window of its own, so that it and the first page are both in front (a tab in front
    of another would hide it and stop its frames)."""
    target = t.browser.command("Target.createTarget", url="about:blank", newWindow=True)["targetId"]
    deadline = time.time() + 10
    while time.time() < deadline:
        for p in json.load(t.urllib.request.urlopen(f"http://127.0.0.1:{t.browser.port}/json/list")):
            if p["id"] == target:
                page = cdp.Page(p["webSocketDebuggerUrl"], target=target)
                page.phone(*t.PHONE)
                page.goto(url)
                return page
        time.sleep(0.1)
    raise RuntimeError("chromium did not open the window")


def notice(page):
    """The page's storage notice: its kind, text, buttons and place in CSS pixels; None when none."""
    return page.eval("(() => { const n = document.getElementById('storage-notice'); if (!n) return null; "
                     "const r = n.getBoundingClientRect(); return { kind: n.dataset.kind, text: n.textContent, "
                     "actions: [...n.querySelectorAll('[data-action]')].map(b => b.dataset.action), "
                     "rect: [r.left, r.top, r.width, r.height] }; })()")


def wait_notice(t, page, kind, timeout=20):
    return t.wait_js(page, f"(() => {{ const n = document.getElementById('storage-notice'); "
                           f"return n && n.dataset.kind === {json.dumps(kind)}; }})()", timeout) and notice(page)


def click_action(page, action):
    page.eval(f"document.querySelector('#storage-notice [data-action={action}]').click()")


def options_write(t, page, what):
    """Opens the title's options by touch and closes them with the back button: the program writes the
    settings file. Answers whether the program wrote it (the page was told)."""
    writes = page.eval("Module.tamagoStorage.writes")
    opened = t.tap_until(page, "game_title", "TitleCanvas/SafeArea/ButtonOptions",
                         lambda f: "se01" in (f.get("sounds") or []), what)
    time.sleep(0.5)
    page.eval("history.back()")
    return opened is not None and bool(t.wait_js(page, f"Module.tamagoStorage.writes > {writes}", 10))


def open_title(t, page, query="trace=1&seed=7", frame=60):
    return t.open_game(page, query, frame, base=origin(t))


def in_round(frame):
    return frame.get("scene") == "game_main"


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


# ------------------------------------------------------------------------------------------------ tabs


def storage_two_tabs(page, t):
    """Tab A holds the game; tab B opens on the title and is told at the top, clear of the start button,
    until dismissed. A's round makes a new best while B changes a setting: B's write stays in B, the best
    survives. B's notice moves the game to B: A stores, lets go and says so; B reads storage again before
    it writes. B closes: A takes the game back."""
    check = t.check
    at_origin(t, page)
    store_save(t, page, 3, [1])
    if not check(open_title(t, page, "trace=1&seed=7&bot=until=6,offer=decline,then=stay") is not None,
                 "[two tabs] tab A starts"):
        return
    second = window_page(t, f"{origin(t)}/?trace=1&seed=7")
    try:
        told = wait_notice(t, second, "other-tab")
        check(bool(told) and "ほかのタブ" in told["text"] and set(told["actions"]) == {"switch", "close"},
              f"[two tabs] tab B says another tab holds the game and offers to switch to this one ({told})")
        check(second.wait_console(t.frame_at_least(90), 60) is not None, "[two tabs] tab B's game runs")
        css, left, top = second.css_per_pixel()
        x, y, w, h = t.layout("game_title")["TitleCanvas/SafeArea/ButtonStart"]
        button = [left + x * css, top + y * css, w * css, h * css]
        check(bool(told) and not overlaps(told["rect"], button),
              f"[two tabs] B's notice {told and told['rect']} keeps clear of the start button {button}")
        t.shot(second, "storage-second-tab")
        check(memory_progress(t, second)[0] == 3, "[two tabs] tab B read the stored best 3")

        start = len(page.console)
        t.tap_until(page, "game_title", "TitleCanvas/SafeArea/ButtonStart", in_round, "A's start", 20)
        result = page.wait_frame(t.scene_loaded("game_result"), 600, start)
        check(result is not None, "[two tabs] A's bot round reaches the result")
        t.wait_js(page, "Module.tamagoStorage.pending.size === 0 && !Module.tamagoStorage.storing", 20)
        check(stored_progress(t, page)[0] == 6, f"[two tabs] A stored its new best 6 ({stored_progress(t, page)})")

        check(options_write(t, second, "B's options"), "[two tabs] B changes a setting (the options write it)")
        time.sleep(1.5)
        best, dishes = stored_progress(t, page)
        prefs = idb(page, "tamagoIdb.get('/data/prefs.json')")
        kept_in_b = "BgmVolume" in second.eval("new TextDecoder().decode(Module.FS.readFile('/data/prefs.json'))")
        check(best == 6 and kept_in_b and (prefs is None or b"BgmVolume" not in base64.b64decode(prefs["contents"])),
              f"[two tabs] after B's write the stored best is still 6 ({best}, dishes {dishes}) and B's setting "
              f"stays in B's memory ({kept_in_b})")
        still = notice(second)
        check(bool(still) and still["kind"] == "other-tab",
              "[two tabs] B's notice stays until dismissed (still there after A's round)")

        # B's notice: play here. A stores, lets go and says so; B reads storage again and writes.
        a_start, b_start = len(page.console), len(second.console)
        click_action(second, "switch")
        moved = page.wait_console(lambda l: "moved to another tab" in l, 20, a_start)
        took = second.wait_console(lambda l: "this tab now holds the progress" in l, 20, b_start)
        check(moved is not None and took is not None, "[two tabs] B's switch: A lets go, B takes the game")
        check(bool(wait_notice(t, page, "moved-away", 5)), "[two tabs] A says the game moved to another tab")
        click_action(page, "close")
        check(notice(page) is None, "[two tabs] A's notice goes when dismissed")
        check(memory_progress(t, second)[0] == 6, f"[two tabs] B read the best 6 again ({memory_progress(t, second)})")
        check(options_write(t, second, "B's options after the switch"), "[two tabs] B writes a setting")
        stored = t.wait_js(page, "tamagoIdb.get('/data/prefs.json').then(p => p && atob(p.contents).includes('BgmVolume'))", 10)
        check(bool(stored) and stored_progress(t, page)[0] == 6,
              f"[two tabs] B's setting is stored and the best stays 6 ({stored_progress(t, page)})")
    finally:
        a_start = len(page.console)
        t.browser.close_page(second)
    check(page.wait_console(lambda l: "this tab now holds the progress" in l, 30, a_start) is not None and
          page.eval("Module.tamagoStorage.holder"), "[two tabs] B closed: A takes the game back")


# ------------------------------------------------------------------------------------------------ quota


def storage_tiny_quota(page, t):
    """With the origin's quota at its usage the save cannot be stored: told on the page and retried;
    once the quota is lifted it is stored without a reload."""
    check = t.check
    at_origin(t, page)
    store_save(t, page, 4, [1])
    if not check(open_title(t, page, "trace=1&seed=7&bot=until=9,offer=decline,then=stay") is not None,
                 "[quota] the game starts"):
        return
    t.wait_js(page, "Module.tamagoStorage.pending.size === 0 && !Module.tamagoStorage.storing", 20)
    # The page keeps its files for offline play once the later ones have arrived (then registers its
    # worker): the quota is set after that, so only the game's own writes meet it.
    t.wait_js(page, "navigator.serviceWorker.ready.then(() => true)", 90)
    # The origin's reported usage runs ahead of what the browser counts once its databases are compacted
    # (after the earlier checks' writes), so a quota just over it can let a retry through: the quota is
    # set well under it, and no write of the origin fits until it is lifted.
    usage = page.call("Storage.getUsageAndQuota", origin=origin(t))["usage"]
    page.call("Storage.overrideQuotaForOrigin", origin=origin(t), quotaSize=usage // 2)
    try:
        start = len(page.console)
        t.tap_until(page, "game_title", "TitleCanvas/SafeArea/ButtonStart", in_round, "start", 20)
        check(page.wait_frame(t.scene_loaded("game_result"), 600, start) is not None, "[quota] the round reaches the result")
        told = wait_notice(t, page, "store-failed", 30)
        check(bool(told) and "保存できませんでした" in told["text"],
              f"[quota] the failed store is told on the page ({told and told['text']})")
        retried = page.wait_console(lambda l: "cannot store the progress" in l and "trying again" in l, 30, start)
        check(retried is not None and stored_progress(t, page)[0] == 4,
              f"[quota] storage keeps 4 and the store is retried ({retried})")
        t.shot(page, "storage-quota")
    finally:
        page.call("Storage.overrideQuotaForOrigin", origin=origin(t))
    again = page.wait_console(lambda l: "stored again" in l, 40, start)
    check(again is not None and stored_progress(t, page)[0] == 9,
          f"[quota] once the quota is lifted the best 9 is stored ({stored_progress(t, page)})")


# ------------------------------------------------------------------------------------------------ damage


def storage_damaged_entries(page, t):
    """A stored save the page cannot use as it is: the entry is kept aside under a new name (an earlier
    kept copy is never written over), the player is told, and the game goes on from what the bytes hold."""
    check = t.check
    garbage = base64.b64encode(os.urandom(8192)).decode()
    earlier = {"mode": 0o100600, "timestamp": 1000, "contents": base64.b64encode(b"an earlier copy").decode()}
    # (case, change to the entry, the best the game goes on from, how it is told)
    cases = [("mode 0", {"mode": 0}, 60, "page"),
             ("no time stamp", {"timestamp": None}, 60, "page"),
             ("contents that are not bytes", {"contents": None, "raw": "garbage"}, 0, "page"),
             ("garbage bytes", {"contents": garbage}, 0, "game"),
             ("mode 0 and garbage bytes", {"mode": 0, "contents": garbage}, 0, "page")]
    for name, change, best, told in cases:
        at_origin(t, page)
        entry = store_save(t, page, 60, [1, 10], **change)
        idb(page, f"tamagoIdb.put('/data/savedataa.sav.damaged', {json.dumps(earlier)})")
        start = len(page.console)
        if not check(open_title(t, page) is not None, f"[damaged: {name}] the game starts"):
            continue
        if told == "page":
            seen = wait_notice(t, page, "kept-aside", 10)
            ok = bool(seen) and "壊れていました" in seen["text"]
        else:
            seen = page.wait_console(lambda l: "savedataa.sav is damaged" in l, 10, start)
            ok = seen is not None
        check(ok, f"[damaged: {name}] the player is told ({seen})")
        t.shot(page, "storage-damaged-" + name.replace(" ", "-"))
        t.wait_js(page, "Module.tamagoStorage.pending.size === 0 && !Module.tamagoStorage.storing", 20)
        aside = idb(page, "tamagoIdb.get('/data/savedataa.sav.damaged.2')")
        first = idb(page, "tamagoIdb.get('/data/savedataa.sav.damaged')")
        same = aside is not None and aside["mode"] == entry["mode"] and (
            aside["contents"] == entry.get("contents") if entry.get("contents") else aside["raw"] == entry.get("raw"))
        check(same, f"[damaged: {name}] the entry is kept aside as savedataa.sav.damaged.2 ({aside and str(aside)[:80]})")
        check(first == {"mode": earlier["mode"], "timestamp": earlier["timestamp"], "contents": earlier["contents"],
                        "raw": None}, f"[damaged: {name}] the earlier kept copy is not written over")
        check(memory_progress(t, page)[0] == best,
              f"[damaged: {name}] the game goes on from best {best} ({memory_progress(t, page)})")

    # A settings file that is not one the game writes: the copy the game keeps of it is stored too.
    at_origin(t, page)
    store_save(t, page, 60, [1])
    settings = {"mode": 0o100644, "timestamp": 1000, "contents": base64.b64encode(b"not json").decode()}
    idb(page, f"tamagoIdb.put('/data/prefs.json', {json.dumps(settings)})")
    if check(open_title(t, page) is not None, "[damaged settings] the game starts"):
        page.eval(IDB)
        kept = t.wait_js(page, "tamagoIdb.get('/data/prefs.json.damaged')", 20)
        check(bool(kept) and kept["contents"] == settings["contents"],
              f"[damaged settings] the game's copy prefs.json.damaged is stored ({kept})")


# ------------------------------------------------------------------------------------------------ failing storage


def storage_failing_underneath(page, t):
    """IndexedDB failing or hanging under the page. A load that fails: the game does not start, the
    player is told in their language and storage is left as it was. A store that fails or never
    answers: told, tried again, and stored once storage works again."""
    check = t.check
    script = page.call("Page.addScriptToEvaluateOnNewDocument", source=FAIL)["identifier"]
    try:
        for mode, lang, words in (("open-fails", "ja", "読み込めませんでした"), ("read-fails", "zh-Hant", "無法讀取"),
                                  ("open-hangs", "ja", "読み込めませんでした")):
            at_origin(t, page)
            page.eval("sessionStorage.removeItem('tamagoFail')")
            store_save(t, page, 60, [1, 10])
            page.eval(f"sessionStorage.setItem('tamagoFail', '{mode}')")
            start = len(page.console)
            page.goto(f"{origin(t)}/?trace=1&seed=7&lang={lang}")
            told = wait_notice(t, page, "load-failed", 20)
            check(bool(told) and words in told["text"], f"[load: {mode}] told in {lang} ({told and told['text']})")
            check(not page.frames(start) and not page.eval("Module.tamagoStorage.loaded"),
                  f"[load: {mode}] the game does not start ({len(page.frames(start))} frames)")
            t.shot(page, f"storage-load-{mode}")
            page.eval("sessionStorage.removeItem('tamagoFail')")
            at_origin(t, page)
            check(stored_progress(t, page) == (60, "1, 10") or stored_progress(t, page)[0] == 60,
                  f"[load: {mode}] storage still holds best 60 ({stored_progress(t, page)})")

        for mode in ("store-aborts", "store-hangs"):
            at_origin(t, page)
            page.eval("sessionStorage.removeItem('tamagoFail')")
            store_save(t, page, 60, [1, 10])
            if not check(open_title(t, page) is not None, f"[store: {mode}] the game starts"):
                continue
            page.eval(f"sessionStorage.setItem('tamagoFail', '{mode}')")
            start = len(page.console)
            check(options_write(t, page, "options"), f"[store: {mode}] the options write the settings")
            told = wait_notice(t, page, "store-failed", 20)
            retried = page.wait_console(lambda l: "cannot store the progress" in l and "trying again" in l, 20, start)
            check(bool(told) and retried is not None, f"[store: {mode}] told on the page and retried ({retried})")
            prefs = idb(page, "tamagoIdb.get('/data/prefs.json')")
            check(prefs is None, f"[store: {mode}] nothing was stored meanwhile")
            page.eval("sessionStorage.removeItem('tamagoFail')")
            again = page.wait_console(lambda l: "stored again" in l, 40, start)
            prefs = idb(page, "tamagoIdb.get('/data/prefs.json')")
            check(again is not None and prefs is not None and b"BgmVolume" in base64.b64decode(prefs["contents"]),
                  f"[store: {mode}] once storage works again the settings are stored")
    finally:
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        page.eval("sessionStorage.removeItem('tamagoFail')")


# ------------------------------------------------------------------------------------------------ the address


def storage_page_address(page, t):
    """?data-dir= is refused with a link to start without it; persistent storage is asked for; a page
    opened on ?scene=game_main starts a round that is not paused."""
    check = t.check
    at_origin(t, page)
    start = len(page.console)
    page.goto(f"{origin(t)}/?trace=1&data-dir=/elsewhere&seed=7")
    told = wait_notice(t, page, "data-dir", 20)
    link = page.eval("(() => { const a = document.querySelector('#storage-notice a'); return a && a.href; })()")
    time.sleep(1)
    check(bool(told) and not page.frames(start) and link and "data-dir" not in link and "seed=7" in link,
          f"[address] ?data-dir= is refused: told, no game, a link without it ({link})")
    begin = open_title(t, page, "trace=1&seed=7&scene=game_main", 30)
    check(begin is not None and page.wait_console(lambda l: "persistent storage" in l, 10, start) is not None,
          "[address] persistent storage is asked for")
    if begin is None:
        return
    t.tap_object(page, "game_main", "GameMain/FryPan/ButtonFrypanPush")
    playing = page.wait_frame(lambda f: f.get("phase") == "playing", 20, begin)
    check(playing is not None and playing.get("timeScale") != 0,
          f"[address] ?scene=game_main starts a round that is not paused ({json.dumps(page.frames(begin)[-1:])[:200]})")


STEPS = [storage_page_address, storage_damaged_entries, storage_failing_underneath, storage_two_tabs,
         storage_tiny_quota]
