#!/usr/bin/python3
"""Serves the browser build's site as a static host should: the precompressed .br or .gz beside a file
when the browser takes it (Content-Encoding, Vary), the right Content-Type (application/wasm for the
program), hashed names cached for a year and the page and its service worker revalidated on every visit.
--log writes one line per request ("GET /path encoding status bytes"), which the browser test counts.
Usage: scripts/serve.py [--bind 127.0.0.1] [--port 8000] [--log file] <site folder>"""
import argparse, email.utils, hashlib, http.server, os, re, sys, threading, urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".json": "application/json", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".svg": "image/svg+xml", ".otf": "font/otf", ".ttf": "font/ttf", ".woff2": "font/woff2",
         ".ogg": "audio/ogg", ".txt": "text/plain; charset=utf-8", ".css": "text/css; charset=utf-8"}
HASHED = re.compile(r"\.[0-9a-f]{8,}\.[a-z0-9]+$")  # tamago.3fa9c1d2.wasm: its content never changes
REVALIDATED = {"index.html", "sw.js"}


def cache_control(name):
    if HASHED.search(name):
        return "public, max-age=31536000, immutable"
    if name in REVALIDATED:
        return "no-cache"
    return "public, max-age=86400"  # the manifest and the icons: a day


class Site(http.server.BaseHTTPRequestHandler):
    root = "."
    log = None
    log_lock = threading.Lock()
    protocol_version = "HTTP/1.1"
    server_version = "tamago-serve"
    sys_version = ""

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        name = path.lstrip("/") or "index.html"
        full = os.path.realpath(os.path.join(self.root, name))
        # Only regular files inside the site, never a compressed twin asked for by name or a hidden file.
        if (not full.startswith(self.root + os.sep) or not os.path.isfile(full) or
                any(part.startswith(".") for part in name.split("/"))):
            return self.fail(404, "not found", name)
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        encoding, send = None, full
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if os.path.isfile(full + ext):
                if enc in accepted:
                    encoding, send = enc, full + ext
                    break
        compressible = os.path.isfile(full + ".gz") or os.path.isfile(full + ".br")
        st = os.stat(send)
        tag = '"' + hashlib.sha1(f"{send}:{st.st_size}:{st.st_mtime_ns}".encode()).hexdigest()[:20] + '"'
        base = os.path.basename(name)
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.common_headers(base, tag, compressible)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return self.record(name, encoding, 304, 0)
        self.send_response(200)
        self.common_headers(base, tag, compressible)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(base)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.end_headers()
        sent = 0
        if body:
            with open(send, "rb") as f:
                while chunk := f.read(1 << 16):
                    try:
                        self.wfile.write(chunk)
                    except (BrokenPipeError, ConnectionResetError):
                        break
                    sent += len(chunk)
        self.record(name, encoding, 200, sent)

    def common_headers(self, base, tag, compressible):
        self.send_header("Cache-Control", cache_control(base))
        self.send_header("ETag", tag)
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")

    def fail(self, code, text, name):
        data = text.encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)
        self.record(name, None, code, len(data))

    def record(self, name, encoding, status, sent):
        if self.log:
            with self.log_lock:
                self.log.write(f"{self.command} /{name} {encoding or 'identity'} {status} {sent}\n")
                self.log.flush()

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):  # a closed tab is no fault
            super().handle_error(request, client_address)


def main():
    ap = argparse.ArgumentParser(description="Serves the browser build's site.")
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8000)
    ap.add_argument("--log", help="one line per request into this file")
    ap.add_argument("site")
    a = ap.parse_args()
    Site.root = os.path.realpath(a.site)
    if not os.path.isfile(os.path.join(Site.root, "index.html")):
        sys.exit(f"serve: {a.site} has no index.html (make web builds the site)")
    if a.log:
        Site.log = open(a.log, "a", encoding="utf-8")
    server = Server((a.bind, a.port), Site)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
