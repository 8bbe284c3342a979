#!/usr/bin/env bash
# Rewrites the golden digests of the whole-program runs from the current build.
# Run it only after looking at the new pictures and listening to the new sound.
set -euo pipefail
cd "$(dirname "$0")/.."
rm -f tests/golden/*.digest tests/golden/*.ACTUAL
ctest --test-dir build -R '^golden_' >/dev/null || true
ls tests/golden/*.digest
