#!/usr/bin/env bash
# Installs the Debian 12 packages Quillmere needs to build, run and test. Safe to run again:
# only missing packages are installed. Used by run.sh and test.sh.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config ccache
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev qt6-svg-dev
      qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
      sqlite3 iproute2 util-linux xvfb x11-utils imagemagick tshark procps python3 dbus-daemon)
# clang for the fuzzers; a Wayland compositor, its Qt plugin and D-Bus for python for the tray
# scenario on real desktops.
[ "${1:-}" = "--test" ] && PKGS+=(clang libclang-rt-14-dev weston qt6-wayland python3-dbus python3-gi)
# The Debian package (scripts/package.sh) and its test in a clean root (tests/package/).
[ "${1:-}" = "--package" ] && PKGS+=(dpkg-dev file gzip desktop-file-utils debootstrap)
missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
