#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Knickknack and runs the game.
# Extra arguments go to the game (for example --seconds 30 or --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build build/default -j"$(nproc)" --target knickknack
if (($# == 0)); then set -- --headless --script content/scripts/first-level.json; fi
exec ./build/default/app/knickknack "$@"
