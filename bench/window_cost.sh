#!/bin/sh
# What the desktop window costs while it runs: cores of CPU time and resident memory of the title sitting
# idle and of bot rounds in a 540x960 window, side by side with a bare SDL program that presents a
# static frame of the same size at 60 frames/s (build/bare_sdl_window). Each runs alone; the figures
# are taken after a warm-up, from /proc (utime + stime over the measured seconds; VmRSS sampled every
# 10 s, and VmHWM). Without a DISPLAY it starts its own Xvfb and reports that server's CPU too.
# Usage: bench/window_cost.sh [build folder] [measured seconds] [warm-up seconds]
#   defaults: build, 30, 10. The title target is 0.35 core, the rounds' 0.25 core with at most one new
#   texture a second after the warm-up, memory 64 MB.
set -eu
build=${1:-build}
secs=${2:-30}
warm=${3:-10}
exe="$build/tamago"
bare="$build/bare_sdl_window"
for p in "$exe" "$bare"; do
    [ -x "$p" ] || { echo "window_cost.sh: $p is not built" >&2; exit 1; }
done
width=540 height=960
data=$(mktemp -d)
xpid=
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$data"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "window_cost.sh: no DISPLAY and no Xvfb" >&2; exit 1; }
    n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    export DISPLAY=":$n"
    i=0
    while [ ! -e "/tmp/.X11-unix/X$n" ] && [ "$i" -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
fi
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
hwm() { awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
textures() { if [ -s "$1" ]; then tail -n 1 "$1" | awk '{print $4}'; else echo 0; fi; }
xticks() { if [ -n "$xpid" ]; then ticks "$xpid"; else echo 0; fi; }
# measure NAME COMMAND...: runs it, warms up, measures, prints one line, stops it.
measure() {
    name=$1
    shift
    stats="$data/stats-$name"
    rm -f "$stats"
    TAMAGO_WINDOW_STATS="$stats" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$warm"
    kill -0 "$pid" 2>/dev/null || { echo "window_cost.sh: $name ended early" >&2; exit 1; }
    t0=$(ticks "$pid") x0=$(xticks) series=$(rss "$pid") tex0=$(textures "$stats")
    left=$secs
    while [ "$left" -gt 0 ]; do
        step=10
        [ "$left" -lt 10 ] && step=$left
        sleep "$step"
        left=$((left - step))
        series="$series $(rss "$pid")"
    done
    t1=$(ticks "$pid") x1=$(xticks) peak=$(hwm "$pid") tex1=$(textures "$stats")
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    cores=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$secs" 'BEGIN {printf "%.3f", (b - a) / hz / s}')
    xcores=$(awk -v a="$x0" -v b="$x1" -v hz="$hz" -v s="$secs" 'BEGIN {printf "%.3f", (b - a) / hz / s}')
    eval "cores_$name=$cores"
    printf '%-7s %6s cores' "$name" "$cores"
    [ -n "$xpid" ] && printf ' (+ Xvfb %s)' "$xcores"
    printf ', resident MB every 10 s: %s, peak %s MB' "$series" "$peak"
    # The game writes its count of textures made once a second (TAMAGO_WINDOW_STATS); the bare one not.
    [ -s "$stats" ] && awk -v a="$tex0" -v b="$tex1" -v s="$secs" 'BEGIN {printf ", %.2f new textures/s", (b - a) / s}'
    printf '\n'
    eval "peak_$name=$peak"
    eval "series_$name=\"$series\""
}
echo "window ${width}x${height} on $DISPLAY, ${warm} s warm-up, ${secs} s measured"
measure bare "$bare" "$width" "$height" $((warm + secs + 5))
measure title "$exe" --size "${width}x${height}" --data-dir "$data"
measure round "$exe" --size "${width}x${height}" --data-dir "$data" --scene game_main --seed 1 --ads nofill \
    --bot rounds=100000,then=stay
awk -v b="$cores_bare" -v t="$cores_title" -v r="$cores_round" -v m="$peak_round" 'BEGIN {
    printf "title %.2fx the bare program (target 0.35 core), round %.2fx (target 0.25 core)\n",
        t / (b > 0 ? b : 1e-9), r / (b > 0 ? b : 1e-9)
    printf "round peak %s MB (target 64 MB, flat after the first minute); new textures/s above (target <= 1)\n", m }'
# Flat after the first minute: the rise from the first sample a minute or more into the round to the
# highest one after it (samples every 10 s from the end of the warm-up).
echo "$series_round" | awk -v warm="$warm" '{
    first = 0
    for (i = 1; i <= NF; ++i) if (warm + 10 * (i - 1) >= 60) { first = i; break }
    if (!first) { print "round rise after the first minute: not measured (measure past 60 s)"; exit }
    top = $first
    for (i = first; i <= NF; ++i) if ($i > top) top = $i
    printf "round rise after the first minute: %.1f MB (%s MB at %d s, top %s MB; target flat)\n",
        top - $first, $first, warm + 10 * (first - 1), top }'
