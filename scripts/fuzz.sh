#!/usr/bin/env bash
# Builds the module-loader fuzz target with clang (libFuzzer, address and
# undefined-behaviour sanitizers) and runs it for a bounded time:
#   scripts/fuzz.sh [SECONDS]     (default 60; FUZZ_SECONDS works as well)
# Seeds: our own small modules and the programs' three modules; a finding is
# written to build-fuzz/ as crash-*, timeout-* or leak-*.
# The corpus the run grows stays in memory: libFuzzer writes every new or
# reduced entry (hundreds of kilobytes each) to disk under its SHA-1, which
# costs a worker a sixth of its inputs in the first minutes. To keep it, name
# a directory: FUZZ_CORPUS=DIR scripts/fuzz.sh 3600 starts from DIR and the
# seeds and leaves what it found in DIR for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-60}}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDEMO_FUZZ=ON -DDEMO_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target player_fuzz player_fuzz_corpus
seeds=build-fuzz/tests/player/fuzz/corpus
# Inputs may grow to the largest seed at once (the programs' modules are
# hundreds of kilobytes), not step by step from a few bytes.
largest=$(wc -c "$seeds"/* | sort -n | tail -2 | head -1 | awk '{print $1}')
if [[ -n ${FUZZ_CORPUS:-} ]]; then
  mkdir -p "$FUZZ_CORPUS"
  corpus=("$FUZZ_CORPUS" "$seeds")
else
  corpus=(-seed_inputs="$(ls -d "$seeds"/* | paste -sd,)")
fi
# One worker: no other process adds to the corpus, so it is never read again.
build-fuzz/bin/player_fuzz -max_total_time="$seconds" -max_len="$largest" -len_control=0 -timeout=10 -reload=0 \
  -dict=tests/player/fuzz/s3m.dict -artifact_prefix=build-fuzz/ "${corpus[@]}"
