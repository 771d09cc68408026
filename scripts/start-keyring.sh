#!/usr/bin/env bash
# Starts an unlocked gnome-keyring Secret Service in the current D-Bus session, with its data in
# a fresh folder, so tests use a real keyring and never the user's.
set -euo pipefail
export XDG_DATA_HOME=${KEYRING_HOME:-$(mktemp -d)}
eval "$(printf 'nimbrel-test' | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
