"""A small client of Chromium's DevTools protocol for the browser build's tests and benchmark: starts
Debian's headless chromium with a fresh profile, drives its pages (tabs) and keeps their console lines
and the game's trace frames."""
import base64, json, os, shutil, subprocess, tempfile, threading, time, urllib.request

import websocket  # Debian's python3-websocket


class Browser:
    def __init__(self, extra_args=(), autoplay="user-gesture-required"):
        """`autoplay`: chromium's --autoplay-policy. A phone's rule, sound only after the page has had a
        touch, a click or a key, is "document-user-activation-required"; headless chromium does not hold
        sound back under the default kept here, which the benchmark's pages rely on."""
        self.profile = tempfile.mkdtemp(prefix="tamago-chromium-")
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise RuntimeError("chromium is not installed (scripts/deps installs it)")
        args = [exe, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-default-apps",
                "--autoplay-policy=" + autoplay, "--remote-debugging-port=0",
                "--user-data-dir=" + self.profile, *extra_args, "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        self.port = int(open(port_file).read().split()[0])
        self.session = None  # the browser's own endpoint, for tabs, windows, permissions and downloads

    def command(self, method, **params):
        """A command to the browser itself (Target.*, Browser.*)."""
        if self.session is None:
            version = json.load(urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/version"))
            self.session = Page(version["webSocketDebuggerUrl"], browser=True)
        return self.session.call(method, **params)

    def page(self):
        deadline = time.time() + 10
        while True:
            pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list"))
            pages = [p for p in pages if p.get("type") == "page"]
            if pages:
                return Page(pages[0]["webSocketDebuggerUrl"], target=pages[0]["id"])
            if time.time() > deadline:
                raise RuntimeError("chromium has no page")
            time.sleep(0.1)

    def new_page(self, url="about:blank", window=False):
        """A new tab in front of the others (which the page then sees as hidden), or with `window` in a
        window of its own, beside them."""
        target = self.command("Target.createTarget", url=url, newWindow=window)["targetId"]
        deadline = time.time() + 10
        while True:
            for p in json.load(urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list")):
                if p["id"] == target:
                    return Page(p["webSocketDebuggerUrl"], target=target)
            if time.time() > deadline:
                raise RuntimeError("chromium did not open the new tab")
            time.sleep(0.1)

    def close_page(self, page):
        page.ws.close()
        self.command("Target.closeTarget", targetId=page.target)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, url, target=None, browser=False):
        self.target = target
        self.ws = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self.next_id = 0
        self.results = {}
        self.console = []  # every console line, in order
        self.times = []  # when each line came (time.time())
        self.lock = threading.Condition()
        self.events = []  # other events, (method, params), for the few that tests wait for
        threading.Thread(target=self._read, daemon=True).start()
        if not browser:
            self.call("Runtime.enable")
            self.call("Page.enable")

    def _read(self):
        while True:
            try:
                msg = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                continue  # a quiet while (the browser's own endpoint between commands) is no end
            except Exception:
                return
            with self.lock:
                if "id" in msg:
                    self.results[msg["id"]] = msg
                elif msg.get("method") == "Runtime.consoleAPICalled":
                    args = msg["params"]["args"]
                    self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
                    self.times.append(time.time())
                elif msg.get("method") == "Runtime.exceptionThrown":
                    d = msg["params"]["exceptionDetails"]
                    self.console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
                    self.times.append(time.time())
                elif "method" in msg:
                    self.events.append((msg["method"], msg.get("params", {})))
                self.lock.notify_all()

    def call(self, method, **params):
        with self.lock:
            self.next_id += 1
            i = self.next_id
        self.ws.send(json.dumps({"id": i, "method": method, "params": params}))
        with self.lock:
            if not self.lock.wait_for(lambda: i in self.results, timeout=120):
                raise RuntimeError(method + " got no answer")
            msg = self.results.pop(i)
        if "error" in msg:
            raise RuntimeError(method + ": " + msg["error"].get("message", ""))
        return msg.get("result", {})

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("page script failed: " + json.dumps(r["exceptionDetails"])[:500])
        return r.get("result", {}).get("value")

    def phone(self, width=390, height=844, ratio=3):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                  mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def goto(self, url):
        self.call("Page.navigate", url=url)

    def wait_console(self, predicate, timeout=60, start=0):
        """The first console line from `start` on that `predicate` accepts; None when none came."""
        deadline = time.time() + timeout
        with self.lock:
            while True:
                for line in self.console[start:]:
                    if predicate(line):
                        return line
                left = deadline - time.time()
                if left <= 0:
                    return None
                self.lock.wait(min(left, 0.5))

    def wait_event(self, method, timeout=60, start=0):
        """The parameters of the first `method` event from `start` on; None when none came."""
        deadline = time.time() + timeout
        with self.lock:
            while True:
                for m, params in self.events[start:]:
                    if m == method:
                        return params
                left = deadline - time.time()
                if left <= 0:
                    return None
                self.lock.wait(min(left, 0.5))

    def frames(self, start=0):
        """The game's trace frames (?trace=1) among the console lines from `start` on."""
        with self.lock:
            lines = self.console[start:]
        out = []
        for line in lines:
            if line.startswith('{"frame"'):
                try:
                    out.append(json.loads(line))
                except ValueError:
                    pass
        return out

    def wait_frame(self, predicate, timeout=60, start=0):
        """The first trace frame from console line `start` on that `predicate` accepts; None when none
        came in `timeout` seconds."""
        def accept(line):
            if not line.startswith('{"frame"'):
                return False
            try:
                return predicate(json.loads(line))
            except ValueError:
                return False
        line = self.wait_console(accept, timeout, start)
        return json.loads(line) if line is not None else None

    def add_init_script(self, source):
        """Script that runs in every document the page loads from now on, before the page's own."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def tap(self, x, y, hold=0.1):
        """One finger down and up at CSS pixels (x, y)."""
        p = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=p)
        time.sleep(hold)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def css_per_pixel(self):
        """CSS pixels per canvas pixel, and the canvas's top-left corner in CSS pixels."""
        return self.eval("(() => { const c = Module.canvas, r = c.getBoundingClientRect(); "
                         "return [r.width / c.width, r.left, r.top]; })()")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
