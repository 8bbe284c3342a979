#!/usr/bin/env bash
# Sets up a fresh machine, builds every configuration and runs every test in
# each: RelWithDebInfo, Release with GCC and with clang (whose generated data
# files must match byte for byte), the sanitizer build, then the fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 4)
run_tests() { ctest --test-dir "$1" -j"$jobs" --output-on-failure; }

bash scripts/build.sh release
run_tests build

bash scripts/build.sh gcc-release
bash scripts/build.sh clang-release
if ! diff -r build-gcc-release/data build-clang-release/data; then
  echo "the data files differ between the GCC and the clang build" >&2
  exit 1
fi
run_tests build-gcc-release
run_tests build-clang-release

bash scripts/build.sh asan
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
