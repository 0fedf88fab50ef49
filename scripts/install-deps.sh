#!/usr/bin/env bash
# Installs every Debian package the program, its tests and benchmarks need.
# Safe to run again: packages already present are left alone.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

pkgs=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libxkbcommon-dev libqt6sql6-ibase qt6-charts-dev qt6-svg-dev libqt6svg6
  qt6-translations-l10n
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
  libzip-dev zlib1g-dev libxlsxwriter-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation
  zip unzip
)
if [ "${1:-}" = "--tests" ]; then
  # dbus-daemon: the notification tests run a session bus of their own.
  # wamerican, wbrazilian: the word lists the test of the interface's language reads.
  pkgs+=(firebird3.0-server xvfb xauth xdotool x11-utils openbox desktop-file-utils poppler-utils
        dbus-daemon wamerican wbrazilian)
  # The test server's SYSDBA password; must be set before the first install.
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password masterkey" |
    debconf-set-selections
  echo "firebird3.0-server shared/firebird/sysdba_password/new_password password masterkey" |
    debconf-set-selections
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  # No service is started by the package scripts: tests start the server themselves.
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d.tesourim
  had_policy=0
  [ -e /usr/sbin/policy-rc.d ] && had_policy=1
  [ $had_policy = 1 ] || cp /usr/sbin/policy-rc.d.tesourim /usr/sbin/policy-rc.d
  chmod +x /usr/sbin/policy-rc.d
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  [ $had_policy = 1 ] || rm -f /usr/sbin/policy-rc.d
  rm -f /usr/sbin/policy-rc.d.tesourim
fi
