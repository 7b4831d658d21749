#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Knickknack
# needs. Safe to run again: when everything is present it prints nothing and
# touches nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build lld
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libsimdjson-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  libbullet-dev
  sweethome3d-furniture libtinyobjloader-dev libmeshoptimizer-dev libzip-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev libsdl2-ttf-dev libepoxy-dev fonts-dejavu-core fonts-quicksand xvfb xdotool xauth
  python3
  libcurl4-openssl-dev ca-certificates libcpp-httplib-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
