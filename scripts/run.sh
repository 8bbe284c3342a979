#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs showone: in a window when a display
# is there, otherwise headless into files whose paths it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/showone --data build/data "$@"
fi
mkdir -p out
outputs=(--audio out/showone.wav --trace out/showone.trace)
written="out/showone.wav, out/showone.trace"
# The raw video takes about 27 MB per second of show (about 4 GB in all);
# without that much room, write a still of every 60th frame instead.
free_kb=$(df -Pk out | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -gt $((6 * 1024 * 1024)) ]; then
  outputs+=(--video out/showone.y4m)
  written="out/showone.y4m, $written"
else
  mkdir -p out/stills
  outputs+=(--canvas out/stills --every 60)
  written="out/stills/ (every 60th frame; not enough disk for the video), $written"
fi
build/bin/showone --headless --data build/data "${outputs[@]}" "$@"
echo "wrote $written"
