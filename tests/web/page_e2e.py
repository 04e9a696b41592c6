"""The page around the game, through make serve's server (scripts/serve.py): each large file is sent
precompressed with its type and cache lifetime; a first visit in a fresh browser on a slow link shows the
game's own loading screen with its progress and fetches each file once (counted at the server), the
service worker's cache filled from the page's own downloads; a bad address shows a message over the
page with a link that starts without the option at fault; the page's texts, labels and language are the
player's; the share without the share sheet says what it did; the title's privacy button opens the
game's own privacy text while the build has the placeholder address.
Run by tests/web/e2e.py as its part "page"."""
import base64, gzip, json, os, re, time, urllib.error, urllib.parse, urllib.request

import cdp, png

LANGS = ("ja", "zh-Hant")
# A phone on a slow link: the downloads take seconds, so the loading screen is seen at work.
SLOW_LINK = dict(offline=False, latency=150, downloadThroughput=4e6 / 8, uploadThroughput=1e6 / 8)

# Records every value the progress bar takes and when the loading screen goes, in every document.
PROGRESS_PROBE = """
(() => {
  const seen = window.tamagoTestLoading = { values: [], shownAtStart: null, gone: false };
  document.addEventListener('DOMContentLoaded', () => {
    const loading = document.getElementById('loading');
    const bar = document.getElementById('bar');
    seen.shownAtStart = !!loading && getComputedStyle(loading).display !== 'none' && !window.Module.calledRun;
    if (!bar) return;
    new MutationObserver(() => {
      const v = Number(bar.getAttribute('aria-valuenow'));
      if (seen.values[seen.values.length - 1] !== v) seen.values.push(v);
    }).observe(bar, { attributes: true, attributeFilter: ['aria-valuenow'] });
    new MutationObserver(() => { seen.gone = seen.gone || loading.classList.contains('gone'); })
      .observe(loading, { attributes: true });
  });
})();
"""


def small_shot(page, path):
    """The page's screenshot at a tenth of its CSS size, for checking colours quickly; (w, h, rows)."""
    size = page.eval("[innerWidth, innerHeight]")
    data = page.call("Page.captureScreenshot", format="png",
                     clip={"x": 0, "y": 0, "width": size[0], "height": size[1], "scale": 0.1})["data"]
    with open(path, "wb") as f:
        f.write(base64.b64decode(data))
    return png.read_rgb(path)


def mean_brightness(picture):
    w, h, rows = picture
    return sum(sum(r) for r in rows) / (3 * w * h)


def pages(t):
    """The browser's open tabs."""
    return sum(p.get("type") == "page" for p in json.load(urllib.request.urlopen(f"http://127.0.0.1:{t.browser.port}/json/list")))


def latin_words(text):
    """Words of the Latin alphabet a Japanese or Chinese player would meet as English."""
    return re.findall(r"[A-Za-z]{3,}", text)


def get(url, encodings):
    request = urllib.request.Request(url, headers={"Accept-Encoding": encodings} if encodings else {})
    with urllib.request.urlopen(request, timeout=30) as r:
        return r.status, dict(r.headers), r.read()


def served_compressed(t):
    """Each large file in the encoding the browser takes, with its type and lifetime; the gzip twin
    unpacks to the file itself."""
    build = json.load(open(os.path.join(t.site, "files.json")))
    types = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream", ".otf": "font/otf",
             ".html": "text/html"}
    names = [f["url"] for f in build["files"].values()] + ["index.html", "sw.js"]
    for name in names:
        full = open(os.path.join(t.site, name), "rb").read()
        kind = types[os.path.splitext(name)[1]]
        forever = re.search(r"\.[0-9a-f]{10}\.", name) is not None
        for accepted, expected in (("br, gzip, deflate", "br"), ("gzip", "gzip"), ("", None)):
            status, headers, body = get(f"{t.base}/{name}", accepted)
            encoding = headers.get("Content-Encoding")
            plain = gzip.decompress(body) if encoding == "gzip" else body if encoding is None else None
            lifetime = headers.get("Cache-Control", "")
            t.check(status == 200 and encoding == expected and headers.get("Content-Type", "").startswith(kind) and
                    (plain is None or plain == full) and (expected is None or len(body) < len(full)) and
                    ("max-age=31536000" in lifetime if forever else lifetime == "no-cache") and
                    "Accept-Encoding" in headers.get("Vary", ""),
                    f"{name} asked with Accept-Encoding {accepted!r} comes as {encoding} ({len(body)} of {len(full)} "
                    f"bytes, {headers.get('Content-Type')}, Cache-Control {lifetime!r})")
    status, headers, _ = get(f"{t.base}/index.html", "br")
    try:
        urllib.request.urlopen(urllib.request.Request(f"{t.base}/index.html", headers={
            "If-None-Match": headers["ETag"], "Accept-Encoding": "br"}))
        revalidated = None
    except urllib.error.HTTPError as e:
        revalidated = e.code
    t.check(revalidated == 304, f"the page is revalidated: asked again with its ETag it answers {revalidated}")
    for path in ("/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/.hidden"):
        try:
            urllib.request.urlopen(t.base + path, timeout=10)
            code = 200
        except urllib.error.HTTPError as e:
            code = e.code
        t.check(code == 404, f"the server refuses {path} ({code})")


def first_visit(t):
    """A fresh browser on a slow link: a download that fails says so on the loading screen with a retry,
    which fetches what is missing; the loading screen is in the page before any script is fetched, its
    bar climbs to 100, the title follows, and each file crossed the link once, compressed."""
    build = json.load(open(os.path.join(t.site, "files.json")))
    log = os.path.join(t.work, "first-visit-requests.txt")
    server, base = t.serve(log)
    waited = time.time() + 10
    while not open(log).readlines() and time.time() < waited:  # the harness's own request that saw it up
        time.sleep(0.05)
    before = len(open(log).readlines())
    browser = cdp.Browser()
    try:
        page = browser.page()
        page.phone(390, 844, 3)
        page.add_init_script(PROGRESS_PROBE)
        page.call("Network.enable")
        page.call("Network.emulateNetworkConditions", **SLOW_LINK)
        page.call("Network.setBlockedURLs", urls=["*" + build["files"]["wasm"]["url"]])
        page.goto(f"{base}/?trace=1&seed=7&lang=ja")
        failed = t.wait_js(page, "document.getElementById('retry') && !document.getElementById('retry').hidden && "
                           "document.getElementById('status').textContent", 60)
        t.shot(page, "loading-failed-ja")
        t.check(bool(failed) and not latin_words(failed), f"a failed download says so with a retry: {failed!r}")
        # The later screens' pictures stay out of reach for a while after the title (a dropped link).
        page.call("Network.setBlockedURLs", urls=["*" + build["files"]["pictures"]["url"]])
        page.eval("document.getElementById('retry').click()")
        deadline = time.time() + 120
        loading_shot = None
        while time.time() < deadline and loading_shot is None:
            values = page.eval("window.tamagoTestLoading && window.tamagoTestLoading.values") or []
            if values and 10 <= values[-1] < 90:
                loading_shot = small_shot(page, os.path.join(t.work, "loading-ja-small.png"))
                t.shot(page, "loading-ja")
            time.sleep(0.1)
        first = page.wait_console(lambda l: l.startswith('{"frame":1,'), 240)
        seen = page.eval("window.tamagoTestLoading")
        values = seen["values"]
        t.check(seen["shownAtStart"] is True, "the loading screen is on the page before the runtime runs")
        t.check(len(values) >= 3 and values == sorted(values) and values[-1] == 100 and any(0 < v < 100 for v in values),
                f"its progress bar climbs to 100 ({values[:6]}...{values[-2:]})")
        if loading_shot:
            top = tuple(loading_shot[2][2][6:9])
            t.check(max(abs(a - b) for a, b in zip(top, (0xff, 0xf6, 0xe0))) < 8,
                    f"the loading screen has the cream of the game's opening screen at its top ({top})")
        else:
            t.check(False, "the loading screen was seen between 10 and 90 per cent")
        t.check(first is not None, "the title's first frame follows")
        # The collection, opened while its pictures cannot come yet, waits behind the scene change's cover;
        # once the link lets them through it opens with them; the title's tune, asked for before it was
        # here, is no failure either (a missing picture or tune would be a "cannot" line).
        tapped = len(page.console)
        pressed = t.tap_until(page, "game_title", "TitleCanvas/SafeArea/ButtonCollection",
                              lambda f: "se01" in (f.get("sounds") or []), "collection")
        covered = 255.0
        deadline = time.time() + 10
        while pressed is not None and time.time() < deadline and covered >= 40:
            covered = mean_brightness(small_shot(page, os.path.join(t.work, "waiting-small.png")))
            time.sleep(0.2)
        early = page.wait_frame(t.scene_loaded("game_collection"), 0.5, tapped)
        waiting = page.eval("Module.tamagoPicturesArriving()")
        page.call("Network.setBlockedURLs", urls=[])
        opened = page.wait_frame(t.scene_loaded("game_collection"), 40, len(page.console))
        cannot = [l for l in page.console if "tamago: cannot" in l]
        t.check(early is None and waiting is True and covered < 40 and opened is not None and not cannot,
                f"the collection waits behind the cover for its pictures (loaded early: {early is not None}, still on "
                f"their way: {waiting}, brightness {covered:.0f}), opens when they come ({opened is not None}), "
                f"and no picture or tune fails ({cannot[:2]})")
        gone = t.wait_js(page, "window.tamagoTestLoading.gone", 10)
        t.check(bool(gone), "the loading screen goes once the title's frame is drawn")
        t.shot(page, "title-after-loading")
        # The page registers its service worker when it has put its downloads into the cache.
        n = t.wait_js(page, "navigator.serviceWorker.ready.then(() => caches.keys()).then(k => k.length === 1 && "
                      "caches.open(k[0]).then(c => c.keys()).then(r => r.length >= 10 && r.length))", 60)
        t.check(bool(n), f"the service worker's cache holds the site ({n} files)")
        time.sleep(1)  # the install's last fetches reach the server's log
        lines = [l.split() for l in open(log)][before:]
        full = {}
        for method, path, encoding, status, size in lines:
            if method == "GET" and status == "200":
                full.setdefault(path, []).append(encoding)
        twice = {p: e for p, e in full.items() if len(e) > 1}
        t.check(not twice and "/index.html" in full, f"a first visit fetches each file once ({len(lines)} requests, "
                f"{sum(map(len, full.values()))} with a body; more than once: {twice})")
        for f in build["files"].values():
            t.check(full.get("/" + f["url"]) == ["br"], f"{f['url']} crossed the link once, as brotli "
                    f"({full.get('/' + f['url'])})")
        start = len(page.console)
        page.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                  uploadThroughput=-1)
        page.call("Page.reload")
        t.check(page.wait_console(lambda l: l.startswith('{"frame":1,'), 120, start) is not None,
                "offline, the reload starts from the service worker's cache")
    finally:
        browser.close()
        server.terminate()


# Addresses the program cannot start with: (query, the option a player is told of).
BAD_ADDRESSES = [("seed=abc", "seed"), ("scene=nonexistent", "scene"), ("lang=xx", "lang"), ("device=zzz", "device"),
                 ("bot=garbage", "bot"), ("size=10x10", "size"), ("q=" + "x" * 20000, None)]


def bad_addresses(t, page):
    """Each bad address shows over the page what was wrong in the player's language and a link that
    starts without it; nothing stays black."""
    agent, languages = page.eval("[navigator.userAgent, navigator.languages.join(',')]")
    for lang in LANGS:
        for query, option in BAD_ADDRESSES:
            # The player's language from the browser, as a phone gives it.
            page.call("Emulation.setUserAgentOverride", userAgent=agent,
                      acceptLanguage="zh-TW" if lang == "zh-Hant" else "ja-JP")
            url = f"{t.base}/?trace=1&seed=7&{query}"
            page.goto(url)
            shown = t.wait_js(page, f"location.href === {json.dumps(url)} && document.getElementById('message') && document.getElementById('message').classList.contains('shown') && "
                              "JSON.stringify([document.documentElement.lang, "
                              "document.getElementById('message-text').textContent, "
                              "document.getElementById('message-link').textContent, "
                              "document.getElementById('message-link').getAttribute('href')])", 60)
            what = f"[{lang}] ?{query[:30]}"
            if not t.check(bool(shown), f"{what} shows a message over the page"):
                continue
            html_lang, text, link, href = json.loads(shown)
            shot = f"bad-{lang}-{query[:12]}"
            picture = small_shot(page, os.path.join(t.work, shot + "-small.png"))
            if query == BAD_ADDRESSES[0][0]:
                t.shot(page, shot)  # one whole, to look at
            quoted = re.findall(r"「([^」]*)」", text)
            said = re.sub(r"「[^」]*」", "", text)  # the option itself, as the address has it
            rest = urllib.parse.parse_qs(urllib.parse.urlsplit(href).query)
            t.check(html_lang == lang and not latin_words(said + link) and (option is None or quoted == [query]) and
                    (option not in rest if option else not rest) and mean_brightness(picture) > 60,
                    f"{what}: {text!r}, a link {link!r} to {href[:60]!r}, in {html_lang}, not a black page ({shot})")
    page.call("Emulation.setUserAgentOverride", userAgent=agent, acceptLanguage=languages)
    # The link starts the game without the option at fault.
    page.goto(f"{t.base}/?trace=1&seed=7&scene=nonexistent")
    href = t.wait_js(page, "document.getElementById('message') && document.getElementById('message').classList.contains('shown') && "
                     "document.getElementById('message-link').href", 60)
    start = len(page.console)
    page.goto(href or "about:blank")
    t.check(bool(href) and page.wait_console(lambda l: l.startswith('{"frame":30,'), 120, start) is not None,
            f"the message's link ({href}) starts the game")


def page_language(t, page):
    """The page's language, texts and labels are those the game plays in; the share without the share
    sheet says what it did; the privacy button opens the game's own privacy text (placeholder build)."""
    build = json.load(open(os.path.join(t.site, "files.json")))
    labels = []
    for lang in LANGS:
        if t.open_game(page, f"trace=1&seed=7&lang={lang}", 240) is None:
            t.check(False, f"[{lang}] the game starts")
            continue
        said = json.loads(page.eval(
            "JSON.stringify({lang: document.documentElement.lang, title: document.title, "
            "description: document.querySelector('meta[name=description]').content, "
            "labels: [...document.querySelectorAll('[aria-label]')].map(e => e.getAttribute('aria-label')), "
            "texts: [...document.querySelectorAll('#loading p, #retry, #privacy-close, #privacy-text')]"
            ".map(e => e.textContent)})"))
        words = latin_words(" ".join([said["title"], said["description"], *said["labels"], *said["texts"]]))
        t.check(said["lang"] == lang and not words and len(said["labels"]) >= 2,
                f"[{lang}] the page is <html lang={said['lang']}> with no English in its texts and labels "
                f"({said['labels']}; Latin words: {words})")
        labels.append(said["labels"])
        page.eval("navigator.clipboard.writeText = async () => {}; Module.tamagoShare('text', null)")
        notice = t.wait_js(page, "document.getElementById('notice') && document.getElementById('notice').classList.contains('shown') && "
                           "document.getElementById('notice').textContent", 5)
        t.check(bool(notice) and not latin_words(notice), f"[{lang}] a share without the share sheet says so: {notice!r}")
        if build["placeholderHost"]:
            targets = pages(t)
            t.tap_object(page, "game_title", "TitleCanvas/SafeArea/ButtonPrivacy")
            opened = t.wait_js(page, "document.getElementById('privacy').classList.contains('shown') && "
                               "document.getElementById('privacy-text').textContent", 10)
            after = pages(t)
            t.shot(page, f"privacy-{lang}")
            t.check(bool(opened) and after == targets and not latin_words(opened),
                    f"[{lang}] with the placeholder address the privacy button shows the game's own text and opens "
                    f"no dead link ({(opened or '')[:30]!r}..., tabs {targets} -> {after})")
            page.eval("document.getElementById('privacy-close').click()")
    t.check(len(labels) == 2 and labels[0] != labels[1], f"the labels follow the language ({labels})")


def run(t):
    """`t`: the test's helpers (check, serve, base, site, work, png, shot, wait_js, open_game, tap_object,
    browser, page)."""
    served_compressed(t)
    first_visit(t)
    bad_addresses(t, t.page)
    page_language(t, t.page)
