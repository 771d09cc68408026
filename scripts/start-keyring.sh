#!/usr/bin/env bash
# Starts an unlocked gnome-keyring Secret Service on the current D-Bus session bus, with its data
# in a fresh folder, so tests use a real keyring and never the user's. Fails when the service does
# not come up unlocked.
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  echo "start-keyring: no D-Bus session bus (run under dbus-run-session)" >&2
  exit 1
fi
home=${KEYRING_HOME:-$(mktemp -d)}
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
# The daemon keeps its keyrings under XDG_DATA_HOME and its control socket under XDG_RUNTIME_DIR.
printf 'nimbrel-test' | XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$home/run}" \
  gnome-keyring-daemon --unlock --components=secrets >/dev/null

secrets() {
  dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "$@" 2>&1
}
# Ask the bus, not the service, whether the daemon has claimed its name yet: a call to the service
# before then would make the bus start another daemon from its service file, with no unlocked
# keyring and with its data in the user's own folders.
has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>&1 | grep -q 'boolean true'
}
for _ in $(seq 100); do
  if has_owner && secrets org.freedesktop.Secret.Service.ReadAlias string:default | grep -q '/collection/login'; then
    locked=$(dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets/collection/login \
      org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked 2>&1)
    if grep -q 'boolean false' <<<"$locked"; then
      exit 0
    fi
  fi
  sleep 0.1
done
echo "start-keyring: the Secret Service did not come up with an unlocked default keyring" >&2
exit 1
