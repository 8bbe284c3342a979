#!/usr/bin/env bash
# Sets up a fresh machine, builds the release and the sanitizer configurations
# and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 4)
bash scripts/build.sh release
ctest --test-dir build -j"$jobs" --output-on-failure
bash scripts/build.sh asan
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
