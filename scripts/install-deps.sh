#!/usr/bin/env bash
# Installs the Debian 12 packages Kinoloop needs to build, run and test, only those missing.
set -euo pipefail

packages=(
  # toolchain
  cmake g++ make pkg-config
  # image codecs
  libpng-dev libtiff-dev libjpeg62-turbo-dev zlib1g-dev
  # host window, text, regions and blits
  libfltk1.3-dev libfreetype-dev fonts-dejavu-core libpixman-1-dev
  # movie files
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # resource compiler
  libyaml-cpp-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # reference decoder and encoder for the GIF benchmarks, the reference optimisers of the export
  # benchmark, GNU time for its peak memory, and Pillow for the quantiser benchmark (bench/ only)
  libgif-dev gifsicle imagemagick time python3-pil
  # fuzzing (make fuzz): clang with its libFuzzer runtime
  clang libclang-rt-14-dev
  # the display smoke test
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "install-deps: these packages are missing and I am not root (no sudo): ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -qq || ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
