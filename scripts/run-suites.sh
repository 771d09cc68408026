#!/usr/bin/env bash
# Runs the suites; expects the test build in build/test and a private D-Bus session.
#   run-suites.sh                   every suite
#   run-suites.sh back|front|e2e [arguments for its runner: ctest, vitest, e2e/run.mjs]
set -uo pipefail
cd "$(dirname "$0")/.."
suite=${1:-all}
shift || true
case "$suite" in
  all | back | front | e2e) ;;
  *) echo "usage: run-suites.sh [back|front|e2e [runner arguments...]]" >&2; exit 2 ;;
esac
runs() { [ "$suite" = all ] || [ "$suite" = "$1" ]; }

source scripts/node-env.sh
node scripts/check-node.mjs || exit 1

# The keyring keeps its data in a folder of this run; both go when the suites end.
KEYRING_HOME=$(mktemp -d -t nimbrel-keyring-XXXXXX)
export KEYRING_HOME
stop_keyring() {
  local pid
  pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null | awk '/uint32/ {print $2}')
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    timeout 10 tail --pid="$pid" -f /dev/null
  fi
  rm -rf "$KEYRING_HOME"
}
trap stop_keyring EXIT

status=0
scripts/start-keyring.sh || status=1
if runs front; then (cd web && npx vitest run "$@") || status=1; fi
if runs back; then (cd build/test && ctest --output-on-failure -j "$(nproc)" "$@") || status=1; fi
if runs e2e; then node e2e/run.mjs "$@" || status=1; fi
exit $status
