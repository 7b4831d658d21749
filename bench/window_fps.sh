#!/bin/bash
# The first level in the window under Xvfb at 1080 x 1920, as a player's
# phone would run it: the old look (drawn the way the game drew before
# shadows, straight onto the screen at full resolution), low and high, in
# turns, several rounds, each a line of --frame-report. "ms each" is the
# work of a drawn frame (simulating, drawing, presenting): 1000 / ms is the
# frame rate the machine can keep; "drawn a second" counts only frames that
# showed something new.
#
#   bash bench/window_fps.sh [ROUNDS] [CORES]     (default 3 rounds on cores 2,3)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
cores=${2:-2,3}
bin=build/default/app/knickknack
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# run NAME REFERENCE(0|1) QUALITY
run() {
  local line
  line=$(taskset -c "$cores" xvfb-run -a -s "-screen 0 1080x1920x24" env KNK_REFERENCE_LOOK="$2" "$bin" \
    --window 1080x1920 --scene 2 --quality "$3" --seconds 12 --frame-report --data-dir "$data/$1" 2>&1 |
    grep "frames drawn" || true)
  echo "$1: ${line#knickknack: }"
}
for ((i = 1; i <= rounds; ++i)); do
  run old 1 low
  run low 0 low
  run high 0 high
done
