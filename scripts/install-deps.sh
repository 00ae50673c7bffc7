#!/bin/sh
# Installs, from Debian's packages, everything needed to build, run, test and benchmark.
set -eu
PACKAGES="
cmake ninja-build g++ pkg-config ccache
qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libqt6svg6 qt6-l10n-tools
qt6-webengine-dev qt6-webengine-dev-tools
qcoro-qt6-dev libicu-dev
libxcb1-dev libxcb-xfixes0-dev libwayland-dev libwayland-bin
xvfb xauth xclip xdotool at-spi2-core dbus-x11 fonts-dejavu-core sway wl-clipboard
libbenchmark-dev hyperfine poppler-utils
clang libclang-rt-14-dev
binutils
desktop-file-utils appstream dpkg-dev file
"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
