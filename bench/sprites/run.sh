#!/usr/bin/env bash
# Builds and runs the sprite benchmarks; prints our figures beside their peers from the same run.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/build.sh bench bench_sprites >/dev/null
build/bench/bench_sprites
