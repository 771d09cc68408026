#!/usr/bin/env bash
# Runs the suites; expects the test build in build/test and a private D-Bus session.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
node scripts/check-node.mjs || exit 1

status=0
scripts/start-keyring.sh || status=1
(cd web && npx vitest run) || status=1
(cd build/test && ctest --output-on-failure -j "$(nproc)") || status=1
if [ -d e2e ] && ls e2e/*.test.mjs >/dev/null 2>&1; then
  node e2e/run.mjs || status=1
fi
exit $status
