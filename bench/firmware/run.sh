#!/usr/bin/env bash
# Builds and runs the firmware benchmarks; prints our figures beside their peers from the same run.
# A test build: the benchmark signs its image with the test key, which only a test build accepts.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build/bench-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_TEST_BUILD=ON -DNIMBREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_firmware >/dev/null
"$build/bench_firmware"
