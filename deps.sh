#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12); quiet when all is there.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
      zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
      fftw-dev sfftw-dev libusb-dev libusb-1.0-0-dev python3 sigrok-cli
      ccache mold poppler-utils adwaita-icon-theme xvfb
      libxlsxwriter-dev libfreexl-dev libminizip-dev python3-openpyxl python3-xlwt python3-xlrd
      python3-pyvisa-py)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
# The second test pass runs under a German desktop locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'install ok installed'; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq locales
  fi
  $SUDO localedef -i de_DE -c -f UTF-8 -A /usr/share/locale/locale.alias de_DE.UTF-8
fi
