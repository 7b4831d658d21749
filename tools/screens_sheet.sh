#!/bin/sh
# Makes docs/screens-sheet.png: every screen of the game at 1080 x 1920, as
# the screen picture test reaches them through the shipped game (a new
# player: consent, splash, menu, skins, the first level's objective, the
# level at start, pause, the hint pop-up, the revive offer, the loss panel and
# the win panel), drawn at high quality.
#
#     sh tools/screens_sheet.sh [BUILD_DIR]      (default build/default)
#
# or `cmake --build build/default --target screens-sheet`.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
KNK_SCREENS_DIR="$shots" "$build/tests/knk_tests" \
  --gtest_filter='Phones/ShippedScreens.EveryScreenFitsAndShows/At1080by1920' >/dev/null
set --
for screen in consent splash menu skins objective level pause hint revive loss win; do
  set -- "$@" "$shots/1080x1920-$screen.png"
done
python3 "$here/tools/contact_sheet.py" --out "$here/docs/screens-sheet.png" --columns 6 --shrink 5 "$@"
