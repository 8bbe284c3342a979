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
build/bin/showone --headless --data build/data --video out/showone.y4m --audio out/showone.wav \
  --trace out/showone.trace "$@"
echo "wrote out/showone.y4m, out/showone.wav and out/showone.trace"
