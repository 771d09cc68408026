#!/usr/bin/env bash
# Builds the program (and, with "test", the test build with automation and the test suites).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
kind=${1:-release}
jobs=$(nproc)
case "$kind" in
  release) dir=build/release; flags=(-DNIMBREL_TEST_BUILD=OFF -DNIMBREL_BUILD_TESTS=OFF -DNIMBREL_BUILD_BENCH=OFF) ;;
  test) dir=build/test; flags=(-DNIMBREL_TEST_BUILD=ON -DNIMBREL_BUILD_TESTS=ON -DNIMBREL_BUILD_BENCH=ON) ;;
  *) echo "usage: build.sh [release|test]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
