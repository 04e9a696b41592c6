#!/bin/sh
# Frames per second of `tamago sim` on one core: bot rounds headless without drawing.
# Usage: bench/sim.sh [build folder] [rounds]   (defaults: build, 200)
set -eu
build=${1:-build}
rounds=${2:-200}
exe="$build/tamago"
[ -x "$exe" ] || { echo "sim.sh: $exe is not built" >&2; exit 1; }
line=$(taskset -c 0 "$exe" sim --rounds "$rounds" --seed 1 --bot jitter=70,miss=0.03 --ads nofill 2>/dev/null | head -1)
echo "tamago sim: $line (target 5000 frames per second)"
