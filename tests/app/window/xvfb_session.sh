#!/usr/bin/env bash
# One session of the real window under Xvfb, played with X pointer events
# (run through `xvfb-run -a`). Arguments: the knickknack binary, a data
# folder, the window's width and height, the play button's and a findable
# object's window coordinates.
#
# It opens the main menu, saves a picture (F12) to show the menu is up,
# clicks Play, and saves pictures while the loading screen should show.
# Then it keeps saving pictures, and the test answers each one in the file
# "answer": "wait" (the intro is still turning the camera), "click" (click
# on the object), or "done". Last, it closes the game.
set -u
bin=$1 data=$2 w=$3 h=$4 playX=$5 playY=$6 objectX=$7 objectY=$8
shots="$data/screenshots"
log="$data/game.log"

# A fixed frame time: the intro ends in the same place as in the test's own run.
"$bin" --window "${w}x${h}" --scene 1 --data-dir "$data" --dt 0.016666666666666666 --seconds 300 --quality low >"$log" 2>&1 &
game=$!
trap 'kill $game 2>/dev/null; touch "$data/ended"' EXIT

wid=$(timeout 20 xdotool search --sync --name '^Knickknack$' | head -1)
if [[ -z $wid ]]; then echo "no window" >&2; exit 1; fi

count() { ls "$shots"/*.png 2>/dev/null | wc -l; }
# A picture of what the window shows now: F12, then wait for the file.
shot() {
  local before; before=$(count)
  xdotool key --window "$wid" F12
  for _ in $(seq 250); do (($(count) > before)) && return 0; sleep 0.02; done
  echo "no screenshot" >&2
  return 1
}

shot || exit 1                               # the menu is up
xdotool mousemove --window "$wid" "$playX" "$playY" click 1
for _ in $(seq 10); do shot || exit 1; done  # the loading screen lasts a second
echo loaded >"$data/loaded"

for _ in $(seq ${TRIES:-120}); do
  shot || exit 1
  answer=
  for _ in $(seq 500); do
    if [[ -f $data/answer ]]; then answer=$(cat "$data/answer"); rm -f "$data/answer"; break; fi
    sleep 0.02
  done
  case $answer in
    click) xdotool mousemove --window "$wid" "$objectX" "$objectY" click 1; sleep 0.6 ;;  # slower than rapid taps
    done) break ;;
    wait) sleep 0.2 ;;
    *) echo "the test did not answer" >&2; exit 1 ;;
  esac
done
kill -TERM $game  # the window closes as the app would: paused first
wait $game
