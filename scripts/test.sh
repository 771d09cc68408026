#!/usr/bin/env bash
# Installs what is missing, builds the test build and runs every suite: back end (CTest),
# front end (vitest) and the real program end to end (WebKitWebDriver under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh test

# Every suite runs inside its own D-Bus session with an unlocked keyring, so the Secret Service
# is real and nothing touches the user's own.
exec dbus-run-session -- scripts/run-suites.sh
