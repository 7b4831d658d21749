#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Knickknack and runs the game.
# Without arguments the game opens its window (or, with no display, plays the
# headless demo); arguments go to the game (for example --headless --script FILE).
#
# The game is played online: a local promotion server (`knickknack
# promo-server`) is started on a free loopback port for the run, the game is
# pointed at it with --promo-url, and the server is stopped afterwards.
# `--offline` (or a --promo-url of your own) starts no server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build build/default -j"$(nproc)" --target knickknack

game=./build/default/app/knickknack
args=()
online=true
for a in "$@"; do
  case "$a" in
    --offline) online=false ;;
    --promo-url|--promo-url=*) online=false; args+=("$a") ;;
    *) args+=("$a") ;;
  esac
done

server=""
served=""
stop_server() {
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  [[ -n "$served" ]] && rm -f "$served"
  return 0
}
trap stop_server EXIT

if $online; then
  served=$(mktemp)
  "$game" promo-server --port 0 >"$served" 2>&1 &
  server=$!
  url=""
  for _ in $(seq 1 100); do
    url=$(sed -n '1s/^Serving the promotion files on //p' "$served")
    [[ -n "$url" ]] && break
    if ! kill -0 "$server" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [[ -z "$url" ]]; then
    echo "play.sh: the promotion server did not start; playing offline" >&2
    cat "$served" >&2 || true
  else
    args=(--promo-url "$url" "${args[@]+"${args[@]}"}")
  fi
fi
status=0
"$game" "${args[@]+"${args[@]}"}" || status=$?
exit $status
