#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window front end need.
# Safe to run again: it installs only what is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev  # clang 14 and its sanitizer and libFuzzer run-time libraries
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev zlib1g-dev
  xvfb xauth x11-apps
  ffmpeg
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q </dev/null
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi
