#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building and testing Ledgerbox needs.
# Does nothing when everything is present; uses sudo when not run as root.
set -euo pipefail

# clang-14 and libclang-rt-14-dev: the fuzz targets (scripts/fuzz.sh);
# libasan8, libubsan1 and ccache: the sanitizer build of CI (.ci/run).
# poppler-utils: pdftotext, with which the tests read the printed register's PDF;
# python3: its csv module reads an exported CSV back in a test.
packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl-dev
          xvfb xauth desktop-file-utils appstream shared-mime-info groff-base gzip dpkg-dev fakeroot binutils
          pkg-config libofx-dev clang-14 libclang-rt-14-dev libasan8 libubsan1 ccache
          poppler-utils python3)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
