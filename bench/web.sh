#!/usr/bin/env bash
# The browser build's figures (a benchmark, not a test): what the first visit loads, gzipped; start-up
# to the first drawn frame and a round frame's cost beside a bare SDL2 page built with the same
# libraries (drawing the same sprites, recorded by the desktop build); the tab's memory. Run after
# make web (which also builds build/tamago). Usage: RUNS=3 bench/web.sh [build-web folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
web=$(cd "${1:-$here/build-web}" && pwd)
site=$web/site
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

total=0
for f in index.html manifest.webmanifest sw.js tamago.js tamago.wasm tamago.data tamago-data.js icon-192.png icon-512.png; do
  n=$(gzip -9c "$site/$f" | wc -c)
  total=$((total + n))
  printf '  %-22s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$n"
done
echo "first visit, gzipped: $total bytes ($(awk "BEGIN{printf \"%.2f\", $total/1048576}") MiB; target <= 6 MiB)"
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
# of a 390 x 844 phone at pixel ratio 3), recorded by the desktop build's headless run as a draw list of
# the frames the browser run times.
skip=${SKIP_FRAMES:-400} frames=${FRAMES:-600}
rec=$bare/recording
rm -rf "$rec" && mkdir -p "$rec"
printf 'at 240 tap 585 1647\n' >"$rec/input.txt"
"$here/build/tamago" --headless --size 1170x2532 --seed 7 --bot until=30,offer=decline --lang en \
  --input "$rec/input.txt" --data-dir "$rec/data" --frames $((skip + frames)) --trace "$rec/trace.jsonl" \
  --draw-list-at "$(seq -s, $((skip + 1)) $((skip + frames)))" --out "$rec" 2>/dev/null
playing=$(sed -n "$((skip + 1)),$((skip + frames))p" "$rec/trace.jsonl" | grep -c '"phase":"playing"' || true)
echo "draw list: $frames round frames from $((skip + 1)) ($playing of them playing), $(grep -c '^picture' "$rec/draws.txt") pictures"
for f in draws.txt draws-pictures.bin; do gzip -9c "$rec/$f" >"$bare/$f.gz"; done
SKIP_FRAMES=$skip FRAMES=$frames /usr/bin/python3 "$here/bench/web/measure.py" "$site" "$bare" "${RUNS:-3}"
