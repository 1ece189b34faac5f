#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Tonvera needs,
# and only the ones that are missing, so a second run costs nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libfaad-dev libsox-dev libsox-fmt-base libmp3lame-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  xdg-utils desktop-file-utils appstream
  libgtest-dev libgmock-dev
  ffmpeg mpg123 lame
  clang libclang-rt-14-dev
  xvfb xauth x11-apps imagemagick
  time ccache
  libtag1-dev libseccomp-dev
  dbus dbus-x11 at-spi2-core python3-pyatspi fonts-dejavu-core xdotool
  qt6-gtk-platformtheme x11-utils openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
