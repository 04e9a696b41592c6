"""The save carried between the page and the desktop, a part of tests/web/e2e.py (`e2e.py <build> <site>
transfer`): the options window's export is a download of the save's 8192 bytes, which the desktop's
`tamago save import` takes as the same progress; its import takes a save the desktop made through the
page's file chooser (the game's trace then holds the new best score, storage keeps the save it replaced
as the previous generation), and refuses files that are not saves, changing nothing.

Runs on the storage part's origin (http://localhost:PORT), starting from a stored save of its own.
Each step takes the e2e module (`t`) for its helpers."""
import base64, json, os, subprocess, tempfile, time

from storage_e2e import at_origin, idb, memory_progress, open_title, progress_of, save_bytes, store_save, \
    stored_progress

OPTIONS = "TitleCanvas/SafeArea/ButtonOptions"
EXPORT, IMPORT = "OptionCanvas/Root/ButtonExport", "OptionCanvas/Root/ButtonImport"


def options_layout(t):
    """The open options window's rectangles as the headless desktop lays it out at the page's size."""
    x, y, w, h = t.layout("game_title")[OPTIONS]
    script = os.path.join(tempfile.mkdtemp(prefix="options-", dir=t.work), "in.txt")
    with open(script, "w") as f:
        f.write(f"at 250 tap {x + w / 2:.0f} {y + h / 2:.0f}\n")
    out = t.desktop("--size", t.screen["pixels"], "--scene", "game_title", "--frames", "330", "--dump-at", "320",
                    "--input", script)
    dump = json.load(open(os.path.join(out, "scene-320.json")))
    return {o["path"]: o["rect"] for o in dump["objects"] if "rect" in o}


def tap_rect(t, page, rect):
    x, y, w, h = rect
    t.tap_pixels(page, x + w / 2, y + h / 2)


def open_options(t, page):
    opened = t.tap_until(page, "game_title", OPTIONS, lambda f: "se01" in (f.get("sounds") or []), "options")
    time.sleep(1.0)  # the window's opening
    return opened is not None


def choose_file(t, page, rect, path):
    """Taps the import button and answers the file chooser it opens with `path`; the console line where
    the tap began, or None when no chooser opened."""
    start, events = len(page.console), len(page.events)
    tap_rect(t, page, rect)
    chooser = page.wait_event("Page.fileChooserOpened", 15, events)
    if chooser is None:
        return None
    page.call("DOM.setFileInputFiles", files=[path], backendNodeId=chooser["backendNodeId"])
    return start


def save_show(t, data):
    shown = subprocess.run([t.tamago, "save", "show", "--data-dir", data], capture_output=True, text=True).stdout
    best = next((int(l.split(":")[1]) for l in shown.splitlines() if l.startswith("best score:")), None)
    dishes = next((l.split(":", 1)[1].strip() for l in shown.splitlines() if l.startswith("unlocked dishes:")), None)
    return best, dishes


def transfer_export_import(page, t):
    check = t.check
    rects = options_layout(t)
    if not check(EXPORT in rects and IMPORT in rects, "[transfer] the desktop lays out the export and import buttons"):
        return
    at_origin(t, page)
    store_save(t, page, 42, [2, 7])
    if not check(open_title(t, page) is not None, "[transfer] the game starts on best 42"):
        return
    downloads = tempfile.mkdtemp(prefix="downloads-", dir=t.work)
    t.browser.command("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads, eventsEnabled=True)
    page.call("Page.setInterceptFileChooserDialog", enabled=True)
    try:
        # The export: a download of the save's bytes, which the desktop takes as the same progress.
        check(open_options(t, page), "[transfer] the options window opens")
        tap_rect(t, page, rects[EXPORT])
        saved = os.path.join(downloads, "tamago-save.sav")
        deadline = time.time() + 20
        while time.time() < deadline and not os.path.exists(saved):
            time.sleep(0.25)
        exported = open(saved, "rb").read() if os.path.exists(saved) else b""
        stored = idb(page, "tamagoIdb.get('/data/savedataa.sav')")
        check(len(exported) == 8192 and stored is not None and base64.b64decode(stored["contents"]) == exported,
              f"[transfer] the export downloads tamago-save.sav, the stored save's 8192 bytes "
              f"({len(exported)} bytes in {os.listdir(downloads)})")
        t.shot(page, "transfer-exported")
        desktop_data = tempfile.mkdtemp(prefix="desktop-import-", dir=t.work)
        imported = subprocess.run([t.tamago, "save", "import", saved, "--data-dir", desktop_data],
                                  capture_output=True, text=True)
        check(imported.returncode == 0 and save_show(t, desktop_data) == (42, "2 7"),
              f"[transfer] the desktop imports the page's export as best 42, dishes 2 and 7 "
              f"({save_show(t, desktop_data)}; {imported.stderr.strip()[:200]})")

        # The import: a save the desktop made, through the page's file chooser.
        carried = os.path.join(t.work, "from-desktop.sav")
        with open(carried, "wb") as f:
            f.write(save_bytes(t, 77, [3]))
        start = choose_file(t, page, rects[IMPORT], carried)
        if not check(start is not None, "[transfer] the import button opens the page's file chooser"):
            return
        frame = page.wait_frame(lambda f: "saveImport" in f, 20, start)
        check(frame is not None and frame["saveImport"] == "imported" and frame.get("best") == 77,
              f"[transfer] the game takes the desktop's save: its trace says best 77 ({frame})")
        t.wait_js(page, "Module.tamagoStorage.pending.size === 0 && !Module.tamagoStorage.storing", 20)
        previous = idb(page, "tamagoIdb.get('/data/savedataa.sav.previous')")
        check(memory_progress(t, page) == (77, "3") and stored_progress(t, page) == (77, "3"),
              f"[transfer] the imported save is in the page's folder and in storage "
              f"({memory_progress(t, page)}, {stored_progress(t, page)})")
        check(previous is not None and progress_of(t, previous["contents"]) == (42, "2 7"),
              f"[transfer] storage keeps the replaced save (best 42) as savedataa.sav.previous "
              f"({previous and progress_of(t, previous['contents'])})")
        t.shot(page, "transfer-imported")

        # Files that are not saves: refused, and nothing changes, in memory or in storage.
        for name, content in (("garbage of a save's length", os.urandom(8192)), ("a text", b"not a save\n")):
            path = os.path.join(t.work, "not-a-save.sav")
            with open(path, "wb") as f:
                f.write(content)
            before = (idb(page, "tamagoIdb.get('/data/savedataa.sav')"), previous)
            start = choose_file(t, page, rects[IMPORT], path)
            frame = start is not None and page.wait_frame(lambda f: "saveImport" in f, 20, start)
            told = start is not None and page.wait_console(lambda l: "nothing changed" in l, 10, start)
            time.sleep(1.0)
            after = (idb(page, "tamagoIdb.get('/data/savedataa.sav')"),
                     idb(page, "tamagoIdb.get('/data/savedataa.sav.previous')"))
            check(bool(frame) and frame["saveImport"] == "refused" and frame.get("best") == 77 and bool(told),
                  f"[transfer: {name}] refused and told, the best stays 77 ({frame}; {told})")
            check(after == before and memory_progress(t, page) == (77, "3"),
                  f"[transfer: {name}] nothing changed in the page's folder or in storage")
        t.shot(page, "transfer-refused")
    finally:
        page.call("Page.setInterceptFileChooserDialog", enabled=False)


STEPS = [transfer_export_import]
