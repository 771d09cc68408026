#!/usr/bin/env bash
# Builds and runs the project-file and sealing benchmarks; prints our figures beside their peers
# from the same run. The roster of every project is the realistic one, written by the front end's
# own code with the sprite list of that size.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/build.sh bench bench_files bench_project_command >/dev/null
documents=$(mktemp -d)
trap 'rm -rf "$documents"' EXIT
for sprites in 613 10000 65536; do
  (cd web && npx vite-node ../bench/web/write-realistic-document.ts "$documents/document-$sprites.json" "$sprites" 2>/dev/null)
done
build/bench/bench_files all "$documents"
