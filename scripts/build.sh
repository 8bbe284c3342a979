#!/usr/bin/env bash
# Configures and builds one configuration, with warnings as errors:
#   scripts/build.sh [release|asan|gcc-release|clang-release]
#   release        RelWithDebInfo with the default compiler, into build/
#   asan           Debug with the address and undefined-behaviour sanitizers, into build-asan/
#   gcc-release    Release (-O3) with GCC, into build-gcc-release/
#   clang-release  Release (-O3) with clang, into build-clang-release/
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
jobs=$(nproc 2>/dev/null || echo 4)
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DDEMO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}
case "$config" in
  release)       configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  asan)          configure build-asan -DCMAKE_BUILD_TYPE=Debug -DDEMO_SANITIZE=ON ;;
  gcc-release)   configure build-gcc-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ ;;
  clang-release) configure build-clang-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
                   -DCMAKE_CXX_COMPILER=clang++ ;;
  *) echo "usage: $0 [release|asan|gcc-release|clang-release]" >&2; exit 2 ;;
esac
