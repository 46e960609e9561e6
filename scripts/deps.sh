#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when missing.
set -euo pipefail
# (clang, for the libFuzzer targets only, is not among them; see the README.)
packages=(build-essential cmake ninja-build ccache pkg-config lld
          libsdl2-dev libsdl2-mixer-dev libx11-dev libpng-dev zlib1g-dev libfreetype-dev fonts-arphic-uming fonts-arphic-ukai
          libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
          libfluidsynth-dev timgm6mb-soundfont libvorbis-dev libogg-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb libxtst-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
