#!/usr/bin/env bash
# Installs the Debian 12 packages Glintwave needs to build, run and test.
# libclang-rt-dev holds clang's sanitizer runtimes (the ThreadSanitizer build
# of scripts/test.sh links them); clang only recommends it.
set -euo pipefail
packages=(cmake g++ clang make qtbase5-dev qt5-image-formats-plugins fonts-dejavu-core
          xvfb xauth x11-utils openbox xdotool desktop-file-utils libbenchmark-dev dbus python3
          libclang-rt-dev libjpeg-dev libpng-dev libwebp-dev libtiff-dev libtiff-tools pkg-config)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
