#!/usr/bin/env bash
# Builds and runs the project-file and sealing benchmarks; prints our figures beside their peers
# from the same run.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/build.sh bench bench_files >/dev/null
build/bench/bench_files
