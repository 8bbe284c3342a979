#!/usr/bin/env bash
# Builds the module-loader fuzz target with clang (libFuzzer, address and
# undefined-behaviour sanitizers) and runs it for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDEMO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target player_fuzz player_fuzz_corpus
build-fuzz/bin/player_fuzz -max_total_time="$seconds" -max_len=16384 -timeout=10 build-fuzz/tests/player/fuzz/corpus
