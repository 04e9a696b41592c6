#!/usr/bin/env bash
# The browser build's figures (a benchmark, not a test): what the first visit loads, gzipped and as
# make serve sends it; a first visit on a slow link (loading screen, title, transfer); Lighthouse's four
# scores (LIGHTHOUSE=0 leaves it out); start-up to the first drawn frame and a round frame's cost at
# pixel ratio 1 and 3 (RATIOS="1 3") beside a bare SDL2 page built with the same libraries (drawing the
# same sprites, recorded by the desktop build); the tab's memory. Run after make web (which also builds
# build/tamago). Usage: RUNS=3 bench/web.sh [build-web folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
web=$(cd "${1:-$here/build-web}" && pwd)
site=$web/site
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

total=0 brs=0
mapfile -t hashed < <(/usr/bin/python3 -c 'import json,sys; [print(f["url"]) for f in json.load(open(sys.argv[1]))["files"].values()]' "$site/files.json")
for f in index.html manifest.webmanifest sw.js "${hashed[@]}" logo-ja.png icon-192.png icon-512.png; do
  n=$(gzip -9c "$site/$f" | wc -c)
  b=$([ -f "$site/$f.br" ] && stat -c %s "$site/$f.br" || stat -c %s "$site/$f")
  total=$((total + n)) brs=$((brs + b))
  printf '  %-28s %9d bytes, %9d gzipped, %9d as sent (brotli)\n' "$f" "$(stat -c %s "$site/$f")" "$n" "$b"
done
echo "first visit, gzipped: $total bytes ($(awk "BEGIN{printf \"%.2f\", $total/1048576}") MiB; target <= 6 MiB)"
echo "first visit, as make serve sends it: $brs bytes ($(awk "BEGIN{printf \"%.2f\", $brs/1048576}") MiB)"
# What the title waits for (the page's bar): the page, the program, the title's data and one font; the
# later screens' pictures, the tunes and the other font come after the title.
/usr/bin/python3 - "$site" <<'PY'
import json, os, sys
site = sys.argv[1]
files = json.load(open(os.path.join(site, "files.json")))["files"]
names = ["index.html", "logo-ja.png"] + [files[k]["url"] for k in ("datajs", "js", "wasm", "data", "font-ja")]
sent = lambda n: os.path.getsize(os.path.join(site, n + ".br" if os.path.exists(os.path.join(site, n + ".br")) else n))
up = sum(sent(n) for n in names)
later = sum(sent(files[k]["url"]) for k in ("pictures", "tunes", "font-zh-Hant"))
print(f"before the title (ja): {up} bytes as sent ({up / 1048576:.2f} MiB); after it: {later} bytes ({later / 1048576:.2f} MiB)")
PY

# A first visit on a slow link through make serve's server: the loading screen, the title, the transfer.
/usr/bin/python3 "$here/bench/web/page.py" "$site" "${RUNS:-3}"

# Lighthouse (npm's, into build-web/lighthouse once) against make serve's server, mobile preset.
if [ "${LIGHTHOUSE:-1}" != 0 ]; then
  lh=$web/lighthouse
  if [ ! -x "$lh/node_modules/.bin/lighthouse" ]; then
    command -v npm >/dev/null || { echo "bench/web.sh: Lighthouse needs npm (Debian's npm package)" >&2; exit 1; }
    mkdir -p "$lh" && (cd "$lh" && npm install --no-audit --no-fund --silent lighthouse@12.2.3 >/dev/null)
  fi
  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  /usr/bin/python3 "$here/scripts/serve.py" --port "$port" "$site" & served=$!
  trap 'kill $served 2>/dev/null' EXIT
  sleep 0.5
  report=$web/lighthouse/report.json
  sandbox=$([ "$(id -u)" = 0 ] && echo " --no-sandbox" || true)
  CHROME_PATH=/usr/bin/chromium "$lh/node_modules/.bin/lighthouse" "http://127.0.0.1:$port/" --quiet \
    --chrome-flags="--headless=new$sandbox" --only-categories=performance,accessibility,best-practices,seo \
    --output=json --output-path="$report" >/dev/null 2>&1 || { echo "bench/web.sh: Lighthouse failed" >&2; exit 1; }
  kill $served 2>/dev/null || true
  /usr/bin/python3 - "$report" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
scores = {k: round(100 * (c["score"] or 0)) for k, c in r["categories"].items()}
a = r["audits"]
print("lighthouse 12.2.3, mobile: " + ", ".join(f"{k} {v}" for k, v in scores.items()) + " (target >= 90 each)")
for key in ("first-contentful-paint", "largest-contentful-paint", "interactive", "total-blocking-time", "speed-index",
            "total-byte-weight"):
    print(f"  {a[key]['title']}: {a[key].get('displayValue', '')}")
for cat, c in r["categories"].items():
    lost = [a[x["id"]]["title"] for x in c["auditRefs"] if x["weight"] and (a[x["id"]]["score"] is not None and a[x["id"]]["score"] < 0.9)]
    if lost:
        print(f"  {cat} loses on: " + "; ".join(lost))
PY
fi
for f in "$web"/pack/fonts/*.otf; do echo "font subset $(basename "$f"): $(stat -c %s "$f") bytes"; done

# The bare page: the same SDL2 build and optimisation, a full-page canvas at the device's pixel ratio.
bare=$web/bench-bare
mkdir -p "$bare"
p=$web/libs/prefix
emcc -O3 "$here/bench/web/bare.c" -I"$p/include/SDL2" "$p/lib/libSDL2.a" -sALLOW_MEMORY_GROWTH=1 \
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=1 -sFORCE_FILESYSTEM=1 \
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@$here/platform/web/library-funcs.json" -o "$bare/bare.js"
cp "$here/bench/web/bare.html" "$bare/"

# What the bare page draws: the round the browser run plays (same seed, bot, tap, language and canvas
# of a 390 x 844 phone at each pixel ratio, 1 and 3 unless RATIOS says), recorded by the desktop build's
# headless run as a draw list of the frames the browser run times. Start-up is timed at the first ratio.
skip=${SKIP_FRAMES:-400} frames=${FRAMES:-600}
first=1
for ratio in ${RATIOS:-1 3}; do
  at=$bare/ratio-$ratio rec=$bare/ratio-$ratio/recording
  rm -rf "$at" && mkdir -p "$rec"
  cp "$bare"/bare.js "$bare"/bare.wasm "$bare"/bare.html "$at/"
  printf 'at 240 tap %d %d\n' $((195 * ratio)) $((549 * ratio)) >"$rec/input.txt"
  "$here/build/tamago" --headless --size $((390 * ratio))x$((844 * ratio)) --seed 7 --bot until=30,offer=decline \
    --lang en --input "$rec/input.txt" --data-dir "$rec/data" --frames $((skip + frames)) --trace "$rec/trace.jsonl" \
    --draw-list-at "$(seq -s, $((skip + 1)) $((skip + frames)))" --out "$rec" 2>/dev/null
  playing=$(sed -n "$((skip + 1)),$((skip + frames))p" "$rec/trace.jsonl" | grep -c '"phase":"playing"' || true)
  echo "pixel ratio $ratio: draw list of $frames round frames from $((skip + 1)) ($playing of them playing), $(grep -c '^picture' "$rec/draws.txt") pictures"
  for f in draws.txt draws-pictures.bin; do gzip -9c "$rec/$f" >"$at/$f.gz"; done
  RATIO=$ratio STARTUP=$first SKIP_FRAMES=$skip FRAMES=$frames \
    /usr/bin/python3 "$here/bench/web/measure.py" "$site" "$at" "${RUNS:-3}"
  first=0
done
