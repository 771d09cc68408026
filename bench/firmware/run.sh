#!/usr/bin/env bash
# Builds and runs the firmware benchmarks; prints our figures beside their peers from the same run.
# The bench build is a test build: the benchmark signs its image with the test key, which only a
# test build accepts.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/build.sh bench bench_firmware >/dev/null
build/bench/bench_firmware
