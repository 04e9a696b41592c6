#!/bin/sh
# Launch time of the whole program to its first drawn frame of engine_demo, headless.
# Usage: bench/launch.sh [build folder] [runs]   (defaults: build, 20)
set -eu
build=${1:-build}
runs=${2:-20}
exe="$build/tamago"
[ -x "$exe" ] || { echo "launch.sh: $exe is not built" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$exe" --headless --scene engine_demo --frames 1 --data-dir "$data" >/dev/null  # warm the file cache
best=""
total=0
i=0
while [ "$i" -lt "$runs" ]; do
    t0=$(date +%s%N)
    "$exe" --headless --scene engine_demo --frames 1 --data-dir "$data" >/dev/null
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    total=$((total + ms))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    i=$((i + 1))
done
echo "launch to first frame of engine_demo: mean $((total / runs)) ms, best $best ms over $runs runs (target 150 ms)"
