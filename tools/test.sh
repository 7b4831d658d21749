#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Knickknack and runs its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build build/default -j"$jobs"
ctest --preset default -j"$jobs"
