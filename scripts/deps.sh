#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages. Idempotent: quick when all is there.
set -euo pipefail
pkgs=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libasound2-dev libudev-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils iproute2 util-linux imagemagick ccache
  librsvg2-bin desktop-file-utils appstream shared-mime-info libxml2-utils file dpkg-dev binutils mold
  lintian man-db xdg-utils libglib2.0-bin
  clang-format
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
