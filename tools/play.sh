#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Knickknack and runs the game.
# Without arguments the game opens its window (or, with no display, plays the
# headless demo); arguments go to the game (for example --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build build/default -j"$(nproc)" --target knickknack
exec ./build/default/app/knickknack "$@"
