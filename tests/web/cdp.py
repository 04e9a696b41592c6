"""A small client of Chromium's DevTools protocol for the browser build's tests and benchmark: starts
Debian's headless chromium with a fresh profile, drives one page and keeps its console lines."""
import base64, json, os, shutil, subprocess, tempfile, threading, time, urllib.request

import websocket  # Debian's python3-websocket


class Browser:
    def __init__(self, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="tamago-chromium-")
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise RuntimeError("chromium is not installed (scripts/deps installs it)")
        args = [exe, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-default-apps",
                "--autoplay-policy=user-gesture-required", "--remote-debugging-port=0",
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

    def page(self):
        deadline = time.time() + 10
        while True:
            pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list"))
            pages = [p for p in pages if p.get("type") == "page"]
            if pages:
                return Page(pages[0]["webSocketDebuggerUrl"])
            if time.time() > deadline:
                raise RuntimeError("chromium has no page")
            time.sleep(0.1)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self.next_id = 0
        self.results = {}
        self.console = []  # every console line, in order
        self.times = []  # when each line came (time.time())
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.call("Runtime.enable")
        self.call("Page.enable")

    def _read(self):
        while True:
            try:
                msg = json.loads(self.ws.recv())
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

    def tap(self, x, y):
        """One finger down and up at CSS pixels (x, y)."""
        p = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=p)
        time.sleep(0.1)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
