#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the program.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git python3 nodejs npm
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth x11-utils libx11-dev dbus dbus-x11 gnome-keyring libsecret-tools
  libsodium-dev nlohmann-json3-dev zlib1g-dev libbz2-dev liblzma-dev libzstd-dev libbrotli-dev libsecret-1-dev
  libpng-dev libjpeg-dev libgif-dev libwebp-dev libtiff-dev libopenexr-dev libqoi-dev libstb-dev
  librust-blake3-dev b3sum libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip 7zip imagemagick zstd xz-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The machine may already carry its own Node.js; then Debian's is not needed.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | grep -v '^$' || true)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  ${SUDO:-$( [ "$(id -u)" = 0 ] || echo sudo )} apt-get update -q
  DEBIAN_FRONTEND=noninteractive ${SUDO:-$( [ "$(id -u)" = 0 ] || echo sudo )} apt-get install -y -q "${missing[@]}"
fi

if [ ! -d web/node_modules ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
