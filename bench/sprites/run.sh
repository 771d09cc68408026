#!/usr/bin/env bash
# Builds and runs the sprite benchmarks; prints our figures beside their peers from the same run.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/node-env.sh
build=${BUILD_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_sprites >/dev/null
"$build/bench_sprites"
