#!/usr/bin/env bash
# Builds one kind of build; further arguments name the targets to build (default: all).
#   release  build/release/nimbrel-app, the program
#   test     build/test: the program with WebDriver automation and the scripted file-dialog
#            answers, and the GoogleTest suites (build/test/test_<folder>)
#   bench    build/bench: the benchmarks, and the program with automation that they drive
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
kind=${1:-release}
shift || true
type=RelWithDebInfo
case "$kind" in
  release) dir=build/release; flags=(-DNIMBREL_TEST_BUILD=OFF -DNIMBREL_BUILD_TESTS=OFF -DNIMBREL_BUILD_BENCH=OFF) ;;
  test) dir=build/test; flags=(-DNIMBREL_TEST_BUILD=ON -DNIMBREL_BUILD_TESTS=ON -DNIMBREL_BUILD_BENCH=OFF) ;;
  bench) dir=build/bench; type=Release; flags=(-DNIMBREL_TEST_BUILD=ON -DNIMBREL_BUILD_TESTS=OFF -DNIMBREL_BUILD_BENCH=ON) ;;
  *) echo "usage: build.sh [release|test|bench] [target...]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${flags[@]}" >/dev/null
targets=()
(($#)) && targets=(--target "$@")
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
