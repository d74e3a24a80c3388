#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing urok need,
# skipping those already present.
#
#   scripts/install-deps.sh [PACKAGE...]   those packages instead (scripts/ci/fuzz.sh)
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-base-private-dev
  qt6-translations-l10n
  libsodium-dev
  zlib1g-dev
  libfontconfig-dev
  fonts-liberation fonts-dejavu-core
  desktop-file-utils appstream
  xvfb openbox x11-utils xdotool
  dbus-bin dbus-daemon at-spi2-core python3-pyatspi
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  echo "install-deps: these Debian packages are missing and installing them needs root:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
