#!/bin/sh
# Launch cost of the whole program to its first drawn frame, headless, side by side with a bare SDL
# program that makes the same off-screen picture and presents one frame of it (build/bare_sdl_frame).
# Runs alternate, so both see the same machine; the figures are medians, with the peak resident memory
# of one run of each from /usr/bin/time -v.
# Usage: bench/launch.sh [build folder] [scene] [runs]
#   scene defaults to game_title when the build has it, else engine_demo; runs default to 21.
#   LAUNCH_UNLOCK_ALL=1 starts from a save with every dish of the dishes' table unlocked (the collection
#   then has all their pictures to show). LAUNCH_TARGET is the ratio the figure is held to (default 4; the
#   collection's is 5).
set -eu
build=${1:-build}
scene=${2:-}
runs=${3:-21}
exe="$build/tamago"
bare="$build/bare_sdl_frame"
for p in "$exe" "$bare"; do
    [ -x "$p" ] || { echo "launch.sh: $p is not built" >&2; exit 1; }
done
if [ -z "$scene" ]; then
    scene=engine_demo
    [ -f "$build/resources/scenes/game_title.json" ] && scene=game_title
fi
width=540 height=960
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
if [ "${LAUNCH_UNLOCK_ALL:-0}" = 1 ]; then
    # The build's list of the dishes' table (generated/dishes.tsv): the first column is the dish number.
    dishes=$(grep -v '^#' "$build/generated/dishes.tsv" | cut -f1 | sed 's/^0\([0-9]\)/\1/' | paste -sd, -)
    "$exe" save set --best 1000 --unlock "$dishes" --data-dir "$data" >/dev/null
fi
game() { "$exe" --headless --scene "$scene" --frames 1 --size "${width}x${height}" --data-dir "$data" >/dev/null 2>&1; }
floor() { "$bare" "$width" "$height" >/dev/null 2>&1; }
ms() {  # milliseconds with a tenth, of one run of the named function
    t0=$(date +%s%N)
    "$1"
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 100000 ))
}
median() { sort -n | awk '{v[NR] = $1} END {m = v[int((NR + 1) / 2)]; printf "%d.%d", m / 10, m % 10}'; }
peak() {  # peak resident memory in MB of one run
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {printf "%.1f", $2 / 1024}'
}
# Warm the file cache, and stop here if either does not run.
game || { echo "launch.sh: $exe --headless --scene $scene failed" >&2; exit 1; }
floor || { echo "launch.sh: $bare failed" >&2; exit 1; }
g=$(mktemp) f=$(mktemp)
i=0
while [ "$i" -lt "$runs" ]; do
    ms game >>"$g"
    ms floor >>"$f"
    i=$((i + 1))
done
gm=$(median <"$g") fm=$(median <"$f")
rm -f "$g" "$f"
gp=$(peak "$exe" --headless --scene "$scene" --frames 1 --size "${width}x${height}" --data-dir "$data")
fp=$(peak "$bare" "$width" "$height")
echo "launch to the first frame of $scene (${width}x${height}, headless): median $gm ms, peak $gp MB"
echo "bare SDL program, one frame of the same picture:               median $fm ms, peak $fp MB"
awk -v g="$gm" -v f="$fm" -v p="$gp" -v t="${LAUNCH_TARGET:-4}" 'BEGIN {printf "ratio %.1fx (target %sx or less); peak memory %s MB (target 40 MB or less) over '"$runs"' runs each\n", g / f, t, p}'
